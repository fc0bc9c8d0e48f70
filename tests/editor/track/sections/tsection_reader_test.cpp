/*
 * Tests the tsection.dat readers: ReadGlobalTrackSections fills GlobalTrackTables from STF text,
 * ReadRouteTrackSections fills RouteTrackSections numbered on from a global count, and the Load
 * functions find and open the files in an installation folder. Each case is written as UTF-8,
 * turned into MSTS Unicode bytes by fixtures::MstsUnicodeText and loaded into an
 * msts::StfTextReader, so tests take the same byte path a file on disk does. Most tests are tables
 * of cases checked in a loop, with the case's name streamed into every failure. The EarlyTableEnd
 * fixture sends the log into a temporary folder so the exact log text of one read can be compared.
 */
#include "editor/track/sections/tsection_reader.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/log/log_file.h"
#include "editor/track/sections/stf_numbers.h"
#include "editor/track/sections/track_section.h"
#include "tools/fixtures/installation/msts_text.h"
#include "tools/fixtures/installation/real_size_tsection.h"

#include "support/temp_folder.h"

namespace tilvane {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// The load result is checked with EXPECT, not ASSERT, so a failed load marks the test failed but
// still returns the reader and lets the caller's own checks report what was read.
msts::StfTextReader Text(const std::string& utf8) {
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(utf8);
    msts::StfTextReader r;
    EXPECT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), r), 1);
    return r;
}

// Returns the tables even when the read does not give 1, for the same reason as Text: later checks
// still run and show what was kept.
GlobalTrackTables ReadGlobal(const std::string& utf8) {
    msts::StfTextReader r = Text(utf8);
    GlobalTrackTables t;
    EXPECT_EQ(ReadGlobalTrackSections(r, t), 1);
    return t;
}

// Gives the encoded bytes as a std::string, the form TempFolder::Write takes, for tests that read
// from disk.
std::string Bytes(const std::string& utf8) {
    const std::vector<std::uint8_t> b = fixtures::MstsUnicodeText(utf8);
    return std::string(b.begin(), b.end());
}

// A global file with the traits real ones have: a header that declares the highest
// number (not the count), sparse records, straights without SectionCurve, records in
// _Skip and comment blocks, non-ASCII comments, an inch mark inside a word, records
// that are all zeros or carry shape fields, and a skew section of length 0.
const char* const kGlobalSections =
    "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\n"
    "Comment ( Gleisst\xC3\xBC"
    "cke f\xC3\xBCr 30\xC2\xB0 \xE2\x80\x99 \xC3\xB8 )\r\n"
    "TrackSections ( 40000\r\n"
    "\tTrackSection ( 1\r\n\t\tSectionSize ( 1.5 10 )\r\n\t)\r\n"
    "\tTrackSection ( 2\r\n\t\tSectionSize ( 1.5 0 )\r\n\t\tSectionCurve ( 300 -5 )\r\n\t)\r\n"
    "\tTrackSection ( 3 SectionCurve ( 500 2.5 ) )\r\n"
    "\tcomment ( 30\" pipe for the 36\" gauge )\r\n"
    "\tTrackSection ( 4 SectionSize ( 1.5 25.5 ) )\r\n"
    "\t_Skip ( TrackSection ( 5 SectionSize ( 1.5 99 ) ) )\r\n"
    "\tcomment ( TrackSection ( 6 SectionSize ( 1.5 99 ) ) )\r\n"
    "\tTrackSection ( 7 SectionSize ( 0 0 ) SectionCurve ( 0 0 ) )\r\n"
    "\tTrackSection ( 8 FileName ( odd.s ) NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 1 ) )\r\n"
    "\tTrackSection ( 9 SectionSize ( 1.5 0 ) SectionSkew ( 30 ) )\r\n"
    "\tTrackSection ( 10 SectionCurve ( 100 10 ) SectionSize ( 1.5 0 ) )\r\n"
    "\tTrackSection ( -3 SectionSize ( 1.5 77 ) )\r\n"
    "\tTrackSection ( 40000 SectionSize ( 1.5 +1.25e1 ) )\r\n"
    "\tTrackSection ( 40001 SectionSize ( 1.5 88 ) )\r\n"
    "\tTrackSection ( 11 SectionSize ( 1.5 junk ) )\r\n"
    ")\r\n";

// The header declares 40000, and trackSectionCount takes that number as it stands even though the
// file holds about a dozen records.
TEST(GlobalTrackSections, ReadsEverySectionRealFilesHold) {
    const GlobalTrackTables t = ReadGlobal(kGlobalSections);
    EXPECT_EQ(t.trackSectionCount, 40000);
    struct Case {
        const char* what;
        int number;
        bool stored;
        double length, radius, angle;
    };
    // The table is indexed by record number up to the declared highest, so any number from 0 to
    // 40000 is found and a gap (5, 6, 20000) reads as zeros. Worked values: section 2 turns -5
    // degrees, -5 * pi / 180 = -0.0872664626; section 40000's "+1.25e1" reads as 12.5; "junk" in
    // section 11 reads as 0; 40001 and -3 fall outside 0..40000 and are not found.
    const Case cases[] = {
        {"straight", 1, true, 10, 0, 0},
        {"curve of -5 degrees", 2, true, 0, 300, -0.0872664626},
        {"curve without size", 3, true, 0, 500, 2.5 * kPi / 180},
        {"after an inch-mark comment", 4, true, 25.5, 0, 0},
        {"inside _Skip", 5, true, 0, 0, 0},  // a gap: nothing stored there
        {"inside a comment", 6, true, 0, 0, 0},
        {"all zeros", 7, true, 0, 0, 0},
        {"shape fields instead of a size", 8, true, 0, 0, 0},
        {"skew of length 0", 9, true, 0, 0, 0},
        {"curve before size", 10, true, 0, 100, 10 * kPi / 180},
        {"not a number", 11, true, 0, 0, 0},
        {"a gap in the numbering", 20000, true, 0, 0, 0},
        {"the declared highest number", 40000, true, 12.5, 0, 0},
        {"beyond the declared number", 40001, false, 0, 0, 0},
        {"negative", -3, false, 0, 0, 0},
    };
    // ASSERT ends the test at the first case whose presence is wrong, before a null record could
    // be read; cases expected absent then skip the value checks.
    for (const Case& c : cases) {
        const TrackSection* s = t.FindSection(c.number);
        ASSERT_EQ(s != nullptr, c.stored) << c.what;
        if (s == nullptr) continue;
        EXPECT_DOUBLE_EQ(s->length, c.length) << c.what;
        EXPECT_DOUBLE_EQ(s->radius, c.radius) << c.what;
        EXPECT_NEAR(s->angle, c.angle, 1e-10) << c.what;
    }
    // A gap reads as a record of length 0, never as another record's values.
    EXPECT_EQ(t.trackSections.size(), 40001u);
}

