/*
 * Tests the plat text helpers: UTF-8 and UTF-16 conversion, UTF-16LE bytes with and without a byte
 * order mark, the UTF-16 file writer, number formatting and parsing that ignore the C library
 * locale, and reading typed numbers with the user's decimal separator. Each test stands alone.
 * Tests that change the locale put it back through a scoped guard, so a failed expectation does
 * not leak the locale into later tests.
 */
#include "platform/text.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/user_locale.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Text, Utf8Utf16RoundTrip) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The last case holds an embedded NUL, so the converters must take the length from the string
    // and not stop at a terminator.
    const Case cases[] = {
        {"Z\xC3\xBCrich\xE2\x80\x93\xC5\x81\xC3\xB3"
         "d\xC5\xBA \xE6\x9D\xB1\xE4\xBA\xAC",
         u"Z\u00FCrich\u2013\u0141\u00F3d\u017A \u6771\u4EAC"},
        {"\xF0\x9D\x84\x9E", {char16_t(0xD834), char16_t(0xDD1E)}},  // U+1D11E, a surrogate pair
        {"", u""},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(plat::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        // Encoding with a mark and decoding with the mark skipped must give back the same UTF-16
        // text.
        EXPECT_EQ(plat::DecodeUtf16Le(plat::EncodeUtf16Le(c.utf16, true), true), c.utf16) << c.utf8;
    }
    // Worked bytes: FF FE is the mark, 'A' is 41 00, U+20AC is AC 20, and U+1D11E becomes the pair
    // D834 DD1E, each unit with its low byte first.
    EXPECT_EQ(plat::EncodeUtf16Le(u"A\u20AC\U0001D11E", true),
              (Bytes{0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD}));
    EXPECT_EQ(plat::EncodeUtf16Le(u"A", false), (Bytes{0x41, 0x00}));
}

