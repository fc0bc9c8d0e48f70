#include "terrain_generator/app/markers/waypoint_file.h"

#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "terrain_generator/app/state/options_dialog_data.h"

namespace ravok {
namespace {

constexpr std::string_view kLatitudeMark = "lat=\"";
constexpr std::string_view kLongitudeMark = "lon=\"";
constexpr std::string_view kCommentMark = "<cmt>";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the number at `pos` (moving `pos` past it): `leadingSign` allows one sign
// before the digits and points, `anySign` allows signs anywhere in the run. nullopt
// when the run holds no digit.
std::optional<double> ReadNumberRun(std::string_view text, std::size_t& pos, bool anySign) {
    const std::size_t start = pos;
    if (!anySign && pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    bool digit = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (IsDigit(c)) {
            digit = true;
        } else if (c != '.' && !(anySign && (c == '-' || c == '+'))) {
            break;
        }
        ++pos;
    }
    if (!digit) return std::nullopt;
    return RealFromText(text.substr(start, pos - start));
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of "#65" or "#x41"; nullopt for anything that is not a valid one.
std::optional<std::uint32_t> NumericReference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int d;
        if (IsDigit(c))
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
}

// The comment's text with the XML references (&amp; &#233; ...) replaced by what they
// stand for; an unknown one is kept as written.
std::string DecodeReferences(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '&') {
            const std::size_t end = text.find(';', pos + 1);
            if (end != std::string_view::npos && end - pos <= 12) {
                const std::string_view body = text.substr(pos + 1, end - pos - 1);
                bool done = false;
                for (const auto& [name, c] : kNamed)
                    if (body == name) {
                        out += c;
                        done = true;
                    }
                if (!done)
                    if (const auto cp = NumericReference(body)) {
                        AppendUtf8(out, *cp);
                        done = true;
                    }
                if (done) {
                    pos = end + 1;
                    continue;
                }
            }
        }
        out += text[pos++];
    }
    return out;
}

bool IsControl(char16_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

std::u16string WaypointMarkerName(std::string_view comment) {
    std::u16string name = plat::Utf8ToUtf16(DecodeReferences(comment));
    bool onlyBlanks = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t& c = name[i];
        if (c == u' ') {
            // The last character keeps its blank; marker files written so far rely on it.
            if (i + 1 < name.size()) c = u'_';
        } else if (IsControl(c)) {
            c = u'_';
        } else if (c == u'(') {
            c = u'[';
        } else if (c == u')') {
            c = u']';
        } else if (c == u'"') {
            c = u'\'';
        }
        if (c != u' ') onlyBlanks = false;
    }
    if (onlyBlanks) return u"_";
    return name;
}

void ForEachUsaPhotoMapsWaypoint(std::string_view text,
                                 const std::function<void(const Waypoint&)>& take) {
    // The waypoint handed on; a waypoint without a longitude or a name keeps the one
    // before it, which is never copied for it.
    Waypoint current;
    bool haveLongitude = false;
    bool haveName = false;

    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, kLatitudeMark.size(), kLatitudeMark) != 0) {
            ++pos;
            continue;
        }
        std::size_t cursor = pos + kLatitudeMark.size();
        const std::optional<double> latitude = ReadNumberRun(text, cursor, false);

        // This waypoint's marks lie before the next waypoint's latitude.
        std::size_t next = text.find(kLatitudeMark, cursor);
        if (next == std::string_view::npos) next = text.size();
        const std::string_view own = text.substr(0, next);

        std::optional<double> longitude;
        const std::size_t lon = own.find(kLongitudeMark, cursor);
        if (lon != std::string_view::npos) {
            cursor = lon + kLongitudeMark.size();
            longitude = ReadNumberRun(own, cursor, true);
        }

        std::optional<std::u16string> name;
        const std::size_t cmt = own.find(kCommentMark, cursor);
        if (cmt != std::string_view::npos) {
            const std::size_t start = cmt + kCommentMark.size();
            std::size_t end = text.find('<', start);
            if (end == std::string_view::npos) end = text.size();
            name = WaypointMarkerName(text.substr(start, end - start));
            // Past the comment, so that a lat=" written inside it starts no waypoint.
            cursor = end;
        }

        if (latitude && (longitude || haveLongitude) && (name || haveName)) {
            current.latitude = *latitude;
            if (longitude) current.longitude = *longitude;
            if (name) current.name = std::move(*name);
            haveLongitude = haveName = true;
            take(current);
        }
        pos = cursor > pos ? cursor : pos + 1;
    }
}

std::vector<Waypoint> ReadUsaPhotoMapsWaypoints(std::string_view text) {
    std::vector<Waypoint> waypoints;
    ForEachUsaPhotoMapsWaypoint(text, [&](const Waypoint& w) { waypoints.push_back(w); });
    return waypoints;
}

}  // namespace ravok