// Shapes: fields in any order, missing fields, bad counts and short blocks.
const char* const kGlobalShapes =
    "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
    "TrackSections ( 20\r\n"
    "\tTrackSection ( 1 SectionSize ( 1.5 10 ) )\r\n"
    "\tTrackSection ( 2 SectionSize ( 1.5 50 ) )\r\n"
    "\tTrackSection ( 3 SectionCurve ( 500 5 ) )\r\n"
    ")\r\n"
    "TrackShapes ( 40000\r\n"
    "\tTrackShape ( 0 FileName ( A1t10mStrt.s ) NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 1 ) )\r\n"
    "\tTrackShape ( 1\r\n"
    "\t\tFileName ( \"Switch_Right.s\" )\r\n"
    "\t\tMainRoute ( 1 )\r\n"
    "\t\tNumPaths ( 2 )\r\n"
    "\t\tSectionIdx ( 2 0 0 0 0 1 2 )\r\n"
    "\t\tSectionIdx ( 1 -2.5 0.5 4 -3 3 )\r\n"
    "\t)\r\n"
    "\tTrackShape ( 2 NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 2 ) )\r\n"
    "\tTrackShape ( 3 FileName ( after_nameless.s ) NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 2 ) )\r\n"
    "\tcomment ( 30\" pipe )\r\n"
    "\tTrackShape ( 4 FileName ( bad_main.s ) MainRoute ( 2 ) NumPaths ( 2 ) )\r\n"
    "\tTrackShape ( 5 FileName ( road.s ) NumPaths ( 1 ) RoadShape ( ) SectionIdx ( 1 0 0 0 0 2 ) "
    ")\r\n"
    "\tTrackShape ( 6 FileName ( neg.s ) NumPaths ( -4 ) MainRoute ( 0 ) )\r\n"
    "\tTrackShape ( 7 FileName ( huge.s ) NumPaths ( 999999999 ) )\r\n"
    "\tTrackShape ( 8 FileName ( short.s ) NumPaths ( 1 ) SectionIdx ( 5 0 0 0 0 1 2 ) )\r\n"
    "\tTrackShape ( 9 FileName ( fewer.s ) NumPaths ( 3 ) SectionIdx ( 1 0 0 0 0 1 ) )\r\n"
    "\tTrackShape ( 10 FileName ( negk.s ) NumPaths ( 1 ) SectionIdx ( -2 0 0 0 0 1 2 ) )\r\n"
    "\tTrackShape ( 11 FileName ( cut.s ) NumPaths ( 1 ) SectionIdx ( 3 1 2 ) )\r\n"
    "\t_Skip ( TrackShape ( 12 FileName ( skipped.s ) ) )\r\n"
    "\tTrackShape ( 13 FileName ( \"Weiche_\xC3\xBC_30\xC2\xB0.s\" ) )\r\n"
    "\tTrackShape ( 40000 FileName ( last.s ) )\r\n"
    "\tTrackShape ( 40001 FileName ( beyond.s ) )\r\n"
    ")\r\n";

