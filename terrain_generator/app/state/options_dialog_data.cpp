/*
 * Converts between the application's option members and the Options dialog's text and check-box
 * fields, and parses numbers typed as text. OptionsDialogFromApp fills the fields, and
 * ApplyOptionsDialog reads them back through the Typed parsers, settles check boxes that exclude
 * each other, then stores the options. The decimal parsers read only a leading number and give 0
 * for anything else.
 */
#include "terrain_generator/app/state/options_dialog_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/text.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips leading blanks and one sign; answers whether the sign was '-'.
bool SkipBlanksAndSign(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // Only one sign is taken; a second sign stays in the text, and each caller's first-character
    // check then rejects it.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    text.remove_prefix(i);
    return negative;
}

}  // namespace

std::int32_t TypedIntegerFromText(std::string_view text) {
    const std::optional<double> value = plat::ParseTypedNumber(text);
    if (!value) return 0;
    // trunc drops the fraction toward zero, so 12.7 gives 12 and -12.7 gives -12. The bounds are
    // checked before the cast because casting a double outside the int32 range is undefined.
    const double whole = std::trunc(*value);
    if (whole >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (whole <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

double TypedRealFromText(std::string_view text) {
    return plat::ParseTypedNumber(text).value_or(0.0);
}

std::int32_t DecimalIntegerFromText(std::string_view text) {
    const bool negative = SkipBlanksAndSign(text);
    // Digits only: from_chars would take a second sign.
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    std::int64_t magnitude = 0;
    // kLimit is 2^31, the magnitude of INT32_MIN. Capping each step there keeps the sum from
    // overflowing however many digits follow.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (char c : text) {
        // The first non-digit ends the number, so "12abc" gives 12.
        if (c < '0' || c > '9') break;
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), kLimit);
    }
    // Only a negative value may reach 2^31: "-2147483648" gives INT32_MIN, while "2147483648"
    // clamps to INT32_MAX.
    const std::int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    return static_cast<std::int32_t>(value);
}

double RealFromText(std::string_view text) {
    const bool negative = SkipBlanksAndSign(text);
    // Plain decimal notation only, so "inf", "nan" and hexadecimal forms give 0 rather
    // than a value that would spoil every height computed with it.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return 0.0;
    double value = 0.0;
    // The general format reads the longest number at the start, exponent included, so "1.5e3x"
    // gives 1500.
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A value out of range such as "1e400" sets ec and gives 0.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

std::string FormatReal(double value) {
    char buffer[64];
    // Adding 0.0 turns -0 into 0, so an unset offset does not show as "-0".
    std::snprintf(buffer, sizeof buffer, "%g", value + 0.0);
    return buffer;
}

OptionsDialogData OptionsDialogFromApp(const CRavok2App& app) {
    OptionsDialogData d;
    d.east = std::to_string(app.east);
    d.elev = std::to_string(app.elev);
    d.north = std::to_string(app.north);
    d.mark0 = app.mark0;
    d.fillseams = app.fillseams;
    d.ignore = app.ignore;
    d.deleteBuffers = app.deleteBuffers;
    d.retaindata = app.retaindata;
    d.tileseams = app.tileseams;
    d.backup = app.backup;
    d.selectiveOffsetEnabled = app.selectiveOffsetEnabled;
    d.selectiveThreshold = FormatReal(app.selectiveThreshold);
    d.selectiveElevation = FormatReal(app.selectiveElevation);
    // The dialog shows the offsets negated, so a longoffset of 0.5 appears as "-0.5";
    // ApplyOptionsDialog negates the field again.
    d.longOffset = FormatReal(-app.longoffset);
    d.latOffset = FormatReal(-app.latoffset);
    return d;
}

void ApplyOptionsDialog(CRavok2App& app, const OptionsDialogData& d, plat::SettingsStore& store) {
    app.east = TypedIntegerFromText(d.east);
    app.elev = TypedIntegerFromText(d.elev);
    app.north = TypedIntegerFromText(d.north);
    app.mark0 = d.mark0;
    app.fillseams = d.fillseams;
    app.ignore = d.ignore;
    app.deleteBuffers = d.deleteBuffers;
    app.retaindata = d.retaindata;
    app.tileseams = d.tileseams;
    app.backup = d.backup;
    app.selectiveOffsetEnabled = d.selectiveOffsetEnabled;
    app.selectiveThreshold = static_cast<float>(TypedRealFromText(d.selectiveThreshold));
    app.selectiveElevation = static_cast<float>(TypedRealFromText(d.selectiveElevation));
    app.longoffset = -TypedRealFromText(d.longOffset);
    app.latoffset = -TypedRealFromText(d.latOffset);

    // The tile writer cannot both keep every current height and replace them at the
    // edges, nor fill seams twice.
    if (app.ignore == 1 && app.retaindata == 1) app.retaindata = 0;
    // When both are on, Fill Seams wins and Fill tile seams is cleared.
    if (app.fillseams == 1 && app.tileseams == 1) app.tileseams = 0;

    // This comes after the conflicts are settled, so the stored values match the ones in force.
    StoreOptions(app, store);
}

}  // namespace ravok
