#include "terrain_generator/app/markers/marker_tools_waypoints.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "terrain_generator/app/markers/marker_tools_text.h"
#include "terrain_generator/app/markers/waypoint_file.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;
using Status = WaypointMarkersResult::Status;

// The characters of a marker line besides its name, at the least: "Marker ( ", two
// numbers of at least eight characters ("0.000000") with their blanks, " 2 ) " and CR LF.
constexpr std::size_t kShortestLineWithoutName = 9 + 9 + 9 + 7;

// True when `bytes` start with the UTF-16LE byte-order mark and have an even length.
bool IsUtf16Le(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

}  // namespace

bool AppendWaypointMarkers(std::string_view waypoints, double latOffset, double longOffset,
                           std::vector<std::uint8_t>& bytes, int& count) {
    // Waypoints without a comment repeat the name before them, so a small file can ask
    // for a marker file of any size: one that no reader would take is refused before a
    // line of it is made.
    std::uintmax_t least = bytes.size();
    ForEachUsaPhotoMapsWaypoint(waypoints, [&](const Waypoint& w) {
        least += 2 * std::uintmax_t(kShortestLineWithoutName + w.name.size());
    });
    if (least > kMarkerFileLimit) return false;
    bool fits = true;
    ForEachUsaPhotoMapsWaypoint(waypoints, [&](const Waypoint& w) {
        if (!fits) return;
        AppendUtf16Le(bytes,
                      WaypointMarkerLine(w.longitude - longOffset, w.latitude - latOffset, w.name));
        fits = bytes.size() <= kMarkerFileLimit;
        ++count;
    });
    return fits;
}

WaypointMarkersResult WriteWaypointMarkers(const fs::path& waypointFile, const fs::path& markerFile,
                                           double latOffset, double longOffset) {
    WaypointMarkersResult result;
    std::error_code ec;
    const fs::file_status status = fs::status(markerFile, ec);
    const bool exists = fs::exists(status);
    // The new markers go after the old file's bytes, and the whole is written as a new
    // file that replaces the old one: a crash then leaves the old file or the new one,
    // never one that ends inside a record.
    std::vector<std::uint8_t> bytes;
    if (exists) {
        if (!fs::is_regular_file(status)) return result;
        plat::FileBytes old = plat::ReadWholeFile(markerFile, kMarkerFileLimit);
        if (old.status == plat::ReadStatus::TooLarge) {
            result.status = Status::TooLarge;
            return result;
        }
        if (old.status != plat::ReadStatus::Ok) return result;
        if (!IsUtf16Le(old.bytes)) {
            result.status = Status::NotUtf16;
            return result;
        }
        bytes = std::move(old.bytes);
    } else {
        bytes = MarkerFileHeader();
    }
    AppendUtf16Le(bytes, u"\n");

    const plat::FileBytes xml = plat::ReadWholeFile(waypointFile, kWaypointFileLimit);
    if (xml.status == plat::ReadStatus::Ok) {
        result.waypointsRead = true;
        const std::string_view text(reinterpret_cast<const char*>(xml.bytes.data()),
                                    xml.bytes.size());
        if (!AppendWaypointMarkers(text, latOffset, longOffset, bytes, result.count)) {
            result.count = 0;
            result.status = Status::TooLarge;
            return result;
        }
    }

    if (!plat::WriteFileAtomic(markerFile, bytes.data(), bytes.size())) {
        result.count = 0;
        return result;
    }
    result.status = exists ? Status::Appended : Status::Created;
    return result;
}

}  // namespace ravok