// As with sections, trackShapeCount is the declared 40000, not the number of shape records.
TEST(GlobalTrackSections, ReadsShapesWhateverTheirFieldsLookLike) {
    const GlobalTrackTables t = ReadGlobal(kGlobalShapes);
    EXPECT_EQ(t.trackShapeCount, 40000);
    struct Case {
        const char* what;
        int number;
        const char* fileName;  // null: none read
        int paths;
        int mainRoute;
        int mainRoutePathCount;
        bool road;
        std::vector<std::vector<int>> sections;
    };
    // An unquoted name is lower-cased (shape 0) while a quoted one keeps its case (shape 1).
    // MainRoute counts whether it comes before or after NumPaths, and with NumPaths 2 gives
    // mainRoutePathCount 2; MainRoute ( 2 ) with two paths is out of range and leaves 0.
    // SectionIdx ( 5 0 0 0 0 1 2 ) declares five sections but holds two, so the path gets {1, 2};
    // a negative count or a start point cut short gives an empty path.
    const Case cases[] = {
        {"plain, name lower-cased", 0, "a1t10mstrt.s", 1, 0, 0, false, {{1}}},
        {"main route before numpaths, quoted name",
         1,
         "Switch_Right.s",
         2,
         1,
         2,
         false,
         {{1, 2}, {3}}},
        {"no file name", 2, nullptr, 1, 0, 0, false, {{2}}},
        {"after a shape without a name", 3, "after_nameless.s", 1, 0, 0, false, {{2}}},
        {"main route at numpaths is not used", 4, "bad_main.s", 2, 0, 0, false, {{}, {}}},
        {"road shape", 5, "road.s", 1, 0, 0, true, {{2}}},
        {"negative numpaths", 6, "neg.s", 0, 0, 0, false, {}},
        {"numbers stop at the block's end", 8, "short.s", 1, 0, 0, false, {{1, 2}}},
        {"fewer sectionidx than paths", 9, "fewer.s", 3, 0, 0, false, {{1}, {}, {}}},
        {"negative section count", 10, "negk.s", 1, 0, 0, false, {{}}},
        {"start point cut short", 11, "cut.s", 1, 0, 0, false, {{}}},
        {"inside _Skip", 12, nullptr, 0, 0, 0, false, {}},
        {"non-ASCII name kept as UTF-8", 13, "Weiche_\xC3\xBC_30\xC2\xB0.s", 0, 0, 0, false, {}},
        {"the declared highest number", 40000, "last.s", 0, 0, 0, false, {}},
    };
    // Every case here expects a shape, shape 12 in _Skip included as a gap, so a null result stops
    // the test.
    for (const Case& c : cases) {
        const TrackShape* s = t.FindShape(c.number);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->fileName.has_value(), c.fileName != nullptr) << c.what;
        // The name is compared only when both sides have one; a name that should or should not be
        // there has already failed on the line above, and this guard keeps the dereference from
        // running on an empty optional.
        if (c.fileName != nullptr && s->fileName) {
            EXPECT_EQ(*s->fileName, c.fileName) << c.what;
        }
        EXPECT_EQ(s->pathCount(), c.paths) << c.what;
        EXPECT_EQ(s->mainRoute, c.mainRoute) << c.what;
        EXPECT_EQ(s->mainRoutePathCount, c.mainRoutePathCount) << c.what;
        EXPECT_EQ(s->roadShape, c.road) << c.what;
        // When the path count is wrong the per-path comparison is skipped, because indexing paths
        // by the expected count could run past the vector; the count itself has already failed
        // above.
        if (int(c.sections.size()) != s->pathCount()) continue;
        for (int p = 0; p < s->pathCount(); ++p) {
            const std::vector<std::int32_t>& got = s->paths[std::size_t(p)].sections;
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.sections[std::size_t(p)])
                << c.what << ", path " << p;
        }
    }
    // The second path of the switch starts off the first, turned by -3 degrees.
    const TrackShapePath& branch = t.FindShape(1)->paths[1];
    // From SectionIdx ( 1 -2.5 0.5 4 -3 3 ): one section, start x -2.5, y 0.5, z 4, heading -3
    // degrees, then section 3.
    EXPECT_DOUBLE_EQ(branch.start.x, -2.5);
    EXPECT_DOUBLE_EQ(branch.start.y, 0.5);
    EXPECT_DOUBLE_EQ(branch.start.z, 4);
    EXPECT_NEAR(branch.heading, -3 * kPi / 180, 1e-12);
    // An absurd path count is held to what the block can hold.
    EXPECT_LT(t.FindShape(7)->pathCount(), 40);
    // 40001 lies beyond the declared highest 40000, so no shape is kept for it even though its
    // record is whole.
    EXPECT_EQ(t.FindShape(40001), nullptr);
}

// A file cut off anywhere (a copy that ended early) still reads to its end: every
// loop makes progress, nothing is read past the text, and what was whole is kept.
TEST(GlobalTrackSections, FilesCutAnywhereStillRead) {
    // Both texts joined, the second file's header included, so the cuts fall inside both tables
    // and inside a header that follows a table.
    const std::string whole = std::string(kGlobalSections) + kGlobalShapes;
    // Every fifth byte of the UTF-8 text is a cut point; each prefix must read without failing the
    // EXPECT in ReadGlobal.
    for (std::size_t cut = 0; cut < whole.size(); cut += 5) {
        const GlobalTrackTables t = ReadGlobal(whole.substr(0, cut));
        // Numbers 0 to kMaxTrackTableCount give kMaxTrackTableCount + 1 places, the most a table
        // may hold whatever the cut.
        EXPECT_LE(t.trackSections.size(), std::size_t(kMaxTrackTableCount) + 1) << cut;
        for (const TrackShape& shape : t.trackShapes)
            for (const TrackShapePath& path : shape.paths) EXPECT_LE(path.sectionCount(), 5) << cut;
    }
    // Cut just before shape 4, so shape 3 is the last whole record and must be kept with its name.
    msts::StfTextReader r = Text(whole.substr(0, whole.find("TrackShape ( 4")));
    GlobalTrackTables t;
    ASSERT_EQ(ReadGlobalTrackSections(r, t), 1);
    ASSERT_NE(t.FindShape(3), nullptr);
    EXPECT_EQ(*t.FindShape(3)->fileName, "after_nameless.s");
}

