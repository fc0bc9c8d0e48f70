// The marker tools killed at each of their write steps: the route's marker file (and the
// backup Offset Markers keeps) is then the file as it was or the file the whole command
// writes, never missing and never ending inside a record, and the next run of the command
// leaves nothing else in the folder.
#include <gtest/gtest.h>

#include "terrain_generator/app/markers/marker_tools_offset.h"
#include "terrain_generator/app/markers/marker_tools_waypoints.h"

#include "marker_tools_test_support.h"
#include "support/write_step_kill.h"

namespace {

using namespace marker_test;
using test_support::FileBytesOf;
namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

// Copies the bytes into the unsigned char vectors the Files table and FileBytesOf comparisons use.
std::vector<unsigned char> Unsigned(const Bytes& b) {
    return {b.begin(), b.end()};
}

// A marker file of `count` markers as MSTS writes one.
Bytes MarkerFile(int count, int seed) {
    // Each seed shifts every longitude by a whole degree, so files built with different seeds
    // differ byte for byte. For example, count 40 with seed 1 starts at -106.
    std::string text = "SIMISA@@@@@@@@@@JINX0I0t______\r\n";
    for (int i = 0; i < count; ++i)
        text += "Marker ( " + std::to_string(-105 - i * 0.001 - seed) + " " +
                std::to_string(40 + i * 0.001) + " \"m" + std::to_string(i) + "\" 2 )\r\n";
    return MstsText(text);
}

// Kills Offset Markers at each write step. After each kill, the destination must be whole (old or
// new) and the backup must be either the old backup or the old destination. A rerun must then
// finish and leave no stray file.
TEST(MarkerFilesCrash, OffsetMarkersLeavesTheOldOrTheNewFileWhereverItIsKilled) {
    test_support::CrashFolder dir("offset_crash");
    const fs::path folder = dir / "route";
    const fs::path source = folder / "in.mkr", destination = folder / "out.mkr",
                   backup = folder / "out.mkr.ravok.bak";
    // The old destination and the old backup have different marker counts and seeds, so each check
    // can tell which file survived.
    const auto oldDestination = Unsigned(MarkerFile(40, 1));
    const auto oldBackup = Unsigned(MarkerFile(3, 2));
    const Files oldFiles = {{"in.mkr", Unsigned(MarkerFile(30, 0))},
                            {"out.mkr", oldDestination},
                            {"out.mkr.ravok.bak", oldBackup}};
    // True only for a run that wrote all 30 source markers. It serves both as the command that is
    // killed and as the rerun after each kill.
    const auto offset = [&] {
        const ravok::OffsetMarkersResult r =
            ravok::OffsetMarkerFile(source, destination, ravok::MarkerShift{});
        return r.status == ravok::OffsetMarkersResult::Status::Written && r.count == 30;
    };
    test_support::ResetFolder(folder, oldFiles);
    // An undisturbed run first records the bytes every successful run must produce.
    ASSERT_TRUE(offset());
    const auto newDestination = FileBytesOf(destination);
    const std::set<std::string> names = {"in.mkr", "out.mkr", "out.mkr.ravok.bak"};

    const int steps = test_support::KillAtEveryStep(
        [&] { test_support::ResetFolder(folder, oldFiles); }, offset,
        [&](int) {
            const auto now = FileBytesOf(destination);
            EXPECT_TRUE(now == oldDestination || now == newDestination)
                << "a marker file of " << now.size() << " bytes";
            const auto kept = FileBytesOf(backup);
            // The old destination is acceptable here because a run replaces the backup with the
            // destination it is about to overwrite.
            EXPECT_TRUE(kept == oldBackup || kept == oldDestination);
            EXPECT_TRUE(offset());
            // Exactly these three names: a temporary file left by the killed run would show up
            // here.
            EXPECT_EQ(test_support::NamesIn(folder), names);
            EXPECT_EQ(FileBytesOf(destination), newDestination);
        });
    // Fewer steps would mean the kill points no longer cover the whole write.
    EXPECT_GE(steps, 8);
}

TEST(MarkerFilesCrash, WaypointMarkersLeaveTheOldOrTheNewFileWhereverTheyAreKilled) {
    test_support::CrashFolder dir("waypoint_crash");
    const fs::path folder = dir / "route";
    const fs::path waypoints = folder / "trip.xml", markers = folder / "route.mkr";
    // Enough waypoints that their markers take many writes of the disk.
    std::string xml = "<waypoints>\n";
    // Each of the 300 waypoints has its own comment, so each makes its own marker.
    for (int i = 0; i < 300; ++i)
        xml += "<wpt lat=\"40." + std::to_string(100 + i) + "\" lon=\"-105." +
               std::to_string(200 + i) + "\"><cmt>Point " + std::to_string(i) + "</cmt></wpt>\n";
    const auto oldMarkers = Unsigned(MarkerFile(20, 3));
    const Files oldFiles = {{"trip.xml", std::vector<unsigned char>(xml.begin(), xml.end())},
                            {"route.mkr", oldMarkers}};
    const auto append = [&] {
        const ravok::WaypointMarkersResult r =
            ravok::WriteWaypointMarkers(waypoints, markers, 0.0, 0.0);
        // Appended rather than Created because route.mkr already holds 20 markers. A rerun after a
        // kill adds 300 more, so it reports Appended and 300 again.
        return r.status == ravok::WaypointMarkersResult::Status::Appended && r.count == 300;
    };
    test_support::ResetFolder(folder, oldFiles);
    ASSERT_TRUE(append());
    const auto newMarkers = FileBytesOf(markers);
    // Guards the premise that the added markers are large enough to take many disk writes, which
    // gives the kill points something to land between.
    ASSERT_GT(newMarkers.size(), oldMarkers.size() + 20000);

    const int steps = test_support::KillAtEveryStep(
        [&] { test_support::ResetFolder(folder, oldFiles); }, append,
        [&](int) {
            const auto now = FileBytesOf(markers);
            EXPECT_TRUE(now == oldMarkers || now == newMarkers)
                << "a marker file of " << now.size() << " bytes";
            EXPECT_TRUE(append());
            // Only the waypoint file and the marker file: no temporary or backup file remains
            // after the rerun.
            EXPECT_EQ(test_support::NamesIn(folder),
                      (std::set<std::string>{"trip.xml", "route.mkr"}));
        });
    EXPECT_GE(steps, 4);
}

}  // namespace
