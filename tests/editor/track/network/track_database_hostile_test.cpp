// Track databases built to cost: blocks that open inside each other and never close,
// under counts that promise far more than the file holds. Each is read whole; what the
// reader keeps must stand on what the text holds, and everything it asks of the heap must
// follow the text's size. A pin block that never closes ends the pins: searching on for
// the next pin inside it would walk the rest of the text once for every level.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/network/track_database.h"
#include "tests/support/allocation_watch.h"
#include "tools/fixtures/installation/msts_text.h"

namespace tilvane {
namespace {

std::string Repeat(int count, const std::string& piece) {
    std::string out;
    out.reserve(piece.size() * std::size_t(count));
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

std::string Database(const std::string& nodes) {
    return "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackDB ( TrackNodes ( 3\r\n" + nodes;
}

const std::string kVector =
    "TrackNode ( 7 TrVectorNode ( TrVectorSections ( 1 "
    "5 0 0 0 0 0 0 0 1 2 3.0 4.0 5.0 0 0 0 ) ) )\r\n";

struct HostileDatabase {
    const char* what;
    std::function<std::string(int)> text;  // of the nesting depth or count
    std::vector<int> sizes;
    // What is read: vector nodes, connect nodes, pins of the first connect node.
    std::size_t vectors, connects;
    std::function<std::size_t(int)> pins;
};

}  // namespace

TEST(TrackDatabaseHostile, UnclosedNestingUnderACountCostsTheTextOnce) {
    const HostileDatabase cases[] = {
        {"unclosed pins naming no vector node",
         [](int n) {
             return Database(kVector + "TrackNode ( 1 TrEndNode ( 0 ) TrPins ( 2000000000 0 " +
                             Repeat(n, "TrPin ( 0 "));
         },
         {1, 100, 20000},
         1,
         1,
         [](int) { return std::size_t(0); }},
        {"unclosed pins that name one",
         [](int n) {
             return Database(kVector +
                             "TrackNode ( 1 TrJunctionNode ( 0 5 ) TrPins ( 1 2000000000 " +
                             Repeat(n, "TrPin ( 7 1 "));
         },
         {1, 100, 20000},
         1,
         1,
         [](int) { return std::size_t(1); }},
        {"closed pins, fewer than counted",
         [](int n) {
             return Database(kVector + "TrackNode ( 1 TrEndNode ( 0 ) TrPins ( 2000000000 0 " +
                             Repeat(n, "TrPin ( 7 1 ) ") + ") )\r\n) )\r\n");
         },
         {1, 100, 20000},
         1,
         1,
         [](int n) { return std::size_t(n); }},
        {"a closed pin, then unclosed ones",
         [](int n) {
             return Database(kVector + "TrackNode ( 1 TrEndNode ( 0 ) TrPins ( 0 3 " +
                             "TrPin ( 7 0 ) " + Repeat(n, "TrPin ( 7 1 "));
         },
         {1, 20000},
         1,
         1,
         [](int) { return std::size_t(2); }},
        {"unclosed pin blocks inside each other",
         [](int n) {
             return Database(kVector + "TrackNode ( 1 TrEndNode ( 0 ) " +
                             Repeat(n, "TrPins ( 2000000000 0 "));
         },
         // Keywords match inside longer words: the inner "TrPins" is taken for a pin.
         {1, 20000},
         1,
         1,
         [](int n) { return std::size_t(n > 1 ? 1 : 0); }},
        {"unclosed track nodes inside each other",
         [](int n) { return Database(kVector + Repeat(n, "TrackNode ( 1 TrEndNode ( ")); },
         {1, 20000},
         1,
         1,
         [](int) { return std::size_t(0); }},
        {"unclosed sections under a large count",
         [](int n) {
             return Database("TrackNode ( 7 TrVectorNode ( TrVectorSections ( 2000000000 " +
                             Repeat(n, "TrVectorSections ( 1 "));
         },
         {1, 20000},
         1,
         0,
         [](int) { return std::size_t(0); }},
    };
    for (const HostileDatabase& c : cases)
        for (int n : c.sizes) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(n));
            const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(c.text(n));
            msts::StfTextReader r;
            ASSERT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), r), 1);
            TrackDatabase db;
            const test_support::RequestsSince requests;
            EXPECT_EQ(ReadTrackDatabase(r, db), 1);
            EXPECT_EQ(db.vectorNodes.size(), c.vectors);
            ASSERT_EQ(db.connectNodes.size(), c.connects);
            if (c.connects > 0) {
                const TrackDatabaseConnectNode& node = db.connectNodes.front();
                EXPECT_EQ(node.inPins.size() + node.outPins.size(), c.pins(n));
            }
            // The block stack and the pins, each at most a word for every token.
            EXPECT_LE(requests.Bytes(), 8 * bytes.size() + 65536);
        }
}

}  // namespace tilvane
