/*
 * Checks the track database reader against texts built in memory. Each case turns a UTF-8 string
 * into file bytes with the fixture, loads them into an StfTextReader, runs ReadTrackDatabase and
 * looks at what it keeps. It keeps vector nodes, whose sections carry tile-based world positions
 * and headings, and connect nodes, which are ends and junctions with pins. The cases cover a file
 * shaped like real ones, counts that disagree with the blocks beneath them, short UiD records,
 * texts without nodes, files cut off at every even length, a comma-decimal locale, and finding a
 * file whose name differs only in case.
 */
#include "editor/track/network/track_database.h"

#include <clocale>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/fixtures/installation/msts_text.h"

#include "support/temp_folder.h"

namespace tilvane {
namespace {

// Section headings are compared against the stored value plus pi, so the tests need pi to full
// double precision.
constexpr double kPi = 3.14159265358979323846;

// The load must succeed and the read must return expected, which is 1 unless a caller says
// otherwise. EXPECT does not stop the helper, so the database is returned even when a check fails
// and the test goes on inspecting it.
TrackDatabase Read(const std::string& utf8, int expected = 1) {
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(utf8);
    msts::StfTextReader r;
    EXPECT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), r), 1);
    TrackDatabase db;
    EXPECT_EQ(ReadTrackDatabase(r, db), expected);
    return db;
}

// Searches by node id and returns null when no vector node with that id was kept. The tests use
// the null to show that a node was skipped.
const TrackDatabaseVectorNode* Vector(const TrackDatabase& db, int id) {
    for (const TrackDatabaseVectorNode& v : db.vectorNodes)
        if (v.id == id) return &v;
    return nullptr;
}

// The same search over connect nodes, so a test can tell which kind a node id was read as.
const TrackDatabaseConnectNode* Connect(const TrackDatabase& db, int id) {
    for (const TrackDatabaseConnectNode& n : db.connectNodes)
        if (n.id == id) return &n;
    return nullptr;
}

// A database with what real ones hold: a header, non-ASCII comments and quoted text, a
// two-section vector node whose second section runs the other way (its heading turned
// by pi) and does not start at the first one's end, item references after the
// sections, a junction whose trunk pin is "TrPin ( 0 0 )", a route shape index far
// beyond the global shapes, a vector node without sections, records inside _Skip, and
// an end node without position or pins.
const char* const kDatabase =
    "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\n"
    "Comment ( Weichenstra\xC3\x9F"
    "e \xE2\x80\x99 30\xC2\xB0 \xC3\xBC \xC3\xB8 \"Gleis ( 3 )\" )\r\n"
    "TrackDB (\r\n"
    "\tSerial ( 12 )\r\n"
    "\tTrackNodes ( 7\r\n"
    "\t\tTrackNode ( 1\r\n"
    "\t\t\tTrEndNode ( 0 )\r\n"
    "\t\t\tUiD ( -5932 14977 1 0 -5932 14977 -302.859 107.26 -695.178 0 -2.22726 0 )\r\n"
    "\t\t\tTrPins ( 1 0\r\n\t\t\t\tTrPin ( 2 1 )\r\n\t\t\t)\r\n"
    "\t\t)\r\n"
    "\t\tTrackNode ( 2\r\n"
    "\t\t\tTrVectorNode (\r\n"
    "\t\t\t\tTrVectorSections ( 2\r\n"
    "\t\t\t\t\t5 32246 -5932 14977 1 0 1 00 -5932 14977 -302.859 107.26 -695.178 0.01 -2.22726 "
    "0\r\n"
    "\t\t\t\t\t6 32246 -5932 14977 2 0 1 00 -5931 14978 -1.5 107.5 20.25 -0.01 0.914332653589793 "
    "0.002 )\r\n"
    "\t\t\t\tTrItemRefs ( 1\r\n\t\t\t\t\tTrItemRef ( 0 )\r\n\t\t\t\t)\r\n"
    "\t\t\t)\r\n"
    "\t\t\tTrPins ( 1 1\r\n\t\t\t\tTrPin ( 1 1 )\r\n\t\t\t\tTrPin ( 3 1 )\r\n\t\t\t)\r\n"
    "\t\t)\r\n"
    "\t\tTrackNode ( 3\r\n"
    "\t\t\tTrJunctionNode ( 0 37 0 )\r\n"
    "\t\t\tUiD ( -5932 14977 2 0 -5931 14978 -10 108 30 0 0.9 0 )\r\n"
    "\t\t\tTrPins ( 1 2\r\n\t\t\t\tTrPin ( 2 0 )\r\n\t\t\t\tTrPin ( 4 1 )\r\n\t\t\t\tTrPin ( 5 1 "
    ")\r\n\t\t\t)\r\n"
    "\t\t)\r\n"
    "\t\tTrackNode ( 4 TrVectorNode ( TrVectorSections ( 1 40001 0 0 0 0 0 0 00 1 2 3 4 5 0 0 0 ) "
    ") )\r\n"
    "\t\tTrackNode ( 5 TrVectorNode ( TrItemRefs ( 0 ) ) )\r\n"
    "\t\t_Skip ( TrackNode ( 99 TrEndNode ( 0 ) ) )\r\n"
    "\t\tcomment ( TrackNode ( 98 TrEndNode ( 0 ) ) )\r\n"
    "\t\tTrackNode ( 6\r\n"
    "\t\t\tTrJunctionNode ( 0 40123 0 )\r\n"
    "\t\t\tUiD ( 0 0 3 0 1 -1 0.5 2 -0.5 0 0 0 )\r\n"
    "\t\t\tTrPins ( 1 2\r\n\t\t\t\tTrPin ( 0 0 )\r\n\t\t\t\tTrPin ( 4 0 )\r\n\t\t\t\tTrPin ( 5 1 "
    ")\r\n\t\t\t)\r\n"
    "\t\t)\r\n"
    "\t\tTrackNode ( 7 TrEndNode ( 0 ) )\r\n"
    "\t)\r\n"
    "\tTrItemTable ( 1\r\n\t\tSpeedPostItem ( TrItemId ( 0 ) )\r\n\t)\r\n"
    ")\r\n";

