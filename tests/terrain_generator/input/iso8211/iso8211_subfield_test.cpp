// How field data is cut into subfield values by formats and labels, what the check
// reports for each, and format lists that could make the reader loop or recurse.
#include <bit>

#include <gtest/gtest.h>

#include "iso8211_test_support.h"

namespace {

using fixtures::kFt;
using fixtures::kUt;
using iso8211_test::TempFolder;
using iso8211_test::WalkFile;

// A file with one field description and one data record holding `data` (sent as is,
// without an added terminator).
std::string OneField(const fixtures::Iso8211FieldLayout& fixture, const std::string& data) {
    // The record starts with field 0001 holding "1", the record identifier, so each walk's first
    // subfield is that value with status 2, and the tested values follow it.
    fixtures::Iso8211Layout l;
    return fixtures::Iso8211Ddr({fixture}) +
           fixtures::Iso8211Record({{"0001", std::string("1") + kFt}, {fixture.tag, data}}, l);
}

// What one subfield must report; in the cases below, status is 6 for a field's first value, 1 for
// a later one and 3 for the value that ends the field.
struct Expected {
    std::string value, label, format;
    int status;
};

TEST(Iso8211Subfield, FormatsCutValues) {
    struct Case {
        const char* what;
        fixtures::Iso8211FieldLayout fixture;
        std::string data;
        std::vector<Expected> values;  // after the record identifier
    };
    // The third byte has the field terminator's value, but B(16) takes two bytes by width, so that
    // byte is read as data and not as the field's end.
    const std::string b = "\x01\x02\x1e\x04\x05\x06";
    const Case cases[] = {
        {"fixed widths",
         {"NAME", "", "(A(4),I(6))"},
         std::string("ABCD123456") + kFt,
         {{"ABCD", "", "A(4)", 6}, {"123456", "", "I(6)", 3}}},
        {"a format repeats while data remains",
         {"NAME", "", "(I(6))"},
         std::string("123456654321") + kFt,
         {{"123456", "", "I(6)", 6}, {"654321", "", "I(6)", 3}}},
        {"binary values may hold the field terminator byte",
         {"NAME", "", "(B(16))"},
         b + kFt,
         {{b.substr(0, 2), "", "B(16)", 6},
          {b.substr(2, 2), "", "B(16)", 1},
          {b.substr(4, 2), "", "B(16)", 3}}},
        {"variable values end at the unit terminator",
         {"NAME", "", "(A)"},
         std::string("ab") + kUt + "cd" + kFt,
         {{"ab", "", "A", 6}, {"cd", "", "A", 3}}},
        {"declared delimiter",
         {"NAME", "", "(A(,),I)"},
         std::string("x,y,12") + kUt + "z,7" + kFt,
         {{"x", "", "A(,)", 6}, {"y,12", "", "I", 1}, {"z", "", "A(,)", 1}, {"7", "", "I", 3}}},
        {"labels advance with the values",
         {"NAME", "ROWI!COLI", "(2I(2))"},
         std::string("01020304") + kFt,
         {{"01", "ROWI", "I(2)", 6},
          {"02", "COLI", "I(2)", 1},
          {"03", "ROWI", "I(2)", 1},
          {"04", "COLI", "I(2)", 3}}},
        {"a repeating field's labels keep their empty first set",
         {"DMSA", "*X!Y", "(2R(3))"},
         std::string("1.52.53.54.5") + kFt,
         {{"1.5", "!X", "R(3)", 6},
          {"2.5", "!Y", "R(3)", 1},
          {"3.5", "!X", "R(3)", 1},
          {"4.5", "!Y", "R(3)", 3}}},
        {"labels turn like an odometer",
         {"NAME", "A!B*C!D", "(I(1))"},
         std::string("1234") + kFt,
         {{"1", "A!C", "I(1)", 6},
          {"2", "B!C", "I(1)", 1},
          {"3", "A!D", "I(1)", 1},
          {"4", "B!D", "I(1)", 3}}},
        {"the whole list starts again when used up",
         {"NAME", "", "(A(1),2(I(1),R(1)))"},
         std::string("a1234b56") + kFt,
         {{"a", "", "A(1)", 6},
          {"1", "", "I(1)", 1},
          {"2", "", "R(1)", 1},
          {"3", "", "I(1)", 1},
          {"4", "", "R(1)", 1},
          {"b", "", "A(1)", 1},
          {"5", "", "I(1)", 1},
          {"6", "", "R(1)", 3}}},
        {"fixed width ended by the terminator in its last place",
         {"NAME", "", "(A(4))"},
         std::string("ABC") + kFt,
         {{"ABC", "", "A(4)", 3}}},
        // The bits after the last value of the final byte are padding.
        {"bit-packed binary values",
         {"NAME", "", "(B(4))"},
         std::string("\xAB\xC0", 2) + kFt,
         {{"\xA0", "", "B(4)", 6}, {"\xB0", "", "B(4)", 1}, {"\xC0", "", "B(4)", 3}}},
        {"counted binary keeps its prefix",
         {"NAME", "", "(B)"},
         std::string("216\xFF\x01") + kFt,
         {{"216\xFF\x01", "", "B", 3}}},
        {"no formats: split at unit terminators",
         {"NAME", "", ""},
         std::string("ab") + kUt + kUt + "cd" + kFt,
         {{"ab", "", "", 6}, {"cd", "", "", 3}}},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        auto w = WalkFile(tmp.Write("f.ddf", OneField(c.fixture, c.data)));
        ASSERT_TRUE(w.ddr) << c.what;
        // One more than the expected values, for the record identifier.
        ASSERT_EQ(w.subfields.size(), c.values.size() + 1) << c.what;
        EXPECT_EQ(w.subfields[0].status, 2) << c.what;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const auto& got = w.subfields[i + 1];
            const auto& want = c.values[i];
            EXPECT_EQ(got.value, want.value) << c.what << " #" << i;
            EXPECT_EQ(got.label, want.label) << c.what << " #" << i;
            EXPECT_EQ(got.format, want.format) << c.what << " #" << i;
            // The file's last subfield reports the end of the file instead of the record.
            const int status = i + 1 == c.values.size() ? 4 : want.status;
            EXPECT_EQ(got.status, status) << c.what << " #" << i;
        }
    }
}