// Each bad sequence becomes one U+FFFD, and decoding goes on at the byte that broke it. So in
// "\xE2\x82A" the 'A' is kept, not swallowed as a continuation.
TEST(Text, MalformedInputBecomesReplacement) {
    const char16_t R = 0xFFFD;
    struct Utf8Case {
        std::string in;
        std::u16string out;
    };
    const Utf8Case utf8[] = {
        {"\xFF", {R}},
        {"a\xC3", {u'a', R}},  // cut short by the end
        {"\xE2\x82"
         "A",
         {R, u'A'}},                // cut short by a new character
        {"\xC0\xAF", {R}},          // overlong '/'
        {"\xED\xA0\x80", {R}},      // an encoded surrogate
        {"\xF4\x90\x80\x80", {R}},  // beyond U+10FFFF
        {"\x80x", {R, u'x'}},       // stray continuation byte
    };
    for (const Utf8Case& c : utf8) EXPECT_EQ(plat::Utf8ToUtf16(c.in), c.out);

    struct Utf16Case {
        std::u16string in;
        std::string out;
    };
    // Unpaired surrogates become EF BF BD, the UTF-8 form of U+FFFD. A reversed pair gives two of
    // them, one for each unit.
    const Utf16Case utf16[] = {
        {{char16_t(0xD834)}, "\xEF\xBF\xBD"},  // lone high surrogate at the end
        {{char16_t(0xD834), u'x'},
         "\xEF\xBF\xBD"
         "x"},  // high surrogate, no low one
        {{char16_t(0xDD1E), char16_t(0xD834)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
    };
    for (const Utf16Case& c : utf16) EXPECT_EQ(plat::Utf16ToUtf8(c.in), c.out);
}

TEST(Text, DecodeUtf16LeWithAndWithoutBom) {
    const Bytes withBom = {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00};
    EXPECT_TRUE(plat::StartsWithUtf16LeBom(withBom.data(), withBom.size()));
    EXPECT_EQ(plat::DecodeUtf16Le(withBom, true), u"AB");
    // With skipping off, a leading mark is kept as the character U+FEFF.
    EXPECT_EQ(plat::DecodeUtf16Le(withBom, false), u"\uFEFFAB");
    const Bytes plain = {0x41, 0x00, 0x42};
    EXPECT_FALSE(plat::StartsWithUtf16LeBom(plain.data(), plain.size()));
    // A single byte left over at the end cannot form a unit and is read as U+FFFD.
    EXPECT_EQ(plat::DecodeUtf16Le(plain, true), u"A\uFFFD");  // odd trailing byte
    // A null pointer with size 0 is allowed and gives empty text.
    EXPECT_EQ(plat::DecodeUtf16Le(nullptr, 0, true), u"");
}

// Line ends pass through unchanged: "\r\n" stays two units and "\n" gains no "\r". The narrow
// Write reads its text as UTF-8, so C3 BC becomes FC 00.
TEST(Text, Utf16WriterKeepsLineEndsAsGiven) {
    const test_support::TempFolder dir("text_test");
    const fs::path file = dir / "text.mkr";
    plat::Utf16Writer writer;
    writer.Write(u"a\r\n").Write("\xC3\xBC\n");
    const Bytes expect = {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 0xFC, 0, '\n', 0};
    EXPECT_EQ(writer.Bytes(), expect);
    // What SaveTo writes must match Bytes() byte for byte, mark included.
    ASSERT_TRUE(writer.SaveTo(file));
    std::ifstream in(file, std::ios::binary);
    Bytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, expect);
    fs::remove(file);

    // Constructed with false, the writer puts no mark in front.
    EXPECT_EQ(plat::Utf16Writer(false).Write(u"x").Bytes(), (Bytes{'x', 0}));
    // SaveTo reports failure instead of throwing when a parent of the path is a file.
    EXPECT_FALSE(writer.SaveTo(file / "not-a-folder" / "x"));
}

TEST(Text, NumbersIgnoreTheLocale) {
    // Restores the C locale even when an expectation fails.
    struct Restore {
        ~Restore() { std::setlocale(LC_ALL, "C"); }
    } restore;
    // Without the German locale the test has nothing to show, so it is skipped rather than failed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    char native[32];
    std::snprintf(native, sizeof native, "%f", 40.5);
    // Checks that the process really writes a comma now; otherwise the expectations below would
    // prove nothing.
    ASSERT_STREQ(native, "40,500000") << "the German locale is not in effect";

    EXPECT_EQ(plat::FormatC("%f", 40.5), "40.500000");
    EXPECT_EQ(plat::FormatC("%8.5f|%.2f|%1.1f|%d", 1.25, -0.005, 3.0, 7), " 1.25000|-0.01|3.0|7");
    EXPECT_EQ(plat::AtoF("40.5"), 40.5);
    // AtoF stops at the comma like C atof in the C locale, so "40,5" reads as 40.
    EXPECT_EQ(plat::AtoF("40,5"), 40.0);
    EXPECT_EQ(plat::ParseDouble("40.5"), 40.5);
    // ParseDouble takes only text that is wholly a number, so the comma makes it fail.
    EXPECT_FALSE(plat::ParseDouble("40,5"));
    // The same snprintf still gives a comma, showing that FormatC and the parsers left the process
    // locale as they found it.
    std::snprintf(native, sizeof native, "%f", 1.5);
    EXPECT_STREQ(native, "1,500000") << "the caller's locale was not restored";
}

// AtoI clamps to the int range, as the ±99999999999 rows show. It stops at the first non-digit, so
// "1e999" gives 1. AtoF reads like strtod, overflow giving HUGE_VAL. ParseDouble refuses leading
// blanks, trailing text, overflow and NaN.
TEST(Text, AtoIAtoFAndStrictParse) {
    struct Case {
        const char* text;
        int atoi;
        double atof;
        std::optional<double> strict;
    };
    const Case cases[] = {
        {"12.7", 12, 12.7, 12.7},
        {"  -3e2x", -3, -300.0, std::nullopt},
        {"junk", 0, 0.0, std::nullopt},
        {"", 0, 0.0, std::nullopt},
        {"+5", 5, 5.0, 5.0},
        {"+-5", 0, 0.0, std::nullopt},
        {" 7", 7, 7.0, std::nullopt},
        {"99999999999", 2147483647, 99999999999.0, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0, -99999999999.0},
        {"1e999", 1, HUGE_VAL, std::nullopt},
        {"nan", 0, std::nan(""), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::AtoI(c.text), c.atoi) << c.text;
        double f = plat::AtoF(c.text);
        // NaN never compares equal, so that row is checked with isnan.
        if (std::isnan(c.atof))
            EXPECT_TRUE(std::isnan(f)) << c.text;
        else
            EXPECT_EQ(f, c.atof) << c.text;
        EXPECT_EQ(plat::ParseDouble(c.text), c.strict) << c.text;
    }
    // A number cut out of a longer buffer is read only up to the view's end.
    std::string_view cut = std::string_view("123456").substr(0, 3);
    EXPECT_EQ(plat::AtoI(cut), 123);
    EXPECT_EQ(plat::ParseDouble(cut), 123.0);
}

}  // namespace