TEST(TrackDatabaseReader, ReadsTheNodesRealDatabasesHold) {
    const TrackDatabase db = Read(kDatabase);
    // Nodes 2, 4 and 5 are the vector nodes and 1, 3, 6 and 7 the connect nodes. Nodes 98 and 99
    // sit inside comment and _Skip blocks and must not appear.
    ASSERT_EQ(db.vectorNodes.size(), 3u);
    ASSERT_EQ(db.connectNodes.size(), 4u);
    EXPECT_EQ(Vector(db, 98), nullptr);
    EXPECT_EQ(Connect(db, 99), nullptr);
    EXPECT_EQ(Connect(db, 98), nullptr);

    // Both sections keep the database's own positions and headings.
    const TrackDatabaseVectorNode* two = Vector(db, 2);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->sections.size(), 2u);
    const TrackDatabaseSection& a = two->sections[0];
    const TrackDatabaseSection& b = two->sections[1];
    EXPECT_EQ(a.sectionIndex, 5);
    EXPECT_EQ(b.sectionIndex, 6);
    const Vec3 as = a.WorldStart(), ao = a.Orientation();
    // For x and z the world position is the tile times 2048, plus the local offset, plus 1024,
    // while y is the local height. For example, -5932 * 2048 + 1024 - 302.859 gives -12148014.859.
    EXPECT_DOUBLE_EQ(as.x, -5932 * 2048.0 - 302.859 + 1024);
    EXPECT_DOUBLE_EQ(as.y, 107.26);
    EXPECT_DOUBLE_EQ(as.z, 14977 * 2048.0 - 695.178 + 1024);
    // The orientation negates the stored x and z angles and adds pi to the stored y: stored 0.01
    // becomes -0.01, and -2.22726 becomes about 0.91433.
    EXPECT_DOUBLE_EQ(ao.x, -0.01);
    EXPECT_DOUBLE_EQ(ao.y, -2.22726 + kPi);
    EXPECT_DOUBLE_EQ(ao.z, 0);
    const Vec3 bs = b.WorldStart(), bo = b.Orientation();
    EXPECT_DOUBLE_EQ(bs.x, -5931 * 2048.0 - 1.5 + 1024);
    EXPECT_DOUBLE_EQ(bs.y, 107.5);
    EXPECT_DOUBLE_EQ(bs.z, 14978 * 2048.0 + 20.25 + 1024);
    EXPECT_DOUBLE_EQ(bo.x, 0.01);
    // The second section's stored heading is already the first's plus pi. The reader adds pi to
    // both rather than realigning either, so the two still differ by pi.
    EXPECT_NEAR(bo.y - ao.y, kPi, 1e-12);  // stored turned about: kept as stored
    EXPECT_DOUBLE_EQ(bo.z, -0.002);

    const TrackDatabaseVectorNode* four = Vector(db, 4);
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(four->sections.size(), 1u);
    EXPECT_EQ(four->sections[0].sectionIndex, 40001);  // a route section
    EXPECT_DOUBLE_EQ(four->sections[0].WorldStart().x, 1 * 2048.0 + 3 + 1024);
    const TrackDatabaseVectorNode* five = Vector(db, 5);
    ASSERT_NE(five, nullptr);
    EXPECT_TRUE(five->sections.empty());

    // The end node's position comes from its UiD's tile pair and offsets by the same sums as the
    // first section's start. Its single pin is an in-pin because the pin block counts one in and
    // none out.
    const TrackDatabaseConnectNode* end = Connect(db, 1);
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->junction);
    EXPECT_TRUE(end->hasPosition);
    EXPECT_DOUBLE_EQ(end->position.x, -5932 * 2048.0 - 302.859 + 1024);
    EXPECT_DOUBLE_EQ(end->position.y, 107.26);
    EXPECT_DOUBLE_EQ(end->position.z, 14977 * 2048.0 - 695.178 + 1024);
    ASSERT_EQ(end->inPins.size(), 1u);
    EXPECT_TRUE(end->outPins.empty());
    EXPECT_EQ(end->inPins[0].vectorNodeId, 2);
    EXPECT_EQ(end->inPins[0].direction, 1);

    // TrPins ( 1 2 ) splits the three pins, in file order, into one in-pin and two out-pins.
    const TrackDatabaseConnectNode* junction = Connect(db, 3);
    ASSERT_NE(junction, nullptr);
    EXPECT_TRUE(junction->junction);
    EXPECT_EQ(junction->shapeIndex, 37);
    ASSERT_EQ(junction->inPins.size(), 1u);
    ASSERT_EQ(junction->outPins.size(), 2u);
    EXPECT_EQ(junction->inPins[0].vectorNodeId, 2);
    EXPECT_EQ(junction->inPins[0].direction, 0);
    EXPECT_EQ(junction->outPins[0].vectorNodeId, 4);
    EXPECT_EQ(junction->outPins[1].vectorNodeId, 5);

    // Three pin blocks, two links: the trunk "TrPin ( 0 0 )" is no link.
    const TrackDatabaseConnectNode* trunkless = Connect(db, 6);
    ASSERT_NE(trunkless, nullptr);
    EXPECT_EQ(trunkless->shapeIndex, 40123);
    // The counted in-pin names node 0, so the in side is left empty, and both pins after it are
    // still kept as out-pins.
    EXPECT_TRUE(trunkless->inPins.empty());
    ASSERT_EQ(trunkless->outPins.size(), 2u);
    EXPECT_EQ(trunkless->outPins[0].vectorNodeId, 4);
    EXPECT_EQ(trunkless->outPins[0].direction, 0);
    EXPECT_EQ(trunkless->outPins[1].vectorNodeId, 5);
    // The UiD gives tile 1, -1 with offsets 0.5 and -0.5, so x is 2048 + 0.5 + 1024 and z is -2048
    // - 0.5 + 1024.
    EXPECT_DOUBLE_EQ(trunkless->position.x, 1 * 2048.0 + 0.5 + 1024);
    EXPECT_DOUBLE_EQ(trunkless->position.z, -1 * 2048.0 - 0.5 + 1024);

    // A bare TrEndNode with no UiD or pins leaves hasPosition false and both pin lists empty.
    const TrackDatabaseConnectNode* bare = Connect(db, 7);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->hasPosition);
    EXPECT_TRUE(bare->inPins.empty());
    EXPECT_TRUE(bare->outPins.empty());
}

