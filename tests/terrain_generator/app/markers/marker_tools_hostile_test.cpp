// Waypoint and marker files built to cost: thousands of waypoints, waypoints that all
// repeat one long name, thousands of markers to offset. Everything the program asks of
// the heap while it writes the marker file is added up: it must follow the size of the
// file written, where a writer that copies its whole output for every line asks for the
// square of it. A waypoint file that would make a marker file no reader takes is refused
// before any line of it is made.
#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "editor/model/markers/marker_file_reader.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/markers/marker_tools.h"
#include "terrain_generator/app/markers/marker_tools_offset.h"
#include "terrain_generator/app/markers/marker_tools_waypoints.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "tests/support/allocation_watch.h"
#include "tests/terrain_generator/app/markers/marker_tools_test_support.h"

namespace ravok {
namespace {

using namespace marker_test;
namespace fs = std::filesystem;

std::string Repeat(int count, const std::function<std::string(int)>& piece) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece(i);
    return out;
}

struct WaypointCase {
    const char* what;
    int waypoints;
    int nameLength;  // of the first waypoint's comment
    bool everyOneNamed;
    WaypointMarkersResult::Status status;
};

std::string WaypointXml(const WaypointCase& c) {
    const std::string firstName(std::size_t(c.nameLength), 'n');
    return "<waypoints>\n" +
           Repeat(c.waypoints,
                  [&](int i) {
                      std::string w = "<wpt lat=\"40." + std::to_string(i) + "\" lon=\"-105\">";
                      if (i == 0)
                          w += "<cmt>" + firstName + "</cmt>";
                      else if (c.everyOneNamed)
                          w += "<cmt>w" + std::to_string(i) + "</cmt>";
                      return w + "</wpt>\n";
                  }) +
           "</waypoints>\n";
}

}  // namespace

TEST(MarkerToolsHostile, WaypointMarkersCostFollowTheFileWritten) {
    using Status = WaypointMarkersResult::Status;
    const WaypointCase cases[] = {
        {"one waypoint", 1, 8, true, Status::Created},
        {"4,000 ordinary waypoints", 4000, 8, true, Status::Created},
        {"8,000 ordinary waypoints", 8000, 8, true, Status::Created},
        {"500 waypoints sharing a 4 KB name", 500, 4096, false, Status::Created},
        {"1,500 waypoints sharing a 4 KB name", 1500, 4096, false, Status::Created},
        {"20,000 waypoints sharing a 4 KB name", 20000, 4096, false, Status::TooLarge},
        {"9,000 waypoints sharing a 4 KB name", 9000, 4096, false, Status::TooLarge},
    };
    for (const WaypointCase& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder("marker-hostile");
        const fs::path xml = folder / "waypoints.xml";
        const fs::path mkr = folder / "route.mkr";
        const std::string text = WaypointXml(c);
        WriteText(xml, text);

        const test_support::RequestsSince requests;
        const WaypointMarkersResult result = WriteWaypointMarkers(xml, mkr, 0.0, 0.0);
        ASSERT_EQ(result.status, c.status);
        if (c.status == Status::TooLarge) {
            EXPECT_EQ(result.count, 0);
            EXPECT_FALSE(fs::exists(mkr));
            EXPECT_LE(requests.Bytes(), 8 * text.size() + (std::size_t(1) << 20));
            continue;
        }
        EXPECT_EQ(result.count, c.waypoints);
        const std::size_t written = fs::file_size(mkr);
        // The file as it grows, each line made once, the waypoint file and the names it
        // decodes: where each line copied the whole file before it, the square of it.
        EXPECT_LE(requests.Bytes(), 8 * written + 8 * text.size() + (std::size_t(1) << 20));

        // Every marker is there for the editor's reader, the shared name on each.
        const std::optional<std::u16string> units = tilvane::ReadMarkerFileText(mkr);
        ASSERT_TRUE(units.has_value());
        const std::vector<tilvane::MarkerFileRecord> records = tilvane::ParseMarkerText(*units);
        ASSERT_EQ(records.size(), std::size_t(c.waypoints));
        if (!c.everyOneNamed) {
            EXPECT_EQ(records.back().name, std::u16string(std::size_t(c.nameLength), u'n'));
        }
        EXPECT_DOUBLE_EQ(records.back().latitude,
                         std::stod("40." + std::to_string(c.waypoints - 1)));
    }
}

// The refusal as the user meets it: the command's message, and no marker file.
TEST(MarkerToolsHostile, AWaypointFileThatWouldMakeAnUnreadableMarkerFileIsRefused) {
    Folder folder("marker-hostile");
    const fs::path xml = folder / "waypoints.xml";
    const fs::path mkr = folder / "route.mkr";
    WriteText(xml, WaypointXml({"", 20000, 4096, false, {}}));
    const Bytes before = NewMarkerFile() + Le(u"Marker ( 1.000000 2.000000 \"Old\" 2  )\r\n");
    WriteBytes(mkr, before);

    CRavok2App app;
    plat::MemorySettingsStore store;
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    prompter.ExpectOpen({xml.string()});
    prompter.ExpectOpen({mkr.string()});
    prompter.ExpectMessage(plat::Answer::Ok);
    CreateUsaPhotoMapsMarkersCommand(app, prompter, store, folder.path().string());
    EXPECT_EQ(prompter.remaining(), 0u);
    ASSERT_EQ(prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(prompter.MessageTexts()[0],
              "The waypoints would make the marker file larger than 64 MB, more than a marker "
              "file is read up to.\nNothing was written.");
    EXPECT_EQ(ReadBytes(mkr), before);
}

TEST(MarkerToolsHostile, OffsetMarkersCostFollowTheFileWritten) {
    struct Size {
        int markers, nameLength;
    };
    for (const Size size : {Size{1, 4}, Size{4000, 4}, Size{16000, 4}, Size{2000, 1000}}) {
        const int markers = size.markers, nameLength = size.nameLength;
        {
            SCOPED_TRACE(std::to_string(markers) + " markers, names of " +
                         std::to_string(nameLength));
            Folder folder("marker-hostile");
            const fs::path source = folder / "source.mkr";
            const fs::path destination = folder / "moved.mkr";
            const std::string name(std::size_t(nameLength), 'm');
            WriteBytes(source,
                       MstsText("SIMISA@@@@@@@@@@JINX0I0t______\n" + Repeat(markers, [&](int i) {
                                    return "Marker ( -105." + std::to_string(i) + " 40.5 \"" +
                                           name + "\" 2 )\r\n";
                                })));
            const test_support::RequestsSince requests;
            const OffsetMarkersResult result = OffsetMarkerFile(source, destination, MarkerShift{});
            ASSERT_EQ(result.status, OffsetMarkersResult::Status::Written);
            EXPECT_EQ(result.count, markers);
            const std::size_t read = fs::file_size(source);
            const std::size_t written = fs::file_size(destination);
            // The source as bytes, as text and as the reader's copy; the file written as
            // it grows; a few lines' worth for each marker.
            EXPECT_LE(requests.Bytes(),
                      6 * read + 4 * written + std::size_t(markers) * 512 + (std::size_t(1) << 20));
            const std::vector<tilvane::MarkerFileRecord> records =
                tilvane::ParseMarkerText(*tilvane::ReadMarkerFileText(destination));
            ASSERT_EQ(records.size(), std::size_t(markers));
            EXPECT_EQ(records.back().name,
                      u"\"" + std::u16string(name.begin(), name.end()) + u"\"");
        }
    }
}

}  // namespace ravok
