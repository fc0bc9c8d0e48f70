#include "editor/property_tree/unit_value.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/text.h"

namespace tilvane {

namespace {

constexpr int kLengthUnits[] = {kUnitFeet, kUnitMetres, kUnitMiles, kUnitKilometres};
constexpr int kCurvatureUnits[] = {kUnitDms,    kUnitDegrees, kUnitFeet,
                                   kUnitMetres, kUnitMiles,   kUnitKilometres};
constexpr int kAngleUnits[] = {kUnitDegrees, kUnitDms, kUnitRadians};
constexpr int kGradeUnits[] = {kUnitPercent, kUnitDegrees};

constexpr double kRadToDeg = 57.2957795131;
constexpr double kDegToRad = 0.0174532925199;
// Half a degree in radians: a degree of curve D spans a 100-foot chord of 2 R sin(D/2).
constexpr double kHalfDegToRad = 0.00872664625995;
constexpr double kChordHalf = 15.24;  // half of 100 feet, in metres
// A longer open-ended length shows as "infinite".
constexpr double kOpenEndedLength = 50000;
// Below this the value is the mixed value (or unset) and shows empty.
constexpr double kMixedBelow = -50000;
// Numbers this large are not a value anyone typed or a route holds; showing them would
// only give a page of digits, so they show empty like the mixed value.
constexpr double kLargestShown = 1e12;

bool Showable(double shown) {
    return std::isfinite(shown) && std::fabs(shown) < kLargestShown;
}

}  // namespace

double MetresInLengthUnit(double metres, int unit) {
    switch (unit) {
    case kUnitFeet:
        return metres * 3.280839895013123;
    case kUnitMiles:
        return metres * 0.0006213711922373339;
    case kUnitKilometres:
        return metres * 0.001;
    default:
        return metres;
    }
}

namespace {

// "%.3f <unit>" of a shown number, or empty when it cannot be shown.
std::string Decimal(double shown, const char* suffix) {
    if (!Showable(shown)) return {};
    return plat::FormatC("%.3f %s", shown, suffix);
}

std::string LengthText(double metres, int unit) {
    switch (unit) {
    case kUnitFeet:
        return Decimal(MetresInLengthUnit(metres, unit), "ft");
    case kUnitMetres:
        return Decimal(metres, "m");
    case kUnitMiles:
        return Decimal(MetresInLengthUnit(metres, unit), "mi");
    case kUnitKilometres:
        return Decimal(MetresInLengthUnit(metres, unit), "km");
    default:
        return {};
    }
}

// Degrees, minutes and seconds of a non-negative number of degrees, whole minutes
// (rounding only the seconds). `curve` picks the curvature's compact form.
std::string DmsText(double degrees, bool negative, bool curve) {
    if (!Showable(degrees)) return {};
    double d = std::floor(degrees);
    double m = (degrees - d) * 60;
    const double s0 = (m - std::floor(m)) * 60;
    long long s = (long long)std::floor(s0 + 0.5);
    if (s >= 60) {
        s = 0;
        m += 1;
    }
    long long mm = (long long)std::floor(m);
    if (mm >= 60) {
        d += 1;
        mm = 0;
    }
    const char* sign = negative ? "-" : "";
    return curve ? plat::FormatC("%s%lldd %lld' %lld\"", sign, (long long)d, mm, s)
                 : plat::FormatC("%s%lld deg %lld' %lld\"", sign, (long long)d, mm, s);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipSpace(std::string_view t) {
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    return t;
}

// A number at the start of the text (blanks skipped first, an optional sign), with the
// point or the user's decimal comma, and the rest of the text. Non-finite numbers
// ("inf", "nan", overflow) are refused: they would go straight into track geometry.
std::optional<double> ReadNumber(std::string_view& text) {
    const std::optional<plat::TypedNumber> number = plat::ReadTypedNumber(text);
    if (!number) return std::nullopt;
    text.remove_prefix(number->length);
    return number->value;
}

// What scanf's " %[^=]" captures: the rest after blanks, up to an '='.
std::string_view Remainder(std::string_view t) {
    t = SkipSpace(t);
    return t.substr(0, t.find('='));
}

// The unit word: the run before the next digit, '.' or '-' (scanf's
// "%[^1234567890.-] %[^=]"); the text after it goes back into `rest`.
std::string_view ReadWord(std::string_view& rest) {
    std::size_t n = 0;
    while (n < rest.size() && !std::isdigit((unsigned char)rest[n]) && rest[n] != '.' &&
           rest[n] != '-')
        ++n;
    const std::string_view word = rest.substr(0, n);
    rest = n == 0 ? rest : Remainder(rest.substr(n));
    return word;
}

// A word after a number that may name a unit: letters ("ft", "deg", or a word the
// quantity does not know, which leaves the shown unit), '%', the minute and second
// marks, the degree sign. Anything else (";62", ",5") means the text is no number.
bool MayBeUnitWord(std::string_view word) {
    if (word.empty()) return true;
    const unsigned char c = (unsigned char)word.front();
    return std::isalpha(c) || c == '%' || c == '\'' || c == '"' || word.starts_with("\u00b0");
}

bool StartsWithNoCase(std::string_view word, std::string_view prefix) {
    if (word.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)word[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

std::span<const int> UnitsOfKind(int kind) {
    switch (kind) {
    case kQuantityLength:
        return kLengthUnits;
    case kQuantityCurvature:
        return kCurvatureUnits;
    case kQuantityAngle:
        return kAngleUnits;
    case kQuantityGrade:
        return kGradeUnits;
    default:
        return {};
    }
}

bool KindOffersUnit(int kind, int unit) {
    const auto units = UnitsOfKind(kind);
    return std::find(units.begin(), units.end(), unit) != units.end();
}

std::string FormatUnitValue(int kind, double v, int unit) {
    if (!KindOffersUnit(kind, unit) || !std::isfinite(v) || v < kMixedBelow) return {};
    switch (kind) {
    case kQuantityLength:
        if (v > kOpenEndedLength) return "infinite";
        return LengthText(v, unit);
    case kQuantityCurvature: {
        if (unit != kUnitDms && unit != kUnitDegrees) return LengthText(v, unit);
        // The degree of curve of a radius by the 100-foot-chord rule.
        const double d =
            (v != 0 && v > kChordHalf) ? std::asin(kChordHalf / v) * 114.5915590262 : 0;
        if (unit == kUnitDegrees) return Decimal(d, "deg");
        return DmsText(d, false, true);
    }
    case kQuantityAngle: {
        const bool negative = v < 0;
        const double a = std::fabs(v) * kRadToDeg;
        // Every unit shows the sign: a committed text must read back as the same angle.
        if (unit == kUnitDegrees) return Decimal(negative ? -a : a, "deg");
        if (unit == kUnitRadians) return Decimal(v, "rad");
        return DmsText(a, negative, false);
    }
    case kQuantityGrade:
        if (unit == kUnitPercent) return Decimal(std::tan(v) * 100, "%");
        return Decimal(v * kRadToDeg, "deg");
    }
    return {};
}

double ToInternalUnits(int kind, double n, int unit, double current) {
    if (!KindOffersUnit(kind, unit) || !std::isfinite(n)) return current;
    double r = current;
    switch (unit) {
    case kUnitFeet:
        r = n * 0.3048;
        break;
    case kUnitMetres:
        r = n;
        break;
    case kUnitMiles:
        r = n * 1609.344;
        break;
    case kUnitKilometres:
        r = n * 1000;
        break;
    case kUnitDms:
    case kUnitDegrees:
        if (kind == kQuantityCurvature) {
            // Only 0 < D <= 180 has a radius (R >= 15.24 m); zero would divide by zero
            // and a negative D would give a negative radius, which the track reads as
            // an open-ended straight.
            if (!(n > 0 && n <= 180)) return current;
            r = kChordHalf / std::sin(n * kHalfDegToRad);
        } else {
            r = n * kDegToRad;
        }
        break;
    case kUnitRadians:
        r = n;
        break;
    case kUnitPercent:
        r = std::atan2(n * 0.01, 1);
        break;
    default:
        return current;
    }
    return std::isfinite(r) ? r : current;
}

std::optional<double> ReadUnitValue(int kind, std::string_view text, int displayUnit,
                                    double current) {
    std::string_view rest = text;
    const std::optional<double> number = ReadNumber(rest);
    if (!number) return std::nullopt;
    rest = Remainder(rest);
    const std::string_view word = ReadWord(rest);
    if (!MayBeUnitWord(word)) return std::nullopt;

    int unit = displayUnit;
    if (StartsWithNoCase(word, "f"))
        unit = kUnitFeet;
    else if (StartsWithNoCase(word, "mi"))
        unit = kUnitMiles;
    else if (StartsWithNoCase(word, "m"))
        unit = kUnitMetres;
    else if (StartsWithNoCase(word, "k"))
        unit = kUnitKilometres;
    else if (StartsWithNoCase(word, "d")) {
        double sign = 1, degrees = *number;
        if (std::signbit(degrees)) {  // "-0 d 30" is half a degree below zero
            sign = -1;
            degrees = -degrees;
        }
        for (;;) {
            if (rest.empty()) break;
            // The word ended at a digit, a point or a minus: what follows is a number,
            // or the text is none ("12 d 30,5,1 m" is not twelve degrees).
            const std::optional<double> part = ReadNumber(rest);
            if (!part) return std::nullopt;
            rest = Remainder(rest);
            const std::string_view w = ReadWord(rest);
            if (!MayBeUnitWord(w)) return std::nullopt;
            if (w.empty() || StartsWithNoCase(w, "m") || w.front() == '\'')
                degrees += *part / 60;
            else if (StartsWithNoCase(w, "s") || w.front() == '"')
                degrees += *part / 3600;
            if (w.empty()) break;
        }
        return ToInternalUnits(kind, sign * degrees, kUnitDegrees, current);
    } else if (StartsWithNoCase(word, "r"))
        unit = kUnitRadians;
    else if (StartsWithNoCase(word, "%"))
        unit = kUnitPercent;
    // More numbers after the unit ("10 ft 6 in", "46 62") would be dropped unseen.
    if (!plat::IsBlankText(rest)) return std::nullopt;
    return ToInternalUnits(kind, *number, unit, current);
}

double ParseUnitValue(int kind, std::string_view text, int displayUnit, double current) {
    return ReadUnitValue(kind, text, displayUnit, current).value_or(current);
}

void UnitValueEdit::ShowValue() {
    text = FormatValue(value, displayUnit);
}

void UnitValueEdit::RefreshFromValue() {
    modified = false;
    unitListStale = true;
    ShowValue();
}

void UnitValueEdit::CommitText() {
    const std::string_view typedText = std::string_view(text).substr(0, 99);
    const std::optional<double> read = ReadUnitValue(kind, typedText, displayUnit, value);
    if (!read) {
        // Typed text that is no number is refused aloud; an emptied field just shows
        // the value again.
        if (typed && !plat::IsBlankText(typedText)) refused = std::string(typedText);
        typed = false;
        ShowValue();
        return;
    }
    const double parsed = *read;
    if (typed && parsed != value) {
        value = parsed;
        modified = true;
        unitListStale = true;
        typed = false;
    }
    ShowValue();
}

bool UnitValueEdit::FillUnitList() {
    if (!unitListStale) return false;
    entries.clear();
    // An open-ended length has no length to show in any unit.
    if (!(kind == kQuantityLength && value > kOpenEndedLength))
        for (int unit : UnitsOfKind(kind)) entries.push_back({FormatValue(value, unit), unit});
    unitListStale = false;
    return true;
}

void UnitValueEdit::OnEditChange(std::string_view newText) {
    if (newText == text) return;
    const bool isEntry = std::any_of(entries.begin(), entries.end(),
                                     [&](const UnitEntry& e) { return e.text == newText; });
    text = std::string(newText);
    if (!isEntry) typed = true;
}

void UnitValueEdit::OnDropDown() {
    CommitText();
    FillUnitList();
}

void UnitValueEdit::OnCloseUp(int selectedIndex) {
    if (selectedIndex >= 0 && std::size_t(selectedIndex) < entries.size()) {
        displayUnit = entries[std::size_t(selectedIndex)].unit;
        typed = false;
        ShowValue();
    } else {
        CommitText();
    }
}

}  // namespace tilvane
