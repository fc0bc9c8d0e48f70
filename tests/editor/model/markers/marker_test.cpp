/*
 * Tests the marker file parser and the marker list built on it. ParseMarkerText turns UTF-16 text
 * into records of longitude, latitude and name, and stops at the first record it cannot complete.
 * CMarkerList::Load reads a file into markers projected to world x and z; it shortens long names
 * and drops markers that do not project. CMarkerList::Draw paints the markers that fall inside a
 * visible rectangle, using the colours in MapDrawSettings. The drawing tests compare pixels in a
 * small buffer whose view maps world units one to one onto pixels.
 */
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "editor/model/markers/marker_file_reader.h"
#include "editor/model/markers/marker_list.h"
#include "msts/tile_coord.h"
#include "tests/editor/model/terrain/terrain_test_support.h"
#include "tools/fixtures/installation/msts_text.h"

namespace tilvane {
namespace {

using namespace terrain_test;

// The signature line, led by a byte order mark, that every parse case puts before its body.
constexpr char16_t kHead[] = u"\uFEFFSIMISA@@@@@@@@@@JINX0I0t______\n";

struct ParseCase {
    const char* what;
    std::u16string body;  // after the signature line
    std::vector<std::u16string> names;
};

TEST(MarkerFile, ReadsRecordsUntilOneIsIncomplete) {
    const std::u16string longName(1000, u'x');
    // Each case lists only the names found. A record counts only when its two numbers and its name
    // could all be read, the word before "(" is not checked, and a name runs to the next blank,
    // quotes included.
    const ParseCase cases[] = {
        {"two records, closing parenthesis and line break after the last",
         u"Marker ( 8.5 46.6 Andermatt 2 )\r\nMarker ( 8.6 46.7 Pass 2 )\r\n",
         {u"Andermatt", u"Pass"}},
        {"quotes stay in the name", u"Marker ( 1 2 \"Lake Side\" 2 )\r\n", {u"\"Lake"}},
        {"several parentheses and any keyword", u"junk (( 1 2 a b c\r\nx(3 4 d e f", {u"a", u"d"}},
        {"a token of any length",
         u"Marker ( 1 2 " + longName + u" " + longName + u" " + longName + u" Marker ( 3 4 b 2 )",
         {longName, u"b"}},
        {"numbers end where they stop being numbers", u"Marker ( -1.5e1 +2.25) n 2 )", {u")"}},
        {"a bad number ends the file",
         u"Marker ( 1 2 a 2 )\r\nMarker ( x 2 b 2 )\r\nMarker ( 1 2 c 2 )",
         {u"a"}},
        {"a record cut short ends the file", u"Marker ( 1 2 a 2 )\r\nMarker ( 1 2 b", {u"a"}},
        {"no records", u"", {}},
    };
    for (const ParseCase& c : cases) {
        // Every case gets the same signature line in front of its body.
        const auto records = ParseMarkerText(kHead + c.body);
        std::vector<std::u16string> names;
        for (const auto& r : records) names.push_back(r.name);
        EXPECT_EQ(names, c.names) << c.what;
    }
    // Traces one record. -1.5e1 reads as −15, and +2.25 stops at the ")" right after it; that ")"
    // then becomes the name, and "n" is left over.
    const auto r = ParseMarkerText(std::u16string(kHead) + u"Marker ( -1.5e1 +2.25) n 2 )");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].longitude, -15);
    EXPECT_EQ(r[0].latitude, 2.25);
    // Without anything before the first record the whole first token is skipped.
    EXPECT_TRUE(ParseMarkerText(u"Marker(1 2 a b c").empty());
}

TEST(MarkerFile, ArbitraryTextNeverReadsPastItsEnd) {
    // Texts made of the characters the scanner reacts to, cut at every length: every
    // record found is complete and the scan stays inside the text (the sanitizers watch).
    const std::u16string alphabet = u"(( )\n\r\t-+.e5E0x\"";
    // A fixed seed builds the same texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        const int length = int(random() % 60);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        // Every prefix is parsed, the empty one included, so every place where a record can be cut
        // short gets tried.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::u16string piece = text.substr(0, cut);
            for (const MarkerFileRecord& r : ParseMarkerText(piece)) {
                EXPECT_FALSE(r.name.empty());
                // A name longer than the prefix it came from could only have been read from beyond
                // that prefix.
                EXPECT_LE(r.name.size(), piece.size());
            }
        }
    }
}