// One header value is used for both tables in each case, so sectionCount serves as the expected
// count of both.
TEST(GlobalTrackSections, RefusesNegativeAndCapsHugeCounts) {
    struct Case {
        const char* header;
        int sectionCount;
        bool sectionStored;
    };
    // "-5", "junk" and "0" give a count of 0 and nothing is stored, not even the record numbered
    // 2; "3" keeps record 2; a header too large for an int is capped at kMaxTrackTableCount.
    const Case cases[] = {
        {"-5", 0, false},
        {"junk", 0, false},
        {"0", 0, false},
        {"3", 3, true},
        {"99999999999", kMaxTrackTableCount, true},
    };
    for (const Case& c : cases) {
        // Record 2 in each table is the probe: it is kept only where the declared count reaches
        // it.
        const std::string text = std::string("TrackSections ( ") + c.header +
                                 " TrackSection ( 2 SectionSize ( 1.5 10 ) ) )\r\n"
                                 "TrackShapes ( " +
                                 c.header + " TrackShape ( 2 NumPaths ( 1 ) ) )";
        const GlobalTrackTables t = ReadGlobal(text);
        EXPECT_EQ(t.trackSectionCount, c.sectionCount) << c.header;
        EXPECT_EQ(t.trackShapeCount, c.sectionCount) << c.header;
        EXPECT_EQ(t.FindSection(2) != nullptr, c.sectionStored) << c.header;
        EXPECT_EQ(t.FindShape(2) != nullptr, c.sectionStored) << c.header;
        // Nothing is held for places the file never filled.
        EXPECT_LE(t.trackSections.size(), 3u) << c.header;
    }
}

// The reader must not follow the C library's numeric locale, in which "25.5" would stop at the
// point under a comma-decimal locale.
TEST(GlobalTrackSections, NumbersReadTheSameInACommaDecimalLocale) {
    // A null locale argument only asks for the current setting; the string is copied because the
    // returned pointer may be overwritten by the next setlocale call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Two spellings of the German locale name are tried, since systems name it either way; with
    // neither installed the test is skipped, not failed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    // The file is read while the comma-decimal locale is in force.
    const GlobalTrackTables t = ReadGlobal(kGlobalSections);
    // The locale really takes a comma for the decimal point. (Not asked of atof: the
    // sanitizers' stand-in for it reads "0.5" whatever the locale.)
    const char decimalPoint = *std::localeconv()->decimal_point;
    // The locale is set back as soon as nothing more needs it, so the checks below and the tests
    // after run in the saved locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(decimalPoint, ',');
    EXPECT_DOUBLE_EQ(t.FindSection(4)->length, 25.5);
    EXPECT_NEAR(t.FindSection(3)->angle, 2.5 * kPi / 180, 1e-12);
}

// Expected values follow atoi and atof: parsing stops at the first character that does not fit
// ("12.7" gives 12, "3abc" gives 3, "2.5x" gives 2.5), and text with no number gives 0.
TEST(StfNumbers, ParseLikeAtoiAndAtofInTheCLocale) {
    struct IntCase {
        const char* token;
        int value;
    };
    // Out-of-range integers saturate at the int limits, 2147483647 and -2147483648, instead of
    // wrapping.
    const IntCase ints[] = {{"12", 12},
                            {"-7", -7},
                            {"+4", 4},
                            {"12.7", 12},
                            {"junk", 0},
                            {"", 0},
                            {"-", 0},
                            {"99999999999", 2147483647},
                            {"-99999999999", -2147483647 - 1},
                            {"3abc", 3}};
    for (const IntCase& c : ints) EXPECT_EQ(ParseStfInt(c.token), c.value) << c.token;
    struct RealCase {
        const char* token;
        double value;
    };
    // "inf", "nan" and "1e999" all give 0, so a non-finite value never reaches a length, radius or
    // angle.
    const RealCase reals[] = {{"1.5", 1.5},  {"-5", -5},    {"+2.5", 2.5}, {".5", 0.5},
                              {"1e3", 1000}, {"2.5x", 2.5}, {"junk", 0},   {"", 0},
                              {"inf", 0},    {"nan", 0},    {"1e999", 0}};
    for (const RealCase& c : reals) EXPECT_DOUBLE_EQ(ParseStfReal(c.token), c.value) << c.token;
}

