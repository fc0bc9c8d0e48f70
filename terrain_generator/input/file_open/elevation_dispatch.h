// The one entry through which File Open and Merge DEM read an elevation file: the
// reader is chosen by the last three letters of the name and, for DEM files and
// archives, by the file's first 512 bytes. gzip files are expanded first, into a
// private folder that the load removes again, and the expanded file is dispatched by
// its own name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "terrain_generator/input/grid/reader_settings.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace plat {
class Progress;
}

namespace ravok {

inline constexpr std::string_view kMsgAbortingProcessing = "Aborting Processing";
inline constexpr std::string_view kMsgDemOpenError = "Error opening input DEM file";
inline constexpr std::string_view kMsgCannotOpenFile = "The file cannot be opened:";
inline constexpr std::string_view kStatusScanningSpacing = "Scanning for grid spacing.";
// Shown when a .gz file expands past what the reader of its contents could take.
inline constexpr std::string_view kMsgGzipTooLarge =
    "The compressed file expands to more than an elevation file of its kind holds.";
// A .gz file may always expand to this much (more than a full 1-arc-second tile as
// samples, text or archive), and beyond it to this many times its own size.
inline constexpr std::uintmax_t kGunzipFreeExpansion = std::uintmax_t{64} << 20;
inline constexpr std::uintmax_t kGunzipExpansionRatio = 160;

inline constexpr std::size_t kDemClassifyBytes = 512;

enum class ElevationFormat {
    Srtm,          // "hgt"
    Rvk,           // "rvk"
    GeoTiff,       // "tif"
    ArchiveOrDem,  // "dem", ".gz", "tar": decided by the contents
    Xyz,           // any other name
};

// By the last three characters of `path`, without regard to ASCII case; a shorter
// path is XYZ text.
ElevationFormat FormatForName(std::string_view path);

enum class DemContent {
    SdtsTar,    // "ustar" at offset 257
    UsgsAscii,  // nothing but printable ASCII and spaces
    Microdem,   // anything else: line ends, tabs, binary bytes
};
DemContent ClassifyDemHeader(std::span<const unsigned char, kDemClassifyBytes> head);

// True when opening `path` asks the height-unit question first: its name, less a
// final ".gz", ends in "xyz" (any case).
bool AsksHeightUnit(std::string_view path);

// Reads the file into the document's grid, or merges it in when mergeMode is 1,
// showing the readers' messages ("Aborting Processing" after a DEM, MICRODEM or SDTS
// reader's own). 1 when the grid was read or merged, 0 otherwise; the caller adds
// "Loading DEM data failed" or "Merging DEM data failed". Whenever the grid holds
// samples afterwards its elevation range is brought up to date, also after a reader
// that failed part way.
int LoadElevationFile(const std::filesystem::path& path, CRavok2Doc& doc, plat::Progress& progress,
                      const ReaderSettings& settings);

// "The file cannot be opened:", the path and the system's reason, a line each.
std::string CannotOpenMessage(std::string_view path, std::string_view reason);

// The document's file loader (CRavok2Doc::SetFileLoader): a file that cannot be opened
// is refused first with the system's reason (CannotOpen); then it asks the height unit for XYZ
// names through the document's status windows (Cancelled when declined, before anything
// is read), shows the status window with "Beginning" and runs LoadElevationFile with the
// settings `settings` gives at the time of the load.
ElevationFileLoader MakeElevationFileLoader(std::function<ReaderSettings()> settings);

}  // namespace ravok