namespace {

// What a person types, read with the point and with a decimal comma as the locale's own
// separator: the number, or none for text that is no number.
TEST(TypedNumbers, TakeThePointAndTheLocalesCommaAndRefuseTheRest) {
    struct Case {
        const char* text;
        std::optional<double> withComma;  // the user's locale writes "1,5"
        std::optional<double> withPoint;  // the user's locale writes "1.5"
    };
    const Case cases[] = {
        {"46,62", 46.62, std::nullopt},  // not 46: no part of the text is read alone
        {"46.62", 46.62, 46.62},
        {"  -0,5 ", -0.5, std::nullopt},
        {"+12,5", 12.5, std::nullopt},
        {",5", 0.5, std::nullopt},
        {"12,", 12.0, std::nullopt},
        {"1,5e3", 1500.0, std::nullopt},
        {"2.5e-1", 0.25, 0.25},
        {"46,6,2", std::nullopt, std::nullopt},
        {"1.234,5", std::nullopt, std::nullopt},
        {"46.6.2", std::nullopt, std::nullopt},
        {"46;62", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {",", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A case counts as a number only when ReadTypedNumber succeeds and everything after the
        // length it took is blank.
        const auto whole = [&](std::string_view separator) -> std::optional<double> {
            const auto n = plat::ReadTypedNumber(c.text, separator);
            // The length counts leading blanks as well: " 12,5 km" reports 5, which leaves " km".
            if (!n || !plat::IsBlankText(std::string_view(c.text).substr(n->length)))
                return std::nullopt;
            return n->value;
        };
        EXPECT_EQ(whole(","), c.withComma) << '"' << c.text << "\" with a decimal comma";
        EXPECT_EQ(whole("."), c.withPoint) << '"' << c.text << "\" with a decimal point";
    }
    // A number followed by a unit word: the length it took.
    const auto unit = plat::ReadTypedNumber(" 12,5 km", ",");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->value, 12.5);
    EXPECT_EQ(std::string_view(" 12,5 km").substr(unit->length), " km");
    // The message quotes the text as typed.
    EXPECT_EQ(plat::NotANumberMessage("46;62"), "\"46;62\" is not a number.");
}

// The user's separator comes from the environment the program started in; the program's
// own C library locale (its formatting) stays as it is.
TEST(TypedNumbers, FollowTheUsersLocale) {
    {
        // UserLocale sets the environment that the user's separator is taken from, for this block
        // only.
        test_support::UserLocale german("de_DE.UTF-8");
        if (!german.installed()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
        EXPECT_EQ(plat::UserDecimalSeparator(), ",");
        EXPECT_EQ(plat::ParseTypedNumber("46,62"), 46.62);
        // A point is accepted even where the user's separator is a comma.
        EXPECT_EQ(plat::ParseTypedNumber("46.62"), 46.62);
        EXPECT_EQ(plat::ParseTypedNumber("46,6,2"), std::nullopt);
        // Formatting is not affected by the user's locale and still writes a point.
        EXPECT_EQ(plat::FormatC("%.3f", 46.62), "46.620")
            << "numbers are still written with a point";
    }
    {
        test_support::UserLocale c("C");
        EXPECT_EQ(plat::UserDecimalSeparator(), ".");
        // With the C locale only the point is a separator, so "46,62" is refused whole.
        EXPECT_EQ(plat::ParseTypedNumber("46,62"), std::nullopt) << "a comma is no separator here";
        EXPECT_EQ(plat::ParseTypedNumber(" 46.62 "), 46.62);
    }
}

}  // namespace
