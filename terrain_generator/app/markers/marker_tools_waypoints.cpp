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

// An existing marker file is rewritten whole with the new markers at its end; one larger
// than this is no marker file of a route.
constexpr std::uintmax_t kMarkerFileLimit = std::uintmax_t(256) << 20;

// True when `bytes` start with the UTF-16LE byte-order mark and have an even length.
bool IsUtf16Le(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

}  // namespace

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
        for (const Waypoint& w : ReadUsaPhotoMapsWaypoints(text)) {
            AppendUtf16Le(bytes, WaypointMarkerLine(w.longitude - longOffset,
                                                    w.latitude - latOffset, w.name));
            ++result.count;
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