TEST(Iso8211Subfield, ArrayFieldsReturnTheirDimensionsFirst) {
    // Labels 2,1,2 fix the dimensions in the DDR: a count of 2 with extents 1 and 2, so two values
    // follow. The read variant carries the same numbers in its data, ended by unit terminators.
    // Both must report the three numbers as subfields before 5 and 7.
    fixtures::Iso8211FieldLayout fixed{"GRID", "2,1,2", "(I(1))", "2100;&"};
    fixtures::Iso8211FieldLayout read{"GRID", "", "(I(1))", "2100;&"};
    struct Case {
        fixtures::Iso8211FieldLayout fixture;
        std::string data;
    };
    const Case cases[] = {{fixed, std::string("57") + kFt},
                          {read, std::string("2") + kUt + "1" + kUt + "2" + kUt + "57" + kFt}};
    TempFolder tmp;
    for (const auto& c : cases) {
        auto w = WalkFile(tmp.Write("a.ddf", OneField(c.fixture, c.data)));
        ASSERT_EQ(w.subfields.size(), 6u);
        const char* values[] = {"2", "1", "2", "5", "7"};
        const char* labels[] = {"NUMBER OF DIMENSIONS", "DIMENSION LENGTH", "DIMENSION LENGTH", "",
                                ""};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(w.subfields[i + 1].value, values[i]);
            EXPECT_EQ(w.subfields[i + 1].label, labels[i]);
        }
        // Dimension values are reported with format I, not the field's I(1), and the first of them
        // opens the field with status 6.
        EXPECT_EQ(w.subfields[1].format, "I");
        EXPECT_EQ(w.subfields[1].status, 6);
        EXPECT_EQ(w.subfields[4].format, "I(1)");
    }
}