// Section 3 is a 90 degree curve of radius 100 and section 4 the same turned the other way; shapes
// 0 to 5 exercise one path, a switch whose main route is curved or straight, an unknown section
// number, no MainRoute field, and an empty path.
TEST(TrackShapePath, EndsAndMainRouteLengths) {
    const GlobalTrackTables t = ReadGlobal(
        "TrackSections ( 10\r\n"
        "TrackSection ( 1 SectionSize ( 1.5 10 ) )\r\n"
        "TrackSection ( 2 SectionSize ( 1.5 50 ) )\r\n"
        "TrackSection ( 3 SectionCurve ( 100 90 ) )\r\n"
        "TrackSection ( 4 SectionCurve ( 100 -90 ) ) )\r\n"
        "TrackShapes ( 10\r\n"
        "TrackShape ( 0 NumPaths ( 1 ) MainRoute ( 0 ) SectionIdx ( 1 0 0 0 0 1 ) )\r\n"
        "TrackShape ( 1 NumPaths ( 2 ) MainRoute ( 1 ) SectionIdx ( 2 0 0 0 0 1 2 )"
        " SectionIdx ( 1 0 0 0 0 3 ) )\r\n"
        "TrackShape ( 2 NumPaths ( 2 ) MainRoute ( 0 ) SectionIdx ( 2 0 0 0 0 1 2 )"
        " SectionIdx ( 1 0 0 0 0 3 ) )\r\n"
        "TrackShape ( 3 NumPaths ( 1 ) MainRoute ( 0 ) SectionIdx ( 2 0 0 0 0 1 777 ) )\r\n"
        "TrackShape ( 4 NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 1 ) )\r\n"
        "TrackShape ( 5 NumPaths ( 1 ) MainRoute ( 0 ) SectionIdx ( 0 0 0 0 0 ) ) )");
    // Each case follows one path from its start and compares where and at what heading it ends.
    struct EndCase {
        const char* what;
        int shape, path;
        Vec3 end;
        double heading;
    };
    // Heading 0 runs towards -z (south); a positive angle turns right, to the west.
    const EndCase ends[] = {
        {"10 m straight", 0, 0, {0, 0, -10}, 0},
        {"10 m and 50 m", 1, 0, {0, 0, -60}, 0},
        {"quarter circle to the right", 1, 1, {-100, 0, -100}, kPi / 2},
        {"unknown section adds nothing", 3, 0, {0, 0, -10}, 0},
        {"empty path", 5, 0, {0, 0, 0}, 0},
    };
    for (const EndCase& c : ends) {
        Vec3 end;
        // Starting the heading at 99 shows GetEnd sets it from the path rather than adding to what
        // the caller passed.
        double heading = 99;
        t.FindShape(c.shape)->paths[std::size_t(c.path)].GetEnd(t, end, heading);
        EXPECT_NEAR(end.x, c.end.x, 1e-9) << c.what;
        EXPECT_NEAR(end.y, c.end.y, 1e-9) << c.what;
        EXPECT_NEAR(end.z, c.end.z, 1e-9) << c.what;
        EXPECT_NEAR(heading, c.heading, 1e-12) << c.what;
    }
    // A left quarter circle (towards the east) followed by a right one: heading 0
    // again, 200 m east and 200 m south.
    TrackShapePath s;
    // Built by hand with a default start, to chain a left and a right curve through the same
    // global table: the first ends 100 m east and 100 m south facing east, the second adds another
    // 100 m each way and turns back to heading 0.
    s.sections = {4, 3};
    Vec3 end;
    double heading = 0;
    s.GetEnd(t, end, heading);
    EXPECT_NEAR(end.x, 200, 1e-9);
    EXPECT_NEAR(end.z, -200, 1e-9);
    EXPECT_NEAR(heading, 0, 1e-12);

    struct LengthCase {
        const char* what;
        int shape;
        double length;
    };
    // Lengths are the sum of the main route's section lengths: shape 2's straight route is 10 + 50
    // = 60, while the curved route of shape 1 gives 0. Section 777 is unknown, and shape 3's whole
    // length becomes 0 where GetEnd still reaches 10 m. Shape 4 has the same path as shape 0 but
    // no MainRoute field, and gives 0 where shape 0 gives 10.
    const LengthCase lengths[] = {
        {"straight main route", 0, 10},
        {"curved main route of a switch", 1, 0},
        {"straight main route of a switch", 2, 60},
        {"main route through an unknown section", 3, 0},
        {"no main route", 4, 0},
        {"empty main route", 5, 0},
    };
    for (const LengthCase& c : lengths)
        EXPECT_DOUBLE_EQ(t.FindShape(c.shape)->MainRouteLength(t), c.length) << c.what;
}