// Small databases of one or two nodes, each showing one rule: counts are claims, and a
// missing block never costs the nodes after it.
TEST(TrackDatabaseReader, CountsAndMissingBlocksNeverCostLaterNodes) {
    // One section of sixteen numbers whose position fields are x 1, y 2 and z 3. The later checks
    // on y and z recognise it by those values.
    const std::string sec = " 9 0 0 0 0 0 0 00 0 0 1 2 3 0 0 0";
    // Vector node 50 follows every case's node, so each case also proves that the node after it is
    // read intact.
    const std::string after =
        " TrackNode ( 50 TrVectorNode ( TrVectorSections ( 1" + sec + " ) ) )";
    struct Case {
        const char* what;
        std::string nodes;
        std::size_t sections;         // of vector node 1
        std::size_t inPins, outPins;  // of connect node 2
    };
    // Pin counts act as limits, not promises. TrPins ( 5 5 ) over one pin keeps that pin as an
    // in-pin, a negative in count sends both pins out, and a pin missing its direction is still
    // kept.
    const Case cases[] = {
        {"a huge section count stops at the block's end",
         "TrackNode ( 1 TrVectorNode ( TrVectorSections ( 2000000000" + sec + " ) ) )", 1, 0, 0},
        {"a negative section count reads none",
         "TrackNode ( 1 TrVectorNode ( TrVectorSections ( -4" + sec + " ) ) )", 0, 0, 0},
        {"a section cut short by the block's end is dropped",
         "TrackNode ( 1 TrVectorNode ( TrVectorSections ( 3" + sec + " 9 0 0 0 ) ) )", 1, 0, 0},
        {"a vector node without sections",
         "TrackNode ( 1 TrVectorNode ( TrItemRefs ( 1 TrItemRef ( 4 ) ) ) TrPins ( 0 0 ) )", 0, 0,
         0},
        {"an empty vector node", "TrackNode ( 1 TrVectorNode ( ) )", 0, 0, 0},
        {"pin counts beyond the pin blocks",
         "TrackNode ( 2 TrEndNode ( 0 ) TrPins ( 5 5 TrPin ( 50 1 ) ) )", 0, 1, 0},
        {"a negative in-pin count puts the pins out",
         "TrackNode ( 2 TrEndNode ( 0 ) TrPins ( -1 2 TrPin ( 50 1 ) TrPin ( 50 0 ) ) )", 0, 0, 2},
        {"pin counts beyond the int range",
         "TrackNode ( 2 TrJunctionNode ( 0 1 0 ) TrPins ( 2147483647 2147483647 TrPin ( 50 1 ) ) )",
         0, 1, 0},
        {"a node without pins", "TrackNode ( 2 TrEndNode ( 0 ) UiD ( 0 0 0 0 0 0 1 2 3 ) )", 0, 0,
         0},
        {"a pin block with no direction",
         "TrackNode ( 2 TrEndNode ( 0 ) TrPins ( 1 0 TrPin ( 50 ) ) )", 0, 1, 0},
        {"parts in another order",
         "TrackNode ( 2 TrPins ( 0 1 TrPin ( 50 1 ) ) UiD ( 0 0 0 0 0 0 1 2 3 ) TrEndNode ( 0 ) )",
         0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The TrackNodes count of 3 exceeds the two nodes present, another claim the reader must
        // not trust.
        const TrackDatabase db = Read("TrackDB ( TrackNodes ( 3 " + c.nodes + after + " ) )");
        // Checked only when the reader kept such a node, since the pin cases hold no vector node 1
        // and the section cases no connect node 2.
        if (const TrackDatabaseVectorNode* one = Vector(db, 1)) {
            EXPECT_EQ(one->sections.size(), c.sections);
            for (const TrackDatabaseSection& s : one->sections) EXPECT_DOUBLE_EQ(s.y, 2);
        }
        if (const TrackDatabaseConnectNode* two = Connect(db, 2)) {
            EXPECT_EQ(two->inPins.size(), c.inPins);
            EXPECT_EQ(two->outPins.size(), c.outPins);
        }
        // The node after it is read whole and keeps its own section.
        const TrackDatabaseVectorNode* later = Vector(db, 50);
        ASSERT_NE(later, nullptr);
        ASSERT_EQ(later->sections.size(), 1u);
        EXPECT_DOUBLE_EQ(later->sections[0].z, 3);
    }
}

TEST(TrackDatabaseReader, PositionsNeedTheWholeUid) {
    // Node 1's UiD stops after seven values and node 2's carries twelve; only the full one yields
    // a position.
    const TrackDatabase db = Read(
        "TrackDB ( TrackNodes ( 2 TrackNode ( 1 TrEndNode ( 0 ) UiD ( 0 0 0 0 1 2 5.5 ) )"
        " TrackNode ( 2 TrEndNode ( 0 ) UiD ( 0 0 0 0 1 2 5.5 6.5 7.5 0 0 0 ) ) ) )");
    ASSERT_NE(Connect(db, 1), nullptr);
    EXPECT_FALSE(Connect(db, 1)->hasPosition);
    EXPECT_DOUBLE_EQ(Connect(db, 1)->position.x, 0);
    ASSERT_NE(Connect(db, 2), nullptr);
    EXPECT_TRUE(Connect(db, 2)->hasPosition);
    // Tile 1, 2 with offsets 5.5, 6.5 and 7.5 gives x = 2048 + 5.5 + 1024 = 3077.5 and z = 4096 +
    // 7.5 + 1024 = 5127.5.
    EXPECT_DOUBLE_EQ(Connect(db, 2)->position.x, 2048 + 5.5 + 1024);
    EXPECT_DOUBLE_EQ(Connect(db, 2)->position.y, 6.5);
    EXPECT_DOUBLE_EQ(Connect(db, 2)->position.z, 2 * 2048 + 7.5 + 1024);
}

TEST(TrackDatabaseReader, TextsWithoutNodesReadEmpty) {
    // Each text reads with success yet yields nothing: an empty text, a lone comment, a TrackDB
    // without TrackNodes, and TrackNodes outside any TrackDB, which are not taken as nodes.
    for (const char* text : {"", "Comment ( nothing here )", "TrackDB ( Serial ( 1 ) )",
                             "TrackNodes ( 1 TrackNode ( 1 TrEndNode ( 0 ) ) )"}) {
        SCOPED_TRACE(text);
        const TrackDatabase db = Read(text);
        EXPECT_TRUE(db.vectorNodes.empty());
        EXPECT_TRUE(db.connectNodes.empty());
    }
}

// A file cut off anywhere reads what lies before the cut and never more than the whole.
TEST(TrackDatabaseReader, FilesCutOffAnywhereStillRead) {
    const std::vector<std::uint8_t> whole = fixtures::MstsUnicodeText(kDatabase);
    // Every even-length prefix, from two bytes up to the whole file, must load and read with
    // success. The bounds are the whole file's node and section counts.
    for (std::size_t size = 2; size <= whole.size(); size += 2) {
        msts::StfTextReader r;
        ASSERT_EQ(LoadStfTextFromMemory(whole.data(), size, r), 1);
        TrackDatabase db;
        ASSERT_EQ(ReadTrackDatabase(r, db), 1);
        ASSERT_LE(db.vectorNodes.size(), 3u) << size;
        ASSERT_LE(db.connectNodes.size(), 4u) << size;
        for (const TrackDatabaseVectorNode& v : db.vectorNodes) ASSERT_LE(v.sections.size(), 2u);
    }
}

TEST(TrackDatabaseReader, NumbersReadTheSameInACommaDecimalLocale) {
    // The name setlocale returns may be overwritten by the next call, so it is copied to a string
    // before the locale changes.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Tries two spellings of a German UTF-8 locale, whose decimal separator is a comma, and skips
    // the test when neither is installed.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    const TrackDatabase db = Read(kDatabase);
    // The locale is restored before any ASSERT, because a failing ASSERT returns at once and would
    // leave later tests parsing numbers with commas.
    std::setlocale(LC_NUMERIC, saved.c_str());
    const TrackDatabaseVectorNode* two = Vector(db, 2);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->sections.size(), 2u);
    EXPECT_DOUBLE_EQ(two->sections[0].y, 107.26);
    // The raw stored field is compared rather than Orientation(), so all fifteen digits must
    // survive parsing under the comma locale.
    EXPECT_DOUBLE_EQ(two->sections[1].ay, 0.914332653589793);
}

TEST(TrackDatabaseReader, FilesAreFoundWithoutRegardToCase) {
    test_support::TempFolder folder("tdb");
    {
        const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(kDatabase);
        // The file on disk has a mixed-case name and an upper-case extension, unlike the name
        // asked for below.
        std::ofstream out(folder.path() / "MyRoute.TDB", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    TrackDatabase db;
    EXPECT_EQ(LoadTrackDatabase(folder.path(), "myroute.tdb", db), 1);
    EXPECT_EQ(db.vectorNodes.size(), 3u);
    // No file matches, so the load returns 0, and the vector nodes from the earlier successful
    // load are gone from db.
    EXPECT_EQ(LoadTrackDatabase(folder.path(), "myroute.rdb", db), 0);
    EXPECT_TRUE(db.vectorNodes.empty());
}

}  // namespace
}  // namespace tilvane
