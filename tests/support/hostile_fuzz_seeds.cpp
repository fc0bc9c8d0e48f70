// Writes the seeds of a text reader's fuzz target at build time: the target's small
// committed seeds, copied, and files of the shapes that cost a careless reader the square
// of their size (keys thousands of levels deep, one header before every value, blocks
// that open inside each other and never close under counts of billions, thousands of
// markers or waypoints sharing one long name). They are hundreds of KB, up to the 1 MB
// that the targets take, so they are made rather than kept in the source tree; a fuzzer
// starts from them and the slow shapes are met in every short run.
//
//   hostile_fuzz_seeds <target> <committed seeds folder or -> <output folder>
//
// <target> is one of settings, track_database, marker_file, waypoint_file,
// stf_text_reader. Each file stays below 1,000,000 bytes (600,000 for stf_text_reader).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/fixtures/installation/msts_text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargest = 1000000;

fs::path out;
bool failed = false;

void Write(const std::string& name, const std::string& bytes) {
    if (bytes.size() > kLargest) {
        std::fprintf(stderr, "hostile_fuzz_seeds: %s is %zu bytes\n", name.c_str(), bytes.size());
        failed = true;
        return;
    }
    std::ofstream file(out / name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file) failed = true;
}

std::string Utf16(const std::string& utf8) {
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(utf8);
    return std::string(bytes.begin(), bytes.end());
}

std::string Repeat(int count, const std::function<std::string(int)>& piece) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece(i);
    return text;
}

std::string Repeat(int count, const std::string& piece) {
    return Repeat(count, [&](int) { return piece; });
}

std::string DeepPath(int levels) {
    return "HKEY_CURRENT_USER\\SOFTWARE\\RAVOK" + Repeat(levels, "\\a");
}

void Settings() {
    for (int levels : {2500, 20000})
        Write("deep_key_" + std::to_string(levels) + ".reg",
              "[" + DeepPath(levels) + "]\n\"deep\"=dword:00000007\n");
    Write("deep_key_values.reg", "[" + DeepPath(5000) + "]\n" + Repeat(5000, [](int i) {
                                     return "; value\n\"v" + std::to_string(i) + "\"=hex:01\n";
                                 }));
    Write("value_at_every_level.reg",
          Repeat(300, [](int i) { return "[" + DeepPath(i + 1) + "]\n\"v\"=dword:00000001\n"; }));
    Write("repeated_header.reg", Repeat(8000, [](int i) {
              return "[HKEY_CURRENT_USER\\SOFTWARE\\RAVOK]\n\"v" + std::to_string(i) +
                     "\"=dword:00000001\n";
          }));
    Write("repeated_short_header.reg",
          Repeat(12000, [](int i) { return "[a]\n\"" + std::to_string(i) + "\"=hex:\n"; }));
    Write("indented_header.reg", Repeat(8000, [](int i) {
              return "  [HKCU\\SOFTWARE\\RAVOK]\n\"v" + std::to_string(i) + "\"=hex:\n";
          }));
    Write("wide_keys.reg", Repeat(5000, [](int i) {
              return "[HKCU\\Wide\\k" + std::to_string(i) + "]\n\"v\"=hex:03\n";
          }));
}

std::string Database(const std::string& nodes) {
    return Utf16(
        "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackDB ( TrackNodes ( 3\r\n"
        "TrackNode ( 7 TrVectorNode ( TrVectorSections ( 1 "
        "5 0 0 0 0 0 0 0 1 2 3.0 4.0 5.0 0 0 0 ) ) )\r\n" +
        nodes);
}

void TrackDatabase() {
    Write("nested_pins.tdb", Database("TrackNode ( 1 TrEndNode ( 0 ) TrPins ( 2000000000 0 " +
                                      Repeat(24000, "TrPin ( 0 ")));
    Write("nested_named_pins.tdb",
          Database("TrackNode ( 1 TrJunctionNode ( 0 5 ) TrPins ( 1 2000000000 " +
                   Repeat(20000, "TrPin ( 7 1 ")));
    Write("nested_pin_blocks.tdb",
          Database("TrackNode ( 1 TrEndNode ( 0 ) " + Repeat(15000, "TrPins ( 2000000000 0 ")));
    Write("many_pins.tdb", Database("TrackNode ( 1 TrEndNode ( 0 ) TrPins ( 2000000000 0 " +
                                    Repeat(30000, "TrPin ( 7 1 ) ") + ") )\r\n) )\r\n"));
    Write("nested_nodes.tdb", Database(Repeat(16000, "TrackNode ( 1 TrEndNode ( ")));
    Write("nested_sections.tdb",
          Database("TrackNode ( 8 TrVectorNode ( TrVectorSections ( 2000000000 " +
                   Repeat(20000, "TrVectorSections ( 1 ")));
}

