// The property bar's stored sizes and layout: reading them back with defaults,
// minimums and validation, and writing them.
#include "editor/app/bars/property_bar_state.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/text.h"

namespace tilvane {

namespace {

// Three pairs in the order horz, vert, floating, each as cx then cy. Even indexes are widths and
// odd ones heights, which LoadPropertyBarSizes relies on when raising values to the minimum.
constexpr std::string_view kSizeNames[6] = {"sizeHorzCX", "sizeHorzCY",  "sizeVertCX",
                                            "sizeVertCY", "sizeFloatCX", "sizeFloatCY"};
// The part of a floating bar's title that must stay on the screen to be grabbed.
constexpr int kGrabbable = 40;

// The whole text must be one decimal int: "12" gives 12, while "12a", "" and a number past int's
// range give nullopt.
std::optional<int> ReadInt(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// These are the words the layout text uses. The return after the switch gives "left" for a value
// outside the enum.
const char* DockName(BarDock d) {
    switch (d) {
    case BarDock::Left:
        return "left";
    case BarDock::Right:
        return "right";
    case BarDock::Top:
        return "top";
    case BarDock::Bottom:
        return "bottom";
    case BarDock::Floating:
        return "float";
    }
    return "left";
}

}  // namespace

std::string PropertyBarSizesSection() {
    // The precision argument prints the string_view by its size, since it needs no terminator. The
    // result is, for example, "property bar-SCBar-123".
    return plat::FormatC("%.*s-SCBar-%d", int(kPropertyBarProfileName.size()),
                         kPropertyBarProfileName.data(), kPropertyBarId);
}

PropertyBarSizes LoadPropertyBarSizes(const plat::Profile& profile, const PropertyBarSizes& current,
                                      BarSize minimum) {
    const std::string section = PropertyBarSizesSection();
    const int defaults[6] = {current.horz.cx, current.horz.cy,     current.vert.cx,
                             current.vert.cy, current.floating.cx, current.floating.cy};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        // A missing value defaults to the current size. It is then raised to the minimum's width
        // for even indexes and its height for odd ones, so a stored 10 with minimum.cx 50 becomes
        // 50.
        v[i] = profile.GetProfileInt(section, kSizeNames[i], defaults[i]);
        v[i] = std::max(v[i], i % 2 == 0 ? minimum.cx : minimum.cy);
    }
    return {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
}

bool SavePropertyBarSizes(plat::Profile& profile, const PropertyBarSizes& s) {
    const std::string section = PropertyBarSizesSection();
    const int v[6] = {s.horz.cx, s.horz.cy, s.vert.cx, s.vert.cy, s.floating.cx, s.floating.cy};
    bool ok = true;
    // The write comes before "&& ok", so every value is still written after a failure, and the
    // result is false if any write failed.
    for (int i = 0; i < 6; ++i) ok = profile.WriteProfileInt(section, kSizeNames[i], v[i]) && ok;
    return ok;
}

std::string FormatPropertyBarLayout(const PropertyBarLayout& l) {
    return plat::FormatC("dock=%s;visible=%d;x=%d;y=%d", DockName(l.dock), l.visible ? 1 : 0,
                         l.floatX, l.floatY);
}

std::optional<PropertyBarLayout> ParsePropertyBarLayout(std::string_view text) {
    std::vector<std::string_view> parts;
    // The text is split at every ';' and empty pieces are kept. "dock=left;visible=1;x=0;y=0"
    // gives four parts; a trailing ';' gives five and the text is refused.
    while (true) {
        const std::size_t semi = text.find(';');
        parts.push_back(text.substr(0, semi));
        if (semi == std::string_view::npos) break;
        text.remove_prefix(semi + 1);
    }
    if (parts.size() != 4) return std::nullopt;
    const std::string_view keys[4] = {"dock=", "visible=", "x=", "y="};
    for (int i = 0; i < 4; ++i) {
        // Each key must start the part at its own position, so the keys must appear in this exact
        // order.
        if (!parts[std::size_t(i)].starts_with(keys[i])) return std::nullopt;
        parts[std::size_t(i)].remove_prefix(keys[i].size());
    }
    PropertyBarLayout out;
    bool known = false;
    for (BarDock d :
         {BarDock::Left, BarDock::Right, BarDock::Top, BarDock::Bottom, BarDock::Floating})
        if (parts[0] == DockName(d)) {
            out.dock = d;
            known = true;
        }
    const std::optional<int> visible = ReadInt(parts[1]);
    const std::optional<int> x = ReadInt(parts[2]);
    const std::optional<int> y = ReadInt(parts[3]);
    // visible must be exactly 0 or 1, and each number must be a whole int.
    if (!known || !visible || (*visible != 0 && *visible != 1) || !x || !y) return std::nullopt;
    out.visible = *visible == 1;
    out.floatX = *x;
    out.floatY = *y;
    return out;
}

std::optional<PropertyBarLayout> LoadPropertyBarLayout(const plat::Profile& profile,
                                                       const PropertyBarSizes& sizes,
                                                       const ScreenArea& screen) {
    const std::string text =
        profile.GetProfileString(kPropertyBarProfileName, kPropertyBarLayoutValue, "");
    std::optional<PropertyBarLayout> layout = ParsePropertyBarLayout(text);
    if (!layout) return std::nullopt;
    if (layout->dock == BarDock::Floating) {
        // A layout saved on a larger screen could leave the bar where nobody can reach it.
        const long right = long(layout->floatX) + std::max(sizes.floating.cx, kGrabbable);
        const bool fits = layout->floatX >= screen.x && right <= long(screen.x) + screen.width &&
                          layout->floatY >= screen.y &&
                          long(layout->floatY) + kGrabbable <= long(screen.y) + screen.height;
        if (!fits) return std::nullopt;
    }
    return layout;
}

bool SavePropertyBarLayout(plat::Profile& profile, const PropertyBarLayout& layout) {
    return profile.WriteProfileString(kPropertyBarProfileName, kPropertyBarLayoutValue,
                                      FormatPropertyBarLayout(layout));
}

}  // namespace tilvane
