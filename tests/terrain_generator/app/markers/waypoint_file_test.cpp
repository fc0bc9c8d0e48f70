/*
 * Tests the two pieces behind the marker command: turning a waypoint comment into a single
 * marker-name token, and scanning USAPhotoMaps XML text for waypoints. Both tests are table driven
 * and compare names as UTF-8, so a failure prints as readable text. The scanner always reads from
 * an exact-length copy of the text.
 */
#include "terrain_generator/app/markers/waypoint_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace ravok {
namespace {

// Scans a copy that ends exactly where the text does, so a scan that runs past it is
// caught by the sanitizers.
std::vector<Waypoint> Scan(const std::string& xml) {
    const std::vector<char> exact(xml.begin(), xml.end());
    return ReadUsaPhotoMapsWaypoints(std::string_view(exact.data(), exact.size()));
}

// Both sides are converted to UTF-8 before comparing, so a mismatch prints as text rather than as
// 16-bit code units.
std::string Utf8(const std::u16string& text) {
    return plat::Utf16ToUtf8(text);
}

TEST(WaypointMarkerName, MakesEveryCommentASingleSafeToken) {
    // The table sets the naming rules. Blanks, tabs, control characters, CR and LF become
    // underscores, but a blank that ends a longer name stays. Parentheses become brackets and
    // double quotes become single quotes. The named XML entities and valid numeric references are
    // decoded before that mapping, so &#40; still ends up as a bracket. Unknown or invalid
    // references and a lone & stay as written. A bad UTF-8 byte becomes U+FFFD, and an empty or
    // one-blank comment becomes one underscore.
    const std::pair<std::string, std::u16string> names[] = {
        {"Big Rock", u"Big_Rock"},
        {"Big Rock ", u"Big_Rock "},  // the last character keeps its blank
        {" lead  two", u"_lead__two"},
        {"Tunnel (north)", u"Tunnel_[north]"},
        {"x)", u"x]"},
        {"Line\r\nbreak", u"Line__break"},
        {"Tab\tend\t", u"Tab_end_"},
        {std::string("nul\0bell\x07", 9), u"nul_bell_"},
        {"Say \"hi\"", u"Say_'hi'"},
        {"Zürich Hbf", u"Zürich_Hbf"},
        {"東京", u"東京"},
        {"\xF0\x9F\x9A\x82 steam", u"\U0001F682_steam"},
        {"bad \xFF byte", u"bad_\uFFFD_byte"},
        {"Smith &amp; Sons &lt;1&gt;", u"Smith_&_Sons_<1>"},
        {"&quot;Q&apos; &#233;t&#xE9;", u"'Q'_été"},
        {"&bogus; &#0; &#xD800; &", u"&bogus;_&#0;_&#xD800;_&"},
        {"&#40;a&#41;", u"[a]"},  // references cannot smuggle a parenthesis in
        {"", u"_"},
        {" ", u"_"},
    };
    for (const auto& [comment, name] : names)
        EXPECT_EQ(Utf8(WaypointMarkerName(comment)), Utf8(name)) << comment;
}

// One waypoint as the scanner should return it, with the name already in marker form.
struct Expected {
    double latitude;
    double longitude;
    std::u16string name;
};

TEST(UsaPhotoMapsWaypoints, ReadsEachWaypointOrLeavesItOut) {
    struct Case {
        const char* what;
        std::string xml;
        std::vector<Expected> waypoints;
    };
    // A missing longitude or comment is taken from the last waypoint kept. A waypoint with nothing
    // to take it from, or whose latitude or longitude is not a number, is dropped. lat= counts
    // only outside a comment. A file cut short keeps what was read, so -4. reads as -4.
    const Case cases[] = {
        {"a waypoint",
         R"(<?xml version="1.0"?><waypoints><wpt lat="40.5" lon="-105.25"><name>A</name>)"
         R"(<cmt>Big Rock</cmt></wpt></waypoints>)",
         {{40.5, -105.25, u"Big_Rock"}}},
        {"southern latitudes with a sign, and a plus sign",
         R"(<wpt lat="-33.9" lon="151.2"><cmt>Sydney</cmt></wpt><wpt lat="+1.5" lon="+2"><cmt>b</cmt></wpt>)",
         {{-33.9, 151.2, u"Sydney"}, {1.5, 2.0, u"b"}}},
        {"a missing longitude or comment comes from the waypoint before",
         R"(<wpt lat="1" lon="2"><cmt>one</cmt></wpt><wpt lat="3"><cmt>two</cmt></wpt>)"
         R"(<wpt lat="5" lon="6"></wpt>)",
         {{1, 2, u"one"}, {3, 2, u"two"}, {5, 6, u"two"}}},
        {"a waypoint without a longitude does not take the next one's",
         R"(<wpt lat="1" lon="2"><cmt>a</cmt></wpt><wpt lat="3"><cmt>b</cmt></wpt>)"
         R"(<wpt lat="7" lon="8"><cmt>c</cmt></wpt>)",
         {{1, 2, u"a"}, {3, 2, u"b"}, {7, 8, u"c"}}},
        {"with nothing to take a missing value from, the waypoint is left out",
         R"(<wpt lat="1"><cmt>no lon</cmt></wpt><wpt lat="2" lon="3"></wpt>)"
         R"(<wpt lat="4" lon="5"><cmt>ok</cmt></wpt>)",
         {{4, 5, u"ok"}}},
        {"latitudes and longitudes that hold no number",
         R"(<wpt lat="north" lon="1"><cmt>a</cmt></wpt><wpt lat="2" lon="-"><cmt>b</cmt></wpt>)"
         R"(<wpt lat="3" lon="4"><cmt>c</cmt></wpt>)",
         {{3, 4, u"c"}}},
        {"a lat= inside a comment starts no waypoint",
         R"(<wpt lat="1" lon="2"><cmt>see lat="9" lon="9"</cmt></wpt>)",
         {{1, 2, u"see_lat='9'_lon='9'"}}},
        {"a line break and a parenthesis in a name",
         "<wpt lat=\"1\" lon=\"2\"><cmt>Mill (old)\r\nsite</cmt></wpt>",
         {{1, 2, u"Mill_[old]__site"}}},
        {"a file cut short inside a comment",
         R"(<wpt lat="1" lon="2"><cmt>Half)",
         {{1, 2, u"Half"}}},
        {"a file cut short inside a longitude",
         R"(<wpt lat="1" lon="2"><cmt>a</cmt><wpt lat="3" lon="-4.)",
         {{1, 2, u"a"}, {3, -4, u"a"}}},
        {"marks at the very end", R"(<wpt lat=")", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Waypoint> read = Scan(c.xml);
        // ASSERT ends the whole test at the first row with the wrong count, before the loop below
        // could index past the shorter vector.
        ASSERT_EQ(read.size(), c.waypoints.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_DOUBLE_EQ(read[i].latitude, c.waypoints[i].latitude) << i;
            EXPECT_DOUBLE_EQ(read[i].longitude, c.waypoints[i].longitude) << i;
            EXPECT_EQ(Utf8(read[i].name), Utf8(c.waypoints[i].name)) << i;
        }
    }
}

}  // namespace
}  // namespace ravok
