#include "terrain_generator/app/markers/marker_tools_text.h"

#include "platform/text.h"

namespace ravok {
namespace {

std::u16string Number(double value) {
    return plat::Utf8ToUtf16(plat::FormatC("%f", value));
}

bool NeedsQuotes(std::u16string_view value) {
    for (char16_t c : value)
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'(' || c == u')' ||
            c == u'"')
            return true;
    return false;
}

std::u16string WithoutQuotes(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c == u'"') c = u'\'';
    return out;
}

void AppendValue(std::u16string& line, std::u16string_view value, bool quoted) {
    if (quoted || NeedsQuotes(value)) {
        line += u'"';
        line += WithoutQuotes(value);
        line += u'"';
    } else {
        line += value;
    }
}

}  // namespace

std::vector<std::uint8_t> MarkerFileHeader() {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    AppendUtf16Le(bytes, kMarkerFileSignature);
    AppendUtf16Le(bytes, u"\n");
    return bytes;
}

std::u16string OffsetMarkerLine(double longitude, double latitude, std::u16string_view name,
                                bool nameQuoted, std::u16string_view fourth) {
    std::u16string line = u"Marker ( ";
    line += Number(longitude);
    line += u' ';
    line += Number(latitude);
    line += u' ';
    // An empty name still needs its quotes to hold its place.
    AppendValue(line, name, nameQuoted || name.empty());
    line += u' ';
    AppendValue(line, fourth, false);
    line += u"  )\r\n";
    return line;
}

std::u16string WaypointMarkerLine(double longitude, double latitude, std::u16string_view name) {
    std::u16string line;
    line.reserve(64 + name.size());
    line += u"Marker ( ";
    line += Number(longitude);
    line += u' ';
    line += Number(latitude);
    line += u' ';
    line += name;
    line += u" 2 ) \r\n";
    return line;
}

// Grows the buffer as push_back does, by a share of what it holds: a file written a line
// at a time must not be copied whole for every line.
void AppendUtf16Le(std::vector<std::uint8_t>& bytes, std::u16string_view text) {
    std::size_t at = bytes.size();
    bytes.resize(at + 2 * text.size());
    for (char16_t c : text) {
        bytes[at++] = static_cast<std::uint8_t>(c & 0xFF);
        bytes[at++] = static_cast<std::uint8_t>(c >> 8);
    }
}

}  // namespace ravok
