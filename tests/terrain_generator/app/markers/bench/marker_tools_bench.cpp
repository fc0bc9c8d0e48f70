// The marker tools on large and hostile files: Create USAPhotoMaps Markers from 4,000 and
// 8,000 ordinary waypoints and from 5,000 waypoints sharing a 4 KB name (written), and
// 20,000 such (refused); Offset Markers over 16,000 markers. Peak memory beside each.
// Run: build-rel/tests/marker_tools_bench
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "terrain_generator/app/markers/marker_tools_offset.h"
#include "terrain_generator/app/markers/marker_tools_waypoints.h"

#include "support/bench_support.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Writes a waypoint file of state.range(0) waypoints, then times WriteWaypointMarkers turning it
// into route.mkr. With nameLength 0 every waypoint gets its own short comment "w<i>". With a
// positive nameLength only the first waypoint gets a comment, that many 'n's, so each later
// waypoint hands on that long name.
void WaypointMarkers(benchmark::State& state, int nameLength) {
    test_support::TempFolder dir("marker-bench");
    const fs::path xml = dir / "waypoints.xml";
    const fs::path mkr = dir / "route.mkr";
    const int n = int(state.range(0));
    {
        std::ofstream out(xml, std::ios::binary);
        out << "<waypoints>\n";
        for (int i = 0; i < n; ++i) {
            out << "<wpt lat=\"40." << i << "\" lon=\"-105\">";
            if (nameLength == 0) out << "<cmt>w" << i << "</cmt>";
            if (nameLength > 0 && i == 0)
                out << "<cmt>" << std::string(nameLength, 'n') << "</cmt>";
            out << "</wpt>\n";
        }
        out << "</waypoints>\n";
    }
    // Placed after the input is written, so building the input falls outside the span the peak
    // covers.
    bench_support::ResetPeakMemory();
    int count = 0;
    for (auto _ : state) {
        std::error_code ec;
        // Removing the output first makes every iteration create route.mkr rather than add to the
        // one the previous iteration left.
        fs::remove(mkr, ec);
        // Keeps the last iteration's count. For the refused 20,000 case it is 0, since nothing is
        // written.
        count = ravok::WriteWaypointMarkers(xml, mkr, 0.0, 0.0).count;
    }
    std::error_code ec;
    fs::remove(mkr, ec);
    state.counters["waypoint_KB"] = double(fs::file_size(xml)) / 1024;
    state.counters["markers"] = count;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK_CAPTURE(WaypointMarkers, Ordinary, 0)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WaypointMarkers, Sharing4KBName, 4096)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// Builds a marker file of state.range(0) ASCII marker lines as UTF-16 text, then times
// OffsetMarkerFile with a default shift.
void OffsetMarkers(benchmark::State& state) {
    test_support::TempFolder dir("marker-bench");
    const fs::path source = dir / "source.mkr";
    const fs::path destination = dir / "moved.mkr";
    {
        std::u16string text = u"\uFEFFSIMISA@@@@@@@@@@JINX0I0t______\n";
        for (int i = 0; i < int(state.range(0)); ++i) {
            const std::string line = "Marker ( -105." + std::to_string(i) + " 40.5 \"m" +
                                     std::to_string(i) + "\" 2 )\r\n";
            text.append(line.begin(), line.end());
        }
        std::ofstream out(source, std::ios::binary);
        // Each unit is written low byte first, so the U+FEFF at the start lands as FF FE.
        for (char16_t c : text) out.put(char(c & 0xFF)).put(char(c >> 8));
    }
    bench_support::ResetPeakMemory();
    int count = 0;
    // The destination is not removed between iterations: each later run replaces it and keeps the
    // run before it as the .ravok.bak backup.
    for (auto _ : state) count = ravok::OffsetMarkerFile(source, destination, {}).count;
    std::error_code ec;
    // Both the backup and the moved file are removed, so only the source's size is reported.
    fs::remove(destination.string() + ".ravok.bak", ec);
    fs::remove(destination, ec);
    state.counters["source_KB"] = double(fs::file_size(source)) / 1024;
    state.counters["markers"] = count;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK(OffsetMarkers)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("marker-tools-bench")