// Format texts and descriptors the DDR must refuse: malformed, consuming nothing (which
// would make the walk repeat for ever) and nested deeper than any real file.
TEST(Iso8211Subfield, FormatListsThatCannotBeWalkedFailTheDdr) {
    // deep16 nests 16 levels (15 added around the one of (A)) and must be accepted; deep17 adds
    // one more level and must be refused, so 16 is the deepest list taken.
    const std::string deep16 = std::string(15, '(') + "(A)" + std::string(15, ')');
    const std::string deep17 = "(" + deep16 + ")";
    struct Case {
        std::string formats;
        bool accepted;
    };
    // As these cases expect, a zero repeat is refused when it is all the list holds but accepted
    // beside A, which still consumes data. A repeat count too large for 32 bits and 2000 levels of
    // nesting are refused too.
    const Case cases[] = {
        {"(A,I)", true},
        {" (A) ", true},
        {"A,I", false},
        {"(A,I", false},
        {"()", false},
        {"(0A)", false},
        {"(0(A))", false},
        {"((),())", false},
        {"(A,0(I))", true},
        {"(A,,I)", false},
        {"(A(4)", false},
        {"(3)", false},
        {"(99999999999A)", false},
        {deep16, true},
        {deep17, false},
        {std::string(2000, '(') + std::string(2000, ')'), false},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        auto w = WalkFile(tmp.Write("d.ddf", fixtures::Iso8211Ddr({{"NAME", "", c.formats}})));
        EXPECT_EQ(w.ddr, c.accepted) << c.formats;
    }
    // Fixed dimensions need at least two and one extent each.
    for (const char* bad : {"1,5", "2,3", "2,,3"}) {
        // The labels give the dimensions here: 1,5 has a count below two, 2,3 names two dimensions
        // but gives one extent, and 2,,3 has an empty extent.
        auto w = WalkFile(tmp.Write("d.ddf", fixtures::Iso8211Ddr({{"GRID", bad, "", "2100;&"}})));
        EXPECT_FALSE(w.ddr) << bad;
    }
}

// Each value breaks its field, and the reader refuses the whole record: no subfield comes back,
// not even the record identifier, and the last status is 0.
TEST(Iso8211Subfield, ValuesThatDoNotFitTheirFieldFailTheRecord) {
    struct Case {
        const char* what;
        std::string formats;
        std::string data;
    };
    const Case cases[] = {
        {"terminator inside a fixed width", "(A(4))", std::string("AB") + kFt + "C" + kFt},
        {"fixed width past the field", "(A(4),A(4))", std::string("ABCDEF")},
        {"binary past the field", "(B(32))", std::string("\x01\x02", 2)},
        {"counted binary longer than its field", "(B)", std::string("19") + kFt},
        {"counted binary without digits", "(B)", std::string("x") + kFt},
        {"dimension count below two", "", std::string("1") + kUt + "3" + kUt + "5" + kFt},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        // Empty formats take the control 2100;& that the array tests use, so the last case reads
        // its dimensions from the data; the others use 1600;&.
        fixtures::Iso8211FieldLayout fixture{"NAME", "", c.formats,
                                             c.formats.empty() ? "2100;&" : "1600;&"};
        auto w = WalkFile(tmp.Write("v.ddf", OneField(fixture, c.data)));
        ASSERT_TRUE(w.ddr) << c.what;
        EXPECT_TRUE(w.subfields.empty()) << c.what;
        EXPECT_EQ(w.lastStatus, 0) << c.what;
    }
}

