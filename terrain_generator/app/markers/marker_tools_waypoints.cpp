#include "terrain_generator/app/markers/marker_tools_waypoints.h"

#include <cstdio>
#include <memory>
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

// True when `file` starts with the UTF-16LE byte-order mark and has an even length.
bool IsUtf16LeFile(const fs::path& file, std::uintmax_t size) {
    if (size < 2 || size % 2 != 0) return false;
    auto in = plat::FileStream::Open(file, plat::FileStream::Mode::Read);
    unsigned char bom[2];
    return in && in->Read(bom, 2) == 2 && bom[0] == 0xFF && bom[1] == 0xFE;
}

bool AppendToFile(const fs::path& file, std::uintmax_t oldSize,
                  const std::vector<std::uint8_t>& bytes) {
    auto out = plat::FileStream::Open(file, plat::FileStream::Mode::Append);
    if (!out) return false;
    out->Write(bytes.data(), bytes.size());
    if (out->Close()) return true;
    // Leave the file as it was rather than with half a batch at its end.
    std::error_code ec;
    fs::resize_file(file, oldSize, ec);
    return false;
}

}  // namespace

WaypointMarkersResult WriteWaypointMarkers(const fs::path& waypointFile, const fs::path& markerFile,
                                           double latOffset, double longOffset) {
    WaypointMarkersResult result;
    std::error_code ec;
    const fs::file_status status = fs::status(markerFile, ec);
    const bool exists = fs::exists(status);
    std::uintmax_t oldSize = 0;
    std::vector<std::uint8_t> bytes;
    if (exists) {
        if (!fs::is_regular_file(status)) return result;
        oldSize = fs::file_size(markerFile, ec);
        if (ec) return result;
        if (!IsUtf16LeFile(markerFile, oldSize)) {
            result.status = Status::NotUtf16;
            return result;
        }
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

    if (exists) {
        if (!AppendToFile(markerFile, oldSize, bytes)) {
            result.count = 0;
            return result;
        }
        result.status = Status::Appended;
    } else {
        if (!plat::WriteFileAtomic(markerFile, bytes.data(), bytes.size())) {
            result.count = 0;
            return result;
        }
        result.status = Status::Created;
    }
    return result;
}

}  // namespace ravok