// Route records put the number after SectionCurve: flag 0 is followed by a length, flag 1 by an
// angle in radians and then a radius, so "-0.05 500" is angle -0.05 and radius 500.
TEST(RouteTrackSections, ExtendTheGlobalNumbering) {
    msts::StfTextReader r = Text(
        "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
        "TrackSections ( 4\r\n"
        "\tTrackSection ( SectionCurve ( 0 ) 40000 12.5 )\r\n"
        "\tTrackSection ( SectionCurve ( 1 ) 40001 -0.05 500 )\r\n"
        "\tTrackSection ( 40002 )\r\n"
        "\tTrackSection ( SectionCurve ( 0 ) 40003 7 )\r\n"
        "\tTrackSection ( SectionCurve ( 0 ) 40009 8 )\r\n"
        "\tTrackSection ( SectionCurve ( 0 ) 39000 9 )\r\n"
        ")\r\n");
    GlobalTrackTables global =
        ReadGlobal("TrackSections ( 39999 TrackSection ( 39999 SectionSize ( 1.5 3 ) ) )");
    RouteTrackSections route;
    // The global count is passed as the first route number, but the file's first record number
    // decides, as the "first number decides" case below shows.
    ASSERT_EQ(ReadRouteTrackSections(r, global.trackSectionCount, route), 1);
    EXPECT_EQ(route.firstRouteSectionId, 40000);
    EXPECT_EQ(route.routeSectionCount, 4);
    struct Case {
        const char* what;
        int number;
        bool found;
        double length, radius, angle;
    };
    // The header declares 4, so route numbers 40000 to 40003 are found and 40009 is not. Section
    // 39000 is below the first route number, so the lookup answers from the global table, where
    // 39000 is an empty place up to its declared 39999.
    const Case cases[] = {
        {"first route section", 40000, true, 12.5, 0, 0},
        {"route record 1, radians as stored", 40001, true, 0, 500, -0.05},
        {"a section without its curve flag keeps zeros", 40002, true, 0, 0, 0},
        {"after it, still read", 40003, true, 7, 0, 0},
        {"beyond the declared count", 40009, false, 0, 0, 0},
        {"a global record", 39999, true, 3, 0, 0},
        // Below the first route number the global table answers (a gap there), never
        // the route record that a file numbered there.
        {"below the first route number", 39000, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TrackSection* s = LookUpTrackSection(global, &route, c.number);
        ASSERT_EQ(s != nullptr, c.found) << c.what;
        if (s == nullptr) continue;
        EXPECT_DOUBLE_EQ(s->length, c.length) << c.what;
        EXPECT_DOUBLE_EQ(s->radius, c.radius) << c.what;
        EXPECT_DOUBLE_EQ(s->angle, c.angle) << c.what;
    }
    // A route number is looked up at index number minus firstRouteSectionId: 40001 - 40000 = 1.
    EXPECT_EQ(&route.routeSections[1], route.FindSection(40001));
}

TEST(RouteTrackSections, BadCountsAndMissingBlocks) {
    struct Case {
        const char* what;
        const char* text;
        int count;
        int first;
        std::size_t stored;
    };
    // A negative count keeps nothing even though a record follows; 5000000000 overflows an int and
    // is capped at kMaxTrackTableCount, keeping the one record given.
    const Case cases[] = {
        {"negative count", "TrackSections ( -2 TrackSection ( SectionCurve ( 0 ) 40000 5 ) )", 0,
         40000, 0},
        {"huge count", "TrackSections ( 5000000000 TrackSection ( SectionCurve ( 0 ) 40000 5 ) )",
         kMaxTrackTableCount, 40000, 1},
        {"no sections block", "Other ( 1 )", 0, 123, 0},
        {"first number decides", "TrackSections ( 2 TrackSection ( SectionCurve ( 0 ) 50 5 ) )", 2,
         50, 1},
    };
    for (const Case& c : cases) {
        msts::StfTextReader r = Text(c.text);
        RouteTrackSections route;
        // Seven stale places stand in the vector before each read; the stored sizes expected show
        // the read replaces them.
        route.routeSections.resize(7);  // left over from another route
        ASSERT_EQ(ReadRouteTrackSections(r, 123, route), 1) << c.what;
        // Without a TrackSections block the first route number stays the 123 passed in.
        if (std::string(c.what) != "no sections block") {
            EXPECT_EQ(route.firstRouteSectionId, c.first) << c.what;
        } else {
            EXPECT_EQ(route.firstRouteSectionId, 123) << c.what;
        }
        EXPECT_EQ(route.routeSectionCount, c.count) << c.what;
        EXPECT_EQ(route.routeSections.size(), c.stored) << c.what;
    }
}

// Builds the unclosed nested files below by repeating one record opening.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Hostile files of a few KB. Records that never close are read in one pass: the reader
// stops at the first one instead of searching on from inside it, one level deeper at
// each step (which took seconds at 10,000 levels and minutes at 100,000), so the block
// stack stays as shallow as the file's real structure. A record number near a million
// costs no more than the records the file holds.
TEST(TrackSectionFiles, HostileFilesCostWhatTheyHold) {
    // mostRecords is the most places either table may hold: a section or shape numbered 1 needs
    // places 0 and 1, hence 2, and the near-a-million file is expected to leave both global tables
    // empty.
    struct Case {
        const char* what;
        std::string text;
        bool global;
        std::size_t mostRecords;  // places either table may hold
    };
    const Case cases[] = {
        {"sections nested 3,000 deep, never closed",
         "TrackSections ( 5 " + Repeat("TrackSection ( 1 SectionSize ( 1.5 10 ) ", 3000), true, 2},
        {"sections without fields, never closed",
         "TrackSections ( 5 " + Repeat("TrackSection ( 1 ", 3000), true, 2},
        {"shapes nested 3,000 deep, never closed",
         "TrackShapes ( 5 " + Repeat("TrackShape ( 1 NumPaths ( 2 ) ", 3000), true, 2},
        {"paths nested 3,000 deep, never closed",
         "TrackShapes ( 5 TrackShape ( 1 NumPaths ( 3000 ) " +
             Repeat("SectionIdx ( 1 0 0 0 0 1 ", 3000),
         true, 2},
        {"route sections nested 3,000 deep, never closed",
         "TrackSections ( 5000 " + Repeat("TrackSection ( SectionCurve ( 0 ) 40000 5 ", 3000),
         false, 1},
        {"record numbers near a million",
         "TrackSections ( 1000000 TrackSection ( 999999 SectionSize ( 1.5 10 ) ) )\r\n"
         "TrackShapes ( 1000000 TrackShape ( 999999 FileName ( far.s ) ) )",
         true, 0},
        {"route records near a million apart",
         "TrackSections ( 1000000 TrackSection ( SectionCurve ( 0 ) 0 5 ) "
         "TrackSection ( SectionCurve ( 0 ) 999999 5 ) )",
         false, 1},
    };
    // Global and route files go through their own readers; a route read is passed 0 as the global
    // count.
    for (const Case& c : cases) {
        msts::StfTextReader r = Text(c.text);
        if (c.global) {
            GlobalTrackTables t;
            ASSERT_EQ(ReadGlobalTrackSections(r, t), 1) << c.what;
            EXPECT_LE(t.trackSections.size(), c.mostRecords) << c.what;
            EXPECT_LE(t.trackShapes.size(), c.mostRecords) << c.what;
            // The path case declares NumPaths ( 3000 ), so no shape may end with more paths than
            // that.
            for (const TrackShape& shape : t.trackShapes)
                EXPECT_LE(shape.pathCount(), 3000) << c.what;
        } else {
            RouteTrackSections route;
            ASSERT_EQ(ReadRouteTrackSections(r, 0, route), 1) << c.what;
            EXPECT_LE(route.routeSections.size(), c.mostRecords) << c.what;
        }
        // After the read, the reader's block stack may hold at most four levels, however deep the
        // unclosed records went.
        EXPECT_LE(r.blockStack.size(), 4u) << c.what << ": read one level at a time";
    }
    // A real file's numbering, sparse up to its declared 40,000, is kept whole.
    const GlobalTrackTables real = ReadGlobal(
        "TrackSections ( 40000 TrackSection ( 1 SectionSize ( 1.5 10 ) ) "
        "TrackSection ( 39999 SectionSize ( 1.5 20 ) ) )");
    // Section 39999 in a file declaring 40000 must be found, so the cap on declared counts is not
    // below that.
    ASSERT_NE(real.FindSection(39999), nullptr);
    EXPECT_DOUBLE_EQ(real.FindSection(39999)->length, 20);
}

// The start-up's reader refuses a file far larger than any real tsection.dat before
// reading it, and says why, naming the file.
TEST(TrackSectionFiles, AFileFarLargerThanAnyRealOneIsRefusedByName) {
    // A file just over 64 MB is refused by size, with the reason and the file's path given in
    // problem.
    test_support::TempFolder msts("tsection_large");
    fs::create_directories(msts / "global");
    const fs::path file = msts / "global" / "tsection.dat";
    msts.Write("global/tsection.dat", Bytes(kGlobalSections));
    // Resizing pads the real text with zero bytes to 64 MiB plus 2 bytes, past the limit, without
    // writing that much data.
    fs::resize_file(file, (std::uintmax_t(64) << 20) + 2);
    GlobalTrackTables t;
    std::string problem;
    EXPECT_EQ(LoadGlobalTrackSections(msts.path(), t, &problem), 0);
    EXPECT_EQ(problem, file.string() +
                           " is larger than 64 MB, more than any MSTS text file holds, and was "
                           "not read.");
    // A refused file leaves the tables empty.
    EXPECT_TRUE(t.trackSections.empty());
}

// Folder and file names are matched whatever their case, for both the global file and a route's
// own.
TEST(TrackSectionFiles, FoundWithoutRegardToCase) {
    test_support::TempFolder msts("tsection");
    fs::create_directories(msts / "GLOBAL");
    fs::create_directories(msts / "Routes" / "Demo");
    msts.Write("GLOBAL/TSECTION.DAT", Bytes(kGlobalShapes));
    msts.Write("Routes/Demo/TSection.Dat",
               Bytes("TrackSections ( 1 TrackSection ( SectionCurve ( 0 ) 20 5 ) )"));

    GlobalTrackTables global;
    ASSERT_EQ(LoadGlobalTrackSections(msts.path(), global), 1);
    EXPECT_EQ(global.trackSectionCount, 20);
    ASSERT_NE(global.FindShape(3), nullptr);
    EXPECT_EQ(*global.FindShape(3)->fileName, "after_nameless.s");

    RouteTrackSections route;
    // The route file's first record is numbered 20, the same as the global count passed in.
    ASSERT_EQ(LoadRouteTrackSections(msts / "Routes/Demo", global.trackSectionCount, route), 1);
    EXPECT_EQ(route.firstRouteSectionId, 20);
    // Number 20 is at or above the first route number, so it is answered by the route record with
    // length 5.
    EXPECT_DOUBLE_EQ(LookUpTrackSection(global, &route, 20)->length, 5);

    // A route without its own file has no sections; numbers from the global count on
    // have no record. Loading goes on.
    fs::create_directories(msts / "Routes" / "Bare");
    // Stale places again, to show a route with no file of its own is left with none.
    route.routeSections.resize(3);
    ASSERT_EQ(LoadRouteTrackSections(msts / "Routes/Bare", global.trackSectionCount, route), 1);
    EXPECT_EQ(route.routeSectionCount, 0);
    EXPECT_EQ(route.firstRouteSectionId, 20);
    // With no route records, 20 and above find nothing even though the global table declared 20.
    EXPECT_EQ(LookUpTrackSection(global, &route, 20), nullptr);
    // Numbers below the route's first number still come from the global table.
    EXPECT_NE(LookUpTrackSection(global, &route, 3), nullptr);

    // A missing global file leaves the tables as they were.
    GlobalTrackTables kept = global;
    EXPECT_EQ(LoadGlobalTrackSections(msts / "nowhere", kept), 0);
    EXPECT_EQ(kept.trackShapeCount, global.trackShapeCount);
    EXPECT_EQ(kept.trackShapes.size(), global.trackShapes.size());
    // A file without the byte-order mark is not MSTS text.
    msts.Write("GLOBAL/TSECTION.DAT", "TrackSections ( 1 )");
    // A file without the byte-order mark is refused and the copied tables stay as they were.
    EXPECT_EQ(LoadGlobalTrackSections(msts.path(), kept), 0);
    EXPECT_EQ(kept.trackShapes.size(), global.trackShapes.size());
}

// A hand-edited file with one ")" too many inside a record: the table ends there, as the
// file says, and the start-up's log says where and how many records were read; a file
// without one logs nothing.
class EarlyTableEnd : public ::testing::Test {
protected:
    // The log is redirected to the temporary folder and created there; the previous path is saved
    // so TearDown can put it back.
    void SetUp() override {
        saved_ = LogFilePath();
        SetLogFilePath(folder_ / "tilvane.log");
        CreateLogFile();
        fs::create_directories(folder_ / "global");
    }
    // Restores the log path so later tests write where they did before.
    void TearDown() override { SetLogFilePath(saved_); }
    // The log after reading `utf8` as the global file, without its first line.
    std::string LogAfterReading(const std::string& utf8, GlobalTrackTables& t) {
        // The log is created again before each read, so the text returned holds only the lines of
        // this read.
        CreateLogFile();
        folder_.Write("global/tsection.dat", Bytes(utf8));
        EXPECT_EQ(LoadGlobalTrackSections(folder_.path(), t), 1);
        std::ifstream in(folder_ / "tilvane.log", std::ios::binary);
        const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(log.substr(0, 12), "Tilvane log\n");
        // The min keeps substr from throwing out_of_range when the log is shorter than its 12-byte
        // first line.
        return log.substr(std::min<std::size_t>(12, log.size()));
    }
    // The exact path string the log is expected to name.
    std::string File() const { return (folder_ / "global" / "tsection.dat").string(); }

    // Created with the fixture, before SetUp runs, so SetUp can already use its path.
    test_support::TempFolder folder_{"tsection_early_end"};
    fs::path saved_;
};

TEST_F(EarlyTableEnd, IsLoggedWithWhereAndHowManyRecords) {
    // Section 2's line has an extra ")", which closes the table; section 3 then stands outside it.
    const std::string sections =
        "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
        "TrackSections ( 4\r\n"
        "\tTrackSection ( 1 SectionSize ( 1.5 10 ) )\r\n"
        "\tTrackSection ( 2 SectionSize ( 1.5 20 ) ) )\r\n"
        "\tcomment ( sections of a set ( with brackets ) )\r\n"
        "\tTrackSection ( 3 SectionSize ( 1.5 30 ) )\r\n"
        ")\r\n";
    const std::string shapes =
        "TrackShapes ( 5\r\n"
        "\tTrackShape ( 0 FileName ( a.s ) NumPaths ( 1 ) SectionIdx ( 1 0 0 0 0 1 ) )\r\n"
        "\tTrackShape ( 1 FileName ( b.s ) )\r\n"
        "\tTrackShape ( 2\r\n"
        "\t\tFileName ( c.s ) )\r\n"
        "\t\tNumPaths ( 1 )\r\n"
        "\t)\r\n"
        "\tTrackShape ( 3 FileName ( d.s ) )\r\n"
        "\tTrackShape ( 4 FileName ( e.s ) )\r\n"
        ")\r\n";
    // A short, correct sections table placed before the shapes, so the early end comes from the
    // shapes table alone.
    const std::string sound =
        "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
        "TrackSections ( 2 TrackSection ( 1 SectionSize ( 1.5 10 ) ) )\r\n";
    {
        // One too many in shape 2: shapes 0 to 2 are read, 3 and 4 are lost.
        GlobalTrackTables t;
        EXPECT_EQ(LogAfterReading(sound + shapes, t),
                  File() +
                      ": TrackShapes ends early at line 9, after shape 2 (a \")\" too many?): 5 "
                      "declared, 3 read\n");
        ASSERT_NE(t.FindShape(2), nullptr);
        EXPECT_EQ(*t.FindShape(2)->fileName, "c.s");
        EXPECT_EQ(t.FindShape(2)->pathCount(), 0);  // its NumPaths stands outside it now
        EXPECT_EQ(t.FindShape(3), nullptr);
        EXPECT_EQ(t.FindShape(4), nullptr);
    }
    {
        // One too many in section 2: the comment block after it is looked past. The shapes
        // stand behind the table's own ")", now one too many at the top: not found.
        GlobalTrackTables t;
        EXPECT_EQ(LogAfterReading(sections + shapes, t),
                  File() +
                      ": TrackSections ends early at line 4, after section 2 (a \")\" too "
                      "many?): 4 declared, 2 read\n");
        EXPECT_NE(t.FindSection(2), nullptr);
        EXPECT_EQ(t.FindSection(3), nullptr);
    }
    // Files without one log nothing, comments and skipped blocks behind a table included.
    for (const char* text : {kGlobalSections, kGlobalShapes}) {
        GlobalTrackTables t;
        EXPECT_EQ(LogAfterReading(text, t), "") << text;
    }
    GlobalTrackTables t;
    // A comment block after the table, holding a TrackShape of its own, must log nothing either.
    EXPECT_EQ(LogAfterReading(sound + "TrackShapes ( 2 TrackShape ( 0 ) )\r\n"
                                      "comment ( TrackShape ( 1 ) )\r\n",
                              t),
              "");
}

// The size of a real installation's file, hand-edited: one ")" too many in shape 251
// keeps 252 of its 15,000 shapes, and the log says so; unedited, it logs nothing.
TEST_F(EarlyTableEnd, InAFileOfRealSize) {
    // The real-size fixture is read once whole, to show it logs nothing and holds shape 14999, and
    // as the reference for the edited read.
    const std::string text = fixtures::RealSizeGlobalTsectionText();
    GlobalTrackTables whole;
    EXPECT_EQ(LogAfterReading(text, whole), "");
    EXPECT_NE(whole.FindShape(14999), nullptr);

    const std::string::size_type shape = text.find("\tTrackShape ( 251\r\n");
    ASSERT_NE(shape, std::string::npos);
    // The first " )\r\n" after the shape's opening line ends its first field; +2 is the position
    // just past that ")", where a second ")" is inserted.
    const std::string::size_type nameEnd = text.find(" )\r\n", shape) + 2;
    std::string edited = text;
    edited.insert(nameEnd, " )");
    // The table ends at the ")" that was to close the shape.
    const std::string::size_type close = edited.find("\t)\r\n", nameEnd);
    // Line numbers count from 1, so the line is one more than the newlines before that position.
    const long line = 1 + std::count(edited.begin(), edited.begin() + long(close), '\n');
    GlobalTrackTables t;
    EXPECT_EQ(LogAfterReading(edited, t),
              File() + ": TrackShapes ends early at line " + std::to_string(line) +
                  ", after shape 251 (a \")\" too many?): 40000 declared, 252 read\n");
    EXPECT_NE(t.FindShape(251), nullptr);
    EXPECT_EQ(t.FindShape(252), nullptr);
    // What was read is what the whole file gives for those shapes.
    for (int s = 0; s < 251; ++s) {
        ASSERT_NE(t.FindShape(s), nullptr);
        EXPECT_EQ(*t.FindShape(s)->fileName, *whole.FindShape(s)->fileName);
        EXPECT_EQ(t.FindShape(s)->pathCount(), whole.FindShape(s)->pathCount());
    }
}

}  // namespace
}  // namespace tilvane
