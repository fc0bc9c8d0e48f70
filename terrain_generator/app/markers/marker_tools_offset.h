// Offset Markers: every marker of a marker file moved from another horizontal datum to
// WGS 84 and then by an offset in degrees, written to a new marker file. The old
// destination is kept as "<destination>.ravok.bak".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terrain_generator/input/geodesy/datum_shift.h"

namespace ravok {

// The datums the marker dialog offers, in its list order.
inline constexpr std::string_view kMarkerDatumEntries[] = {"WGS84", "WGS72", "NAD83", "NAD27",
                                                           "OS GRID"};
// The DatumTable row of a list index of the marker dialog; any other index is WGS 84.
int MarkerDatumRow(int listIndex);

// The name of the file the new markers are written to first, in the destination's
// folder.
inline constexpr std::string_view kMarkerTempName = "ravoktempaaa.mkr";
inline constexpr std::string_view kMarkerBackupSuffix = ".ravok.bak";

struct MarkerShift {
    int datum = kDatumWgs84;  // DatumTable row of the source's positions
    double east = 0.0;        // degrees subtracted from every longitude after the shift
    double north = 0.0;       // degrees subtracted from every latitude
};

struct OffsetMarkersResult {
    enum class Status {
        Written,           // the destination holds the moved markers
        SourceUnreadable,  // not an MSTS Unicode text file: nothing written
        WriteFailed,       // destination unchanged, temp file kept
    };
    Status status = Status::SourceUnreadable;
    int count = 0;  // markers written
    std::filesystem::path tempFile;
};

// The marker file that Offset Markers writes for the bytes of a source marker file: every
// top-level "marker" block (longitude, latitude, name, fourth value) shifted, and their
// count; nullopt when the bytes are not MSTS Unicode text.
struct OffsetMarkerText {
    std::vector<std::uint8_t> bytes;
    int count = 0;
};
std::optional<OffsetMarkerText> OffsetMarkerBytes(const std::uint8_t* data, std::size_t size,
                                                  const MarkerShift& shift);

// Reads every top-level "marker" block of `source` (longitude, latitude, name, fourth
// value), writes them shifted into the temporary file beside `destination` (flushed to
// disk), then replaces `destination`: the old file is copied to the backup first (a
// backup left by an earlier run is replaced), and only once it is, or when there was no
// old file, does the temporary file take the destination's name in one rename, so that
// the destination is never missing. `source` may be `destination`.
OffsetMarkersResult OffsetMarkerFile(const std::filesystem::path& source,
                                     const std::filesystem::path& destination,
                                     const MarkerShift& shift);

}  // namespace ravok