TEST(Iso8211Subfield, FieldBufferLimitAndCallerBuffers) {
    const fixtures::Iso8211FieldLayout fixture{"NAME", "", "(A)"};
    // Builds a file whose NAME field is size bytes long including its terminator, so its value is
    // size - 1 bytes; six-digit lengths and positions let a field that large be addressed.
    auto file = [&](std::size_t size) {
        fixtures::Iso8211Layout l;
        l.lengthSize = 6;
        l.positionSize = 6;
        l.zeroRecordLength = true;  // longer than a 5-digit record length can say
        std::string ddr = fixtures::Iso8211Ddr({fixture});
        std::string dr = fixtures::Iso8211Record(
            {{"0001", std::string("1") + kFt}, {"NAME", std::string(size - 1, 'x') + kFt}}, l);
        return ddr + dr;
    };
    TempFolder tmp;
    // A field that fills kIso8211FieldBufferSize exactly is read whole; one byte more makes the
    // record fail with status 0.
    auto fits = WalkFile(tmp.Write("big.ddf", file(ravok::kIso8211FieldBufferSize)));
    ASSERT_EQ(fits.subfields.size(), 2u);
    EXPECT_EQ(fits.subfields[1].value.size(), ravok::kIso8211FieldBufferSize - 1);
    auto over = WalkFile(tmp.Write("big.ddf", file(ravok::kIso8211FieldBufferSize + 1)));
    EXPECT_TRUE(over.subfields.empty());
    EXPECT_EQ(over.lastStatus, 0);

    // A value buffer too small for the value and its NUL is refused, not overrun.
    const std::string path = tmp.Write("v.ddf", OneField(fixture, std::string("ABCDEFGH") + kFt));
    // The reader's functions are called directly, with value holding 8 bytes: the identifier 1
    // fits, but NAME's 8 letters need 9 with their NUL and must be refused.
    std::int32_t level, status, length;
    char code, leader, text[4096], tag[8], value[8], label[1], format[1];
    std::string ext;
    std::FILE* stream = nullptr;
    ASSERT_TRUE(ravok::OpenIso8211File(path, 'r', level, code, ext, stream));
    ASSERT_TRUE(ravok::ReadIso8211Ddr(stream, text, status));
    // label and format are one byte each; this check comes before any subfield has been read and
    // must fail.
    EXPECT_FALSE(ravok::CheckIso8211Subfield(stream, "NAME", label, format));  // none read yet
    ASSERT_TRUE(ravok::ReadIso8211Subfield(stream, tag, leader, value, length, status));
    // Checked against a tag other than the field just read, which was 0001.
    EXPECT_FALSE(ravok::CheckIso8211Subfield(stream, "NOPE", label, format));
    // Reading the next subfield, NAME's 8 letters, fails and sets status to 0.
    EXPECT_FALSE(ravok::ReadIso8211Subfield(stream, tag, leader, value, length, status));
    EXPECT_EQ(status, 0);
    ravok::CloseIso8211File(stream);
}

TEST(Iso8211Subfield, BinaryHelpers) {
    std::int32_t order = -1;
    // GetHostByteOrder returns 1 and sets order to 0 on a little-endian host and to 1 on a
    // big-endian one.
    EXPECT_EQ(ravok::GetHostByteOrder(order), 1);
    EXPECT_EQ(order, std::endian::native == std::endian::little ? 0 : 1);
    const unsigned char bytes[] = {0x00, 0x00, 0x01, 0x00};
    std::int32_t value = 0;
    // The last argument is relative to the host: on a little-endian host, 1 reads 00 00 01 00 most
    // significant first, giving 256, and 0 reads it least significant first, giving 65536; on a
    // big-endian host the two swap.
    ASSERT_EQ(ravok::DecodeIso8211Binary(bytes, value, order == 0 ? 1 : 0), 1);
    EXPECT_EQ(value, 256);
    ASSERT_EQ(ravok::DecodeIso8211Binary(bytes, value, order == 0 ? 0 : 1), 1);
    EXPECT_EQ(value, 65536);
    // Three bytes are too few for a 32-bit value, so decoding returns 0.
    EXPECT_EQ(ravok::DecodeIso8211Binary(std::span(bytes, 3), value, 0), 0);
}

}  // namespace
