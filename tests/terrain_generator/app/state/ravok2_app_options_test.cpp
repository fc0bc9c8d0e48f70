/*
 * Tests the options dialog's data. OptionsDialogFromApp turns the app's settings into the fields'
 * text. ApplyOptionsDialog parses the fields back into members, applies the two exclusion rules
 * and writes the options to the store. The number fields take the user's decimal comma, and the
 * parsing and formatting helpers are checked at their edge cases. Each case starts from a fresh
 * CRavok2App and an empty memory store, so nothing carries over between cases.
 */
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/state/options_dialog_data.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "tests/support/user_locale.h"
#include "tests/terrain_generator/app/state/ravok_settings_values.h"

namespace ravok {
namespace {

using ravok_test::RavokValues;

// -777 only marks a value that could not be read; the EXPECT names the missing setting, so a
// missing value fails the test and does not pass by chance.
std::int32_t StoredInt(const plat::SettingsStore& store, const char* name) {
    std::int32_t v = -777;
    EXPECT_TRUE(plat::ReadRawValue(store, kRavokKey, name, v)) << name;
    return v;
}

double StoredDouble(const plat::SettingsStore& store, const char* name) {
    double v = -777;
    EXPECT_TRUE(plat::ReadRawValue(store, kRavokKey, name, v)) << name;
    return v;
}

TEST(OptionsDialog, OpensWithTheSettingsAsTextAndNoNegativeZero) {
    CRavok2App app;
    app.east = -12;
    app.north = 7;
    app.latoffset = -0.001;
    app.selectiveThreshold = 2.5f;
    app.mark0 = 1;
    const OptionsDialogData d = OptionsDialogFromApp(app);
    EXPECT_EQ(d.east, "-12");
    EXPECT_EQ(d.north, "7");
    EXPECT_EQ(d.elev, "0");
    // Offsets are shown negated: a latoffset of -0.001 shows as "0.001".
    EXPECT_EQ(d.latOffset, "0.001");
    EXPECT_EQ(d.longOffset, "0") << "the negation of an unset offset shows as 0, not -0";
    EXPECT_EQ(d.selectiveThreshold, "2.5");
    EXPECT_EQ(d.selectiveElevation, "0");
    EXPECT_EQ(d.mark0, 1);
    // A fresh app has deleteBuffers at 1, so that box opens checked.
    EXPECT_EQ(d.deleteBuffers, 1);
}

// Confirming the dialog: fields to members, the two exclusion rules, then the store.
TEST(OptionsDialog, ConfirmingAppliesTheRulesAndStoresTheOptions) {
    // Each case edits the text opened from a fresh app, then checks both the app's members and the
    // raw values in the store.
    struct Case {
        const char* what;
        void (*edit)(OptionsDialogData&);
        void (*check)(const CRavok2App&, const plat::SettingsStore&);
    };
    const Case cases[] = {
        {"ignore wins over retain",
         [](OptionsDialogData& d) {
             d.ignore = 1;
             d.retaindata = 1;
         },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(a.ignore, 1);
             EXPECT_EQ(a.retaindata, 0);
             EXPECT_EQ(StoredInt(s, "ignore"), 1);
             EXPECT_EQ(StoredInt(s, "retaindata"), 0);
         }},
        {"retain alone stays", [](OptionsDialogData& d) { d.retaindata = 1; },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(a.retaindata, 1);
             EXPECT_EQ(StoredInt(s, "retaindata"), 1);
         }},
        {"fill seams wins over tile seams",
         [](OptionsDialogData& d) {
             d.fillseams = 1;
             d.tileseams = 1;
         },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(a.fillseams, 1);
             EXPECT_EQ(a.tileseams, 0);
             EXPECT_EQ(StoredInt(s, "fillseams"), 1);
             EXPECT_EQ(StoredInt(s, "tileseams"), 0);
         }},
        {"12.7 is stored as 12, no number as 0",
         [](OptionsDialogData& d) {
             // "12.7" is cut to 12, a field with no number gives 0, and spaces around "-40" are
             // skipped.
             d.east = "12.7";
             d.north = "north";
             d.elev = "  -40 ";
         },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(a.east, 12);
             EXPECT_EQ(StoredInt(s, "east"), 12);
             EXPECT_EQ(StoredInt(s, "north"), 0);
             EXPECT_EQ(StoredInt(s, "elev"), -40);
         }},
        {"a degree offset is stored negated",
         [](OptionsDialogData& d) {
             // The member and the store hold the negation of what was typed, so "0.001" becomes
             // -0.001 and "-1.5" becomes 1.5; showing the dialog again negates it back.
             d.latOffset = "0.001";
             d.longOffset = "-1.5";
         },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(a.latoffset, -0.001);
             EXPECT_EQ(StoredDouble(s, "latoffset"), -0.001);
             EXPECT_EQ(StoredDouble(s, "longoffset"), 1.5);
             EXPECT_EQ(OptionsDialogFromApp(a).latOffset, "0.001") << "shown again next time";
         }},
        {"the check boxes",
         [](OptionsDialogData& d) {
             d.deleteBuffers = 0;
             d.mark0 = 1;
             d.backup = 1;
         },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(StoredInt(s, "delete"), 0);
             EXPECT_EQ(StoredInt(s, "mark0"), 1);
             EXPECT_EQ(StoredInt(s, "backup"), 1);
             // mark0 also reaches the settings that readerSettings() gives.
             EXPECT_TRUE(a.readerSettings().mark0);
         }},
        {"the selective offset is for the run only",
         [](OptionsDialogData& d) {
             d.selectiveOffsetEnabled = 1;
             d.selectiveThreshold = "10";
             d.selectiveElevation = "12.5";
         },
         [](const CRavok2App& a, const plat::SettingsStore& s) {
             EXPECT_EQ(a.selectiveOffsetEnabled, 1);
             EXPECT_EQ(a.selectiveThreshold, 10.0f);
             EXPECT_EQ(a.selectiveElevation, 12.5f);
             // A fresh app stands for the next start: since none of the three selective values is
             // in the store, it opens with the offset off and both fields at "0".
             CRavok2App restarted;
             for (const char* n :
                  {"selectiveOffsetEnabled", "selectiveThreshold", "selectiveElevation", "Enable"})
                 EXPECT_FALSE(s.Get(kRavokKey, n)) << n;
             const OptionsDialogData shown = OptionsDialogFromApp(restarted);
             EXPECT_EQ(shown.selectiveOffsetEnabled, 0);
             EXPECT_EQ(shown.selectiveThreshold, "0");
             EXPECT_EQ(shown.selectiveElevation, "0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRavok2App app;
        plat::MemorySettingsStore store;
        OptionsDialogData d = OptionsDialogFromApp(app);
        c.edit(d);
        ApplyOptionsDialog(app, d, store);
        c.check(app, store);
        // Whatever a case edits, confirming leaves exactly twelve values under kRavokKey, so the
        // selective fields never add one.
        EXPECT_EQ(RavokValues(store).size(), 12u);
    }
}

// Typed under a German locale: "0,5" is half a degree and "12,5" metres is 12 as "12.7"
// is, not a number cut off at its comma.
TEST(OptionsDialog, NumberFieldsTakeTheUsersDecimalComma) {
    // The German locale is set for this test only and undone when german goes out of scope;
    // without it the test is skipped, not failed.
    test_support::UserLocale german("de_DE.UTF-8");
    if (!german.installed()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    CRavok2App app;
    plat::MemorySettingsStore store;
    OptionsDialogData d = OptionsDialogFromApp(app);
    d.latOffset = "0,5";
    d.longOffset = "-1,25";
    d.elev = "12,5";
    d.east = "-3,9";
    // Under this locale the point is not the decimal mark, so "7.5" reads as 7.
    d.north = "7.5";
    d.selectiveThreshold = "2,5";
    ApplyOptionsDialog(app, d, store);
    EXPECT_EQ(app.latoffset, -0.5);
    EXPECT_EQ(StoredDouble(store, "latoffset"), -0.5);
    EXPECT_EQ(StoredDouble(store, "longoffset"), 1.25);
    EXPECT_EQ(StoredInt(store, "elev"), 12);
    EXPECT_EQ(StoredInt(store, "east"), -3);
    EXPECT_EQ(StoredInt(store, "north"), 7);
    EXPECT_EQ(app.selectiveThreshold, 2.5f);
    EXPECT_EQ(OptionsDialogFromApp(app).latOffset, "0.5") << "shown with a point, as now";

    // TypedIntegerFromText takes the locale's comma and cuts toward zero: "12,5" gives 12 and
    // "-3,9" gives -3. Anything after the number, as in "12,5x", gives 0, and "99999999999" is
    // clamped to the int32 maximum.
    const std::pair<const char*, std::int32_t> integers[] = {
        {"12,5", 12}, {"-3,9", -3}, {" 42 ", 42},
        {"12,5x", 0}, {"", 0},      {"99999999999", 2147483647},
    };
    for (const auto& [text, expected] : integers)
        EXPECT_EQ(TypedIntegerFromText(text), expected) << '"' << text << '"';
}

// DecimalIntegerFromText reads only the leading decimal number. Text before it ("x1") or a doubled
// sign ("--5") gives 0, and out-of-range values clamp to the int32 limits.
TEST(OptionsDialog, NumberFieldsReadTheirLeadingNumberOnly) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::pair<const char*, std::int32_t> integers[] = {
        {"42", 42},
        {"  +7", 7},
        {"-0", 0},
        {"12.7", 12},
        {"x1", 0},
        {"", 0},
        {"--5", 0},
        {"99999999999", kMax},
        {"-99999999999", kMin},
        {"2147483647", kMax},
        {"-2147483648", kMin},
    };
    for (const auto& [text, expected] : integers)
        EXPECT_EQ(DecimalIntegerFromText(text), expected) << '"' << text << '"';

    // RealFromText stops at the first character it can't read: "2.5e1x" gives 25 and "7,5" gives
    // 7. Infinity, NaN, the out-of-range "1e400" and the hex "0x10" all give 0.
    const std::pair<const char*, double> reals[] = {
        {"0.001", 0.001}, {" -1.5", -1.5}, {"-.5", -0.5}, {"2.5e1x", 25.0},
        {"7,5", 7.0},     {"", 0.0},       {"abc", 0.0},  {"inf", 0.0},
        {"nan", 0.0},     {"1e400", 0.0},  {"0x10", 0.0},
    };
    for (const auto& [text, expected] : reals)
        EXPECT_EQ(RealFromText(text), expected) << '"' << text << '"';

    // FormatReal writes negative zero as "0". Otherwise it keeps six significant digits and
    // switches to exponent form for very small or very large values, as printf's %g does.
    EXPECT_EQ(FormatReal(-0.0), "0");
    EXPECT_EQ(FormatReal(1e-7), "1e-07");
    EXPECT_EQ(FormatReal(123456789.0), "1.23457e+08");
}

}  // namespace
}  // namespace ravok
