// Create USAPhotoMaps Markers: the waypoints of a USAPhotoMaps waypoint file written as
// markers into a new marker file, or appended to an existing one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace ravok {

// Waypoint files larger than this are not read (they would be no waypoint file).
inline constexpr std::uintmax_t kWaypointFileLimit = std::uintmax_t(1) << 30;
// The largest marker file written: the most that the marker readers (the editor's, the
// route loader's, Offset Markers') take.
inline constexpr std::uintmax_t kMarkerFileLimit = std::uintmax_t(64) << 20;

struct WaypointMarkersResult {
    enum class Status {
        Created,      // a new marker file holds the markers
        Appended,     // the markers were added to the end of the existing file
        NotUtf16,     // the existing file is not UTF-16LE: left as it was
        WriteFailed,  // nothing could be written; an existing file is as it was
        TooLarge,     // the file would be larger than kMarkerFileLimit: nothing written
    };
    Status status = Status::WriteFailed;
    int count = 0;               // markers written
    bool waypointsRead = false;  // false: the waypoint file could not be read
};

// The marker lines of every waypoint of the waypoint file's text, at longitude -
// longOffset and latitude - latOffset, appended to a marker file's `bytes` and counted in
// `count`. False, with `bytes` of no use, when the file would grow past kMarkerFileLimit;
// the cost of finding that out is the waypoint file's size, not the marker file's.
bool AppendWaypointMarkers(std::string_view waypoints, double latOffset, double longOffset,
                           std::vector<std::uint8_t>& bytes, int& count);

// Writes a marker for every waypoint of `waypointFile` at longitude - longOffset and
// latitude - latOffset. A missing marker file is created with the signature line; an
// existing one is appended to, but only when it is UTF-16LE (FF FE and an even length),
// so no file ever mixes encodings. Either way the markers follow a line holding only LF.
// The file is replaced whole (a new file renamed over it), so a failed or interrupted
// write leaves it as it was. A marker file that is, or would become, larger than
// kMarkerFileLimit is left as it was.
WaypointMarkersResult WriteWaypointMarkers(const std::filesystem::path& waypointFile,
                                           const std::filesystem::path& markerFile,
                                           double latOffset, double longOffset);

}  // namespace ravok