TEST(MarkerList, LoadsNamesAndGoodePositions) {
    TempFolder temp;
    const fs::path file = temp.path() / "route.mkr";
    // The second name has 25 characters, and the loaded marker keeps only the first 19.
    WriteBytes(file, fixtures::MstsUnicodeText(fixtures::MarkerFileText({
                         {"Golden_Gate", -122.4, 37.8},
                         {"ABCDEFGHIJKLMNOPQRSTUVWXY", 8.5, 46.6},  // 25 characters
                         {"\xC3\xA4rger", 10, 50},
                     })));
    CMarkerList list;
    ASSERT_EQ(list.Load(file), 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.markers[0].name, "Golden_Gate");
    EXPECT_EQ(list.markers[1].name, "ABCDEFGHIJKLMNOPQRS");
    // A two-byte UTF-8 character comes back unchanged after passing through the UTF-16 file.
    EXPECT_EQ(list.markers[2].name, "\xC3\xA4rger");
    double tx = 0, tz = 0;
    // Degrees are turned into radians (times π/180) for LatLongToTileCoord, and the marker's x and
    // z are the tile coordinates times 2048.
    ASSERT_EQ(msts::LatLongToTileCoord(-122.4 * 0.0174532925199, 37.8 * 0.0174532925199, tx, tz),
              1);
    EXPECT_DOUBLE_EQ(list.markers[0].x, tx * 2048);
    EXPECT_DOUBLE_EQ(list.markers[0].z, tz * 2048);
    EXPECT_EQ(list.markers[0].longitude, -122.4);
    EXPECT_EQ(list.markers[0].latitude, 37.8);

    // A failed load answers 0 and leaves no markers, even though the list held three before.
    EXPECT_EQ(list.Load(temp.path() / "missing.mkr"), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(MarkerList, SkipsMarkersThatDoNotProjectAndGoesOn) {
    TempFolder temp;
    const fs::path file = temp.path() / "route.mkr";
    // Latitude 95 lies beyond the pole and 1e999 overflows to infinity, so neither of those
    // markers projects. The reader still goes on and keeps the third marker.
    WriteBytes(file, fixtures::MstsUnicodeText("SIMISA@@@@@@@@@@JINX0I0t______\n"
                                               "Marker ( 1 95 north_of_the_pole 2 )\r\n"
                                               "Marker ( 1e999 5 infinite 2 )\r\n"
                                               "Marker ( 8.5 46.6 kept 2 )\r\n"));
    CMarkerList list;
    ASSERT_EQ(list.Load(file), 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.markers[0].name, "kept");
}

TEST(MarkerList, NameCutNeverSplitsACharacter) {
    MapMarker m;
    std::u16string name(18, u'a');
    name += u"\U0001F600zz";  // a pair at units 18 and 19
    ASSERT_TRUE(MakeMapMarker(8.5, 46.6, name, m));
    // The surrogate pair sits at units 18 and 19, so a cut at 19 units would split it. The name
    // therefore stops at 18, and the pair and everything after it are dropped.
    EXPECT_EQ(m.name, std::string(18, 'a'));
}

// A 64 × 64 view whose world origin is at pixel (0, 64): world (x, z) → pixel (x, 64 − z).
ViewTransform UnitView() {
    ViewTransform v;
    v.metresPerPixel = 1;
    // With the origin left at zero, a world z of 44 lands on pixel row 64 − 44 = 20.
    v.windowHeight = 64;
    return v;
}

// Gives each marker colour a distinct value so that edge, centre, text and shadow pixels can be
// told apart, and turns names on or off.
MapDrawSettings MarkerSettings(bool names) {
    MapDrawSettings s;
    s.show[kLayerMarkers] = true;
    s.show[kLayerMarkerNames] = names;
    s.colors[kColorMarkerEdges] = plat::Rgb(0, 0, 0);
    s.colors[kColorMarkerCenters] = plat::Rgb(0, 0, 255);
    s.colors[kColorMarkerText] = plat::Rgb(255, 255, 255);
    s.colors[kColorMarkerTextShadows] = plat::Rgb(255, 0, 0);
    return s;
}

// Counts pixels of colour c over a half-open rectangle: rows from top to bottom − 1 and columns
// from left to right − 1.
int CountColour(const plat::PixelBuffer& b, plat::Colour c, plat::Rect area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += b.GetPixel(x, y) == c;
    return n;
}

TEST(MarkerList, DrawsMarkersInsideTheVisibleRectangleOnly) {
    CMarkerList list;
    list.markers.push_back({0, 0, 20, 44, "Inside"});   // pixel (20, 20)
    list.markers.push_back({0, 0, 50, 14, "Outside"});  // pixel (50, 50)
    DRect visible;
    DRect::Set(visible, 0, 0, 40, 44);  // the first marker sits on its top edge

    struct Case {
        bool names;
        bool textExpected;
    } cases[] = {{true, true}, {false, false}};
    // The markers are drawn once with names and once without, and the text and shadow colours must
    // appear in the area right of and above the point only when names are on.
    for (const Case& c : cases) {
        plat::PixelBuffer buffer(64, 64);
        buffer.Fill(plat::Rgb(0, 128, 0));
        plat::Canvas dc(buffer);
        // Pen and brush are captured before drawing so the test can check that Draw leaves the
        // canvas as it found it.
        const plat::Pen pen = dc.GetPen();
        const plat::Brush brush = dc.GetBrush();
        list.Draw(visible, dc, UnitView(), MarkerSettings(c.names));
        // The circle: edges in the edge colour, centre in the centre colour.
        EXPECT_EQ(buffer.GetPixel(17, 20), plat::Rgb(0, 0, 0));
        EXPECT_EQ(buffer.GetPixel(20, 20), plat::Rgb(0, 0, 255));
        // The second marker, at pixel (50, 50), is outside the visible rectangle, so nothing of
        // its circle may appear in the lower right quarter.
        EXPECT_EQ(CountColour(buffer, plat::Rgb(0, 0, 255), {40, 40, 64, 64}), 0);
        EXPECT_EQ(CountColour(buffer, plat::Rgb(0, 0, 0), {40, 40, 64, 64}), 0);
        // The name right of and above the point, its shadow one pixel further.
        const plat::Rect textArea{23, 0, 64, 40};
        EXPECT_EQ(CountColour(buffer, plat::Rgb(255, 255, 255), textArea) > 0, c.textExpected);
        EXPECT_EQ(CountColour(buffer, plat::Rgb(255, 0, 0), textArea) > 0, c.textExpected);
        EXPECT_EQ(dc.GetPen(), pen);
        EXPECT_EQ(dc.GetBrush(), brush);
        EXPECT_FALSE(dc.GetTransparentText());
    }

    MapDrawSettings hidden = MarkerSettings(true);
    hidden.show[kLayerMarkers] = false;
    plat::PixelBuffer buffer(64, 64);
    plat::Canvas dc(buffer);
    // With the marker layer hidden nothing is drawn, even though names are on, so the buffer still
    // equals a fresh one.
    list.Draw(visible, dc, UnitView(), hidden);
    EXPECT_EQ(buffer, plat::PixelBuffer(64, 64));
}

// A quoted name keeps its quotes in the marker, as the file wrote it; the map shows the
// name alone: the same pixels as the bare name, and not those of the quote marks.
TEST(MarkerList, DrawsQuotedNamesWithoutTheirQuoteMarks) {
    // Draws a single marker with the given name on a fresh buffer and returns the pixels, so names
    // can be compared by what they put on screen.
    const auto draw = [](const std::string& name) {
        CMarkerList list;
        list.markers.push_back({0, 0, 20, 44, name});
        DRect visible;
        DRect::Set(visible, 0, 0, 64, 64);
        plat::PixelBuffer buffer(64, 64);
        buffer.Fill(plat::Rgb(0, 128, 0));
        plat::Canvas dc(buffer);
        list.Draw(visible, dc, UnitView(), MarkerSettings(true));
        return buffer;
    };
    const plat::PixelBuffer bare = draw("Piz_Demo");
    // A leading apostrophe is not stripped and does draw pixels, so equal buffers in the cases
    // below prove the quote marks really were left out.
    EXPECT_NE(bare, draw("'Piz_Demo")) << "a mark before the name draws pixels of its own";
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"\"Piz_Demo\"", "Piz_Demo"},
        {"\"Piz_Demo", "Piz_Demo"},  // a name cut before its closing quote, or split at a blank
        {"Piz_Demo\"", "Piz_Demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw(c.name), draw(c.shown));
    }
    EXPECT_NE(draw("Piz\"Demo"), draw("PizDemo")) << "a quote inside the name is part of it";
    // A name of nothing but quotes shows no text at all.
    EXPECT_EQ(draw("\"\""), draw(""));
}

}  // namespace
}  // namespace tilvane