void MarkerFile() {
    const std::string header = "SIMISA@@@@@@@@@@JINX0I0t______\n";
    Write("markers_11000.mkr", Utf16(header + Repeat(11000, [](int i) {
                                         return "Marker ( -105." + std::to_string(i) + " 40.5 \"m" +
                                                std::to_string(i) + "\" 2 )\r\n";
                                     })));
    Write("long_names.mkr", Utf16(header + Repeat(200, [](int) {
                                      return "Marker ( 1 2 \"" + std::string(2000, 'n') +
                                             "\" 2 )\r\n";
                                  })));
    Write("nested_markers.mkr", Utf16(header + Repeat(40000, "Marker ( 1 ")));
    Write("long_number.mkr", Utf16(header + "Marker ( " + Repeat(200000, "1+") + " 2 a b )\r\n"));
}

void WaypointFile() {
    Write("ordinary_8000.xml", "<waypoints>\n" + Repeat(8000, [](int i) {
                                   return "<wpt lat=\"40." + std::to_string(i) +
                                          "\" lon=\"-105\"><cmt>w" + std::to_string(i) +
                                          "</cmt></wpt>\n";
                               }) + "</waypoints>\n");
    for (int count : {500, 20000})
        Write("shared_name_" + std::to_string(count) + ".xml",
              "<wpt lat=\"40\" lon=\"-105\"><cmt>" + std::string(4096, 'n') + "</cmt></wpt>\n" +
                  Repeat(count, [](int i) {
                      return "<wpt lat=\"40." + std::to_string(i) + "\" lon=\"-105\"></wpt>\n";
                  }));
    Write("bare_latitudes.xml", "<wpt lat=\"1\" lon=\"2\"><cmt>" + std::string(2000, 'b') +
                                    "</cmt>" + Repeat(120000, "lat=\"1\""));
    Write("long_comment.xml",
          "<wpt lat=\"1\" lon=\"2\"><cmt>" + Repeat(150000, "&amp; ") + "</cmt></wpt>\n");
}

// The text reader's target: the first byte gives the length of a script of reader
// operations (bits 0-2 the operation, the rest the keyword), then the file.
std::string Script(const std::string& ops, const std::string& file) {
    return std::string(1, char(ops.size())) + ops + file;
}

void StfTextReader() {
    const std::string findTrackNode(1, char(1 << 3));  // find "tracknode"
    const std::string leave(1, char(4));
    Write("nested_open.stf",
          Script(Repeat(30, findTrackNode + leave), Utf16(Repeat(24000, "TrackNode ( "))));
    Write("nested_closed.stf",
          Script(Repeat(30, findTrackNode), Utf16(Repeat(70000, "( ") + Repeat(70000, ") "))));
    Write("open_quote.stf", Script(Repeat(30, findTrackNode + leave),
                                   Utf16("TrackNode ( \"" + std::string(280000, 'q'))));
    Write("long_token.stf", Script(std::string(40, char(1)), Utf16(std::string(290000, 't'))));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hostile_fuzz_seeds <target> <seeds folder or -> <output>\n");
        return 2;
    }
    const std::string target = argv[1];
    out = argv[3];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (std::string(argv[2]) != "-")
        for (const auto& entry : fs::directory_iterator(argv[2], ec))
            fs::copy_file(entry.path(), out / entry.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
    if (target == "settings")
        Settings();
    else if (target == "track_database")
        TrackDatabase();
    else if (target == "marker_file")
        MarkerFile();
    else if (target == "waypoint_file")
        WaypointFile();
    else if (target == "stf_text_reader")
        StfTextReader();
    else
        failed = true;
    if (ec) failed = true;
    return failed ? 1 : 0;
}
