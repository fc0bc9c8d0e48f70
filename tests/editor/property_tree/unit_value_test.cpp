// The unit-value rules: what a length, curvature, angle or grade shows in each unit and
// what typed text stores, checked against hand-computed values.
#include "editor/property_tree/unit_value.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/user_locale.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct FormatCase {
    int kind;
    double value;
    int unit;
    const char* text;
};

TEST(UnitValueFormat, ShowsEachKindInEachUnit) {
    const double dms10_45_40 = (10 + 45 / 60.0 + 40 / 3600.0) * kPi / 180;
    const FormatCase cases[] = {
        {kQuantityLength, 12, kUnitFeet, "39.370 ft"},
        {kQuantityLength, 12, kUnitMetres, "12.000 m"},
        {kQuantityLength, 1609.344, kUnitMiles, "1.000 mi"},
        {kQuantityLength, 2500, kUnitKilometres, "2.500 km"},
        {kQuantityLength, 60000, kUnitMetres, "infinite"},
        {kQuantityLength, 50000, kUnitMetres, "50000.000 m"},
        {kQuantityLength, 12, kUnitDegrees, ""},  // not a length unit
        {kQuantityCurvature, 1746.4, kUnitDegrees, "1.000 deg"},
        {kQuantityCurvature, 15.24, kUnitDegrees, "0.000 deg"},
        {kQuantityCurvature, 10, kUnitDegrees, "0.000 deg"},
        {kQuantityCurvature, 1746.4, kUnitDms, "1d 0' 0\""},
        {kQuantityCurvature, 60000, kUnitMetres, "60000.000 m"},  // no "infinite" rule
        {kQuantityAngle, kPi / 4, kUnitDms, "45 deg 0' 0\""},
        {kQuantityAngle, dms10_45_40, kUnitDms, "10 deg 45' 40\""},
        {kQuantityAngle, kPi / 4, kUnitDegrees, "45.000 deg"},
        {kQuantityAngle, 1, kUnitRadians, "1.000 rad"},
        {kQuantityAngle, 1, kUnitMetres, ""},
        // Every angle unit shows the sign, so a committed text reads back the same angle.
        {kQuantityAngle, -0.5, kUnitRadians, "-0.500 rad"},
        {kQuantityAngle, -0.5 * kPi / 180, kUnitDms, "-0 deg 30' 0\""},
        {kQuantityAngle, -dms10_45_40, kUnitDms, "-10 deg 45' 40\""},
        {kQuantityAngle, -kPi / 4, kUnitDegrees, "-45.000 deg"},
        {kQuantityGrade, 0.01, kUnitPercent, "1.000 %"},
        {kQuantityGrade, 0.01, kUnitDegrees, "0.573 deg"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatUnitValue(c.kind, c.value, c.unit), c.text)
            << "kind " << c.kind << " value " << c.value << " unit " << c.unit;
}

TEST(UnitValueFormat, MixedNonFiniteAndAbsurdValuesShowEmpty) {
    const double bad[] = {-200000, -50001, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -1e300};
    for (int kind = 0; kind < 4; ++kind)
        for (int unit = 1; unit <= 8; ++unit) {
            for (double v : bad)
                EXPECT_EQ(FormatUnitValue(kind, v, unit), "") << kind << " " << unit << " " << v;
            // A huge radius or angle from a route file: the text stays short.
            EXPECT_LE(FormatUnitValue(kind, 1e300, unit).size(), 99u);
            EXPECT_LE(FormatUnitValue(kind, 1e11, unit).size(), 99u);
        }
    EXPECT_EQ(FormatUnitValue(kQuantityAngle, 1e300, kUnitDms), "");
    EXPECT_EQ(FormatUnitValue(kQuantityCurvature, 1e300, kUnitMetres), "");
    EXPECT_EQ(FormatUnitValue(kQuantityLength, 1e300, kUnitMetres), "infinite");
}

struct ParseCase {
    int kind;
    const char* text;
    int displayUnit;
    double expected;
};

TEST(UnitValueParse, ReadsNumbersWithAndWithoutUnitWords) {
    const double old = 7.5;
    const double deg = kPi / 180;
    const ParseCase cases[] = {
        {kQuantityLength, "10 m", kUnitFeet, 10},
        {kQuantityLength, "3 km", kUnitMetres, 3000},
        {kQuantityLength, "3KM", kUnitMetres, 3000},
        {kQuantityLength, "10", kUnitFeet, 3.048},
        {kQuantityLength, "2 mi", kUnitMetres, 3218.688},
        {kQuantityLength, "1 ft", kUnitMetres, 0.3048},
        {kQuantityLength, "  +4.5m", kUnitFeet, 4.5},
        {kQuantityLength, "abc", kUnitMetres, old},
        {kQuantityLength, "", kUnitMetres, old},
        {kQuantityLength, "2 d", kUnitMetres, old},   // no degrees for a length
        {kQuantityAngle, "3 km", kUnitDegrees, old},  // no kilometres for an angle
        {kQuantityCurvature, "2 d", kUnitMetres, 15.24 / std::sin(1 * deg)},
        {kQuantityCurvature, "500 m", kUnitDegrees, 500},
        {kQuantityCurvature, "1", kUnitDegrees, 15.24 / std::sin(0.5 * deg)},
        {kQuantityAngle, "12 d 30 m 36 s", kUnitRadians, 12.51 * deg},
        {kQuantityAngle, "12d 30", kUnitRadians, 12.5 * deg},
        {kQuantityAngle, "45d 10' 40\"", kUnitRadians, (45 + 10 / 60.0 + 40 / 3600.0) * deg},
        {kQuantityAngle, "-12 d 30 m", kUnitRadians, -12.5 * deg},
        {kQuantityAngle, "0.5 rad", kUnitDegrees, 0.5},
        {kQuantityAngle, "45", kUnitDegrees, 45 * 0.0174532925199},
        {kQuantityGrade, "2 %", kUnitDegrees, std::atan(0.02)},
        {kQuantityGrade, "2", kUnitPercent, std::atan(0.02)},
        // Refused: no radius for a degree of curve of 0 or below, or beyond 180.
        {kQuantityCurvature, "0 d", kUnitMetres, old},
        {kQuantityCurvature, "-2 d", kUnitMetres, old},
        {kQuantityCurvature, "400 d", kUnitMetres, old},
        {kQuantityCurvature, "0", kUnitDegrees, old},
        // Refused: numbers that are not finite.
        {kQuantityLength, "nan", kUnitMetres, old},
        {kQuantityLength, "inf m", kUnitMetres, old},
        {kQuantityLength, "-infinity", kUnitMetres, old},
        {kQuantityLength, "1e999", kUnitMetres, old},
        {kQuantityLength, "1e308 km", kUnitMetres, old},
    };
    for (const ParseCase& c : cases)
        EXPECT_NEAR(ParseUnitValue(c.kind, c.text, c.displayUnit, old), c.expected,
                    1e-9 * std::max(1.0, std::fabs(c.expected)))
            << "kind " << c.kind << " '" << c.text << "'";
    EXPECT_NEAR(ParseUnitValue(kQuantityCurvature, "2 d", kUnitMetres, old), 873.232, 0.0005);
}

TEST(UnitValueParse, ShownTextsReadBackAsTheSameValue) {
    // A text the user commits after any keystroke must not flip or lose the value.
    const double angles[] = {-0.5, -0.004, 0.3, -1.2};
    for (double a : angles)
        for (int unit : {kUnitDegrees, kUnitRadians, kUnitDms}) {
            const std::string shown = FormatUnitValue(kQuantityAngle, a, unit);
            EXPECT_NEAR(ParseUnitValue(kQuantityAngle, shown, unit, 99), a, 0.001) << shown;
        }
}

TEST(UnitValueParse, IgnoresTheNumericLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    EXPECT_EQ(FormatUnitValue(kQuantityLength, 12, kUnitFeet), "39.370 ft");
    EXPECT_DOUBLE_EQ(ParseUnitValue(kQuantityLength, "2.5 km", kUnitMetres, 0), 2500);
    std::setlocale(LC_ALL, "C");
}

TEST(UnitValueEdit, CommitStoresOnlyTypedChanges) {
    UnitValueEdit e;
    e.kind = kQuantityLength;
    e.displayUnit = kUnitFeet;
    e.value = 12;
    e.RefreshFromValue();
    EXPECT_EQ(e.text, "39.370 ft");

    e.OnEditChange("10 m");
    EXPECT_TRUE(e.typed);
    e.CommitText();
    EXPECT_DOUBLE_EQ(e.value, 10);
    EXPECT_TRUE(e.modified);
    EXPECT_FALSE(e.typed);
    EXPECT_EQ(e.text, "32.808 ft");

    // Typed, but the same value: nothing changes.
    e.modified = false;
    e.OnEditChange("10 m ");
    e.CommitText();
    EXPECT_FALSE(e.modified);

    // Unparsable text gives way to the old value's text.
    e.OnEditChange("abc");
    e.CommitText();
    EXPECT_DOUBLE_EQ(e.value, 10);
    EXPECT_EQ(e.text, "32.808 ft");

    // Text not typed by the user is never taken.
    e.text = "99 m";
    e.typed = false;
    e.CommitText();
    EXPECT_DOUBLE_EQ(e.value, 10);
}

// Typed under a German locale: the decimal comma is a number's, and text that is no
// number is refused (none) instead of being read as far as it looks like one.
TEST(UnitValueParse, TakesTheUsersDecimalCommaAndRefusesTextThatIsNoNumber) {
    test_support::UserLocale german("de_DE.UTF-8");
    if (!german.installed()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    constexpr double kDeg = kPi / 180;
    constexpr double kOld = 0.125;
    struct Case {
        int kind;
        const char* text;
        int displayUnit;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {kQuantityAngle, "46,62", kUnitDegrees, 46.62 * kDeg},
        {kQuantityAngle, "46.62", kUnitDegrees, 46.62 * kDeg},
        {kQuantityAngle, "30,5 deg", kUnitRadians, 30.5 * kDeg},
        {kQuantityAngle, "12 d 30,5 m", kUnitDegrees, (12 + 30.5 / 60) * kDeg},
        {kQuantityAngle, "-0,5", kUnitRadians, -0.5},
        {kQuantityLength, "12,5 km", kUnitMetres, 12500.0},
        {kQuantityLength, "10,5", kUnitFeet, 10.5 * 0.3048},
        {kQuantityGrade, "2,5 %", kUnitPercent, std::atan(0.025)},
        {kQuantityAngle, "3 km", kUnitDegrees, kOld},  // no angle unit: unchanged, a number
        {kQuantityAngle, "46,6,2", kUnitDegrees, std::nullopt},
        {kQuantityAngle, "1.234,5", kUnitDegrees, std::nullopt},
        {kQuantityAngle, "12 d 30,5,1 m", kUnitDegrees, std::nullopt},
        {kQuantityAngle, "46;62", kUnitDegrees, std::nullopt},
        {kQuantityAngle, "46 62", kUnitDegrees, std::nullopt},
        {kQuantityLength, "10 ft 6 in", kUnitMetres, std::nullopt},
        {kQuantityLength, "10 yards", kUnitMetres, 10.0},  // an unknown word: the shown unit
        {kQuantityAngle, "46,62\u00b0", kUnitDegrees, 46.62 * kDeg},
        {kQuantityAngle, "abc", kUnitDegrees, std::nullopt},
        {kQuantityLength, "", kUnitMetres, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ReadUnitValue(c.kind, c.text, c.displayUnit, kOld);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (got) EXPECT_NEAR(*got, *c.expected, 1e-9) << '"' << c.text << '"';
    }
    // Shown texts still read back: they are written with a point.
    EXPECT_NEAR(ParseUnitValue(kQuantityAngle, FormatUnitValue(kQuantityAngle, 0.3, kUnitDegrees),
                               kUnitDegrees, 9),
                0.3, 1e-4);
}

// A commit refuses typed text that is no number: the value stays, the field shows it
// again, and the refused text waits for the window to tell the user. An emptied field
// only shows the value again.
TEST(UnitValueEdit, CommitRefusesTypedTextThatIsNoNumber) {
    test_support::UserLocale german("de_DE.UTF-8");
    if (!german.installed()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    UnitValueEdit e;
    e.kind = kQuantityAngle;
    e.displayUnit = kUnitDegrees;
    e.value = 0;
    e.RefreshFromValue();

    e.OnEditChange("46,62");
    e.CommitText();
    EXPECT_NEAR(e.value, 46.62 * kPi / 180, 1e-9);
    EXPECT_EQ(e.text, "46.620 deg");
    EXPECT_TRUE(e.refused.empty());

    const double before = e.value;
    for (const char* bad : {"46;62", "46,6,2", "x"}) {
        e.modified = false;
        e.OnEditChange(bad);
        e.CommitText();
        EXPECT_EQ(e.refused, bad);
        EXPECT_EQ(e.value, before) << bad;
        EXPECT_FALSE(e.modified) << bad;
        EXPECT_EQ(e.text, "46.620 deg") << bad;
        EXPECT_FALSE(e.typed) << "the shown value is no typing: " << bad;
        e.refused.clear();
    }
    e.OnEditChange("  ");
    e.CommitText();
    EXPECT_TRUE(e.refused.empty());
    EXPECT_EQ(e.text, "46.620 deg");
}

TEST(UnitValueEdit, DropDownListsEveryUnitAndAPickSwitchesTheUnit) {
    UnitValueEdit e;
    e.kind = kQuantityCurvature;
    e.displayUnit = kUnitMetres;
    e.value = 1746.4;
    e.RefreshFromValue();
    e.OnDropDown();
    ASSERT_EQ(e.entries.size(), 6u);
    EXPECT_EQ(e.entries[0], (UnitEntry{"1d 0' 0\"", kUnitDms}));
    EXPECT_EQ(e.entries[1], (UnitEntry{"1.000 deg", kUnitDegrees}));
    EXPECT_EQ(e.entries[3], (UnitEntry{"1746.400 m", kUnitMetres}));
    // The toolkit puts the picked entry into the field: that is not typing.
    e.OnEditChange(e.entries[1].text);
    e.OnCloseUp(1);
    EXPECT_EQ(e.displayUnit, kUnitDegrees);
    EXPECT_EQ(e.text, "1.000 deg");
    e.CommitText();
    EXPECT_FALSE(e.modified);
    EXPECT_DOUBLE_EQ(e.value, 1746.4);

    UnitValueEdit open;
    open.kind = kQuantityLength;
    open.value = 60000;
    open.RefreshFromValue();
    EXPECT_EQ(open.text, "infinite");
    open.OnDropDown();
    EXPECT_TRUE(open.entries.empty());
    EXPECT_DOUBLE_EQ(open.value, 60000);

    // A radius above 50000 is not open-ended: its list is full.
    UnitValueEdit radius;
    radius.kind = kQuantityCurvature;
    radius.value = 60000;
    radius.RefreshFromValue();
    radius.OnDropDown();
    EXPECT_EQ(radius.entries.size(), 6u);
}

}  // namespace
}  // namespace tilvane
