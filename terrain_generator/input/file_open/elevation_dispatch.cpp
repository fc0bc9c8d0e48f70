#include "terrain_generator/input/file_open/elevation_dispatch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "platform/text.h"
#include "terrain_generator/input/archives/gzip_expand.h"
#include "terrain_generator/input/archives/private_temp_folder.h"
#include "terrain_generator/input/dem/dem_a_record.h"
#include "terrain_generator/input/dem/microdem_reader.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/file_open/geotiff_reader.h"
#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/file_open/srtm_reader.h"
#include "terrain_generator/input/file_open/xyz_reader.h"
#include "terrain_generator/input/sdts/tar_sdts_extract.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

// The name a .gz file expands under: its own name less ".gz". A name that would leave
// nothing usable (".gz", "..gz") expands under a fixed name instead, so the expanded
// file always lies inside the folder.
fs::path ExpandedName(const fs::path& gz) {
    std::string name = gz.filename().string();
    name.resize(name.size() >= 3 ? name.size() - 3 : 0);
    if (name.empty() || name == "." || name == "..") name = "expanded";
    return name;
}

// A DEM, MICRODEM DEM or SDTS tar archive, told apart by its first 512 bytes and read
// in place. `temp` is the load's private folder, made here when the SDTS path needs one.
int LoadDemByContent(const fs::path& file, CRavok2Doc& doc, plat::Progress& progress,
                     const ReaderSettings& settings, std::optional<PrivateTempFolder>& temp) {
    plat::Prompter& prompter = doc.prompter();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(plat::OpenRegularFileForReading(file),
                                                       &std::fclose);
    std::array<unsigned char, kDemClassifyBytes> head{};
    if (!in || std::fread(head.data(), 1, head.size(), in.get()) != head.size() ||
        std::fseek(in.get(), 0, SEEK_SET) != 0) {
        prompter.Message(kMsgDemOpenError);
        return 0;
    }

    DemARecord header;
    std::int32_t result = 1;
    switch (ClassifyDemHeader(head)) {
    case DemContent::SdtsTar:
        if (!temp) temp = PrivateTempFolder::Create();
        if (!temp) {
            prompter.Message(kMsgDemOpenError);
            return 0;
        }
        // Takes the file over and closes it.
        result = ExtractSdtsTar(in.release(), head, doc.grid(), prompter, progress, temp->path(),
                                settings);
        break;
    case DemContent::Microdem:
        result = ReadMicrodemDem(in.get(), header, doc, progress, settings);
        break;
    case DemContent::UsgsAscii:
        result = ReadUsgsAsciiDem(in.get(), header, doc, progress, settings);
        break;
    }
    if (result != 0) {
        prompter.Message(kMsgAbortingProcessing);
        return 0;
    }
    return 1;
}

int LoadByFormat(ElevationFormat format, const fs::path& file, CRavok2Doc& doc,
                 plat::Progress& progress, const ReaderSettings& settings,
                 std::optional<PrivateTempFolder>& temp) {
    switch (format) {
    case ElevationFormat::Srtm:
        return ReadSrtmHgt(file.string(), doc, progress, settings) == 1;
    case ElevationFormat::Rvk:
        return ReadRvkFile(file.string(), doc, progress, settings) == 1;
    case ElevationFormat::GeoTiff:
        return ReadGeoTiffDem(file.string(), doc, progress, settings) == 1;
    case ElevationFormat::ArchiveOrDem:
        return LoadDemByContent(file, doc, progress, settings, temp);
    case ElevationFormat::Xyz:
        return ReadXyzFile(file, doc, progress, settings) == 1;
    }
    return 0;
}

// The most a .gz file may expand to for the reader its expanded name selects. An SRTM
// tile has one of two sizes. The other readers take files as large as their grids, so
// there the bound is the cost rule of the GeoTIFF reader: any file up to a full
// 1-arc-second tile's samples and more, beyond that no more than a ratio no elevation
// data reaches (a file of one repeated value does; it is built to cost, not to be read).
std::uintmax_t ExpansionLimit(ElevationFormat format, const fs::path& gz) {
    if (format == ElevationFormat::Srtm) return kHgtSize1Second;
    const std::uintmax_t size = plat::FileSize(gz).value_or(0);
    const std::uintmax_t byRatio =
        size > kGunzipFreeExpansion / kGunzipExpansionRatio ? size * kGunzipExpansionRatio : 0;
    return std::max(kGunzipFreeExpansion, byRatio);
}

// Expands the file and reads what it held: an SRTM tile, RVK grid, GeoTIFF or XYZ text
// by the name it expands under, anything else by its contents.
int LoadGzip(const fs::path& gz, CRavok2Doc& doc, plat::Progress& progress,
             const ReaderSettings& settings) {
    std::optional<PrivateTempFolder> temp = PrivateTempFolder::Create();
    const fs::path expanded = temp ? temp->path() / ExpandedName(gz) : fs::path();
    const std::string name = expanded.filename().string();
    ElevationFormat format = FormatForName(name);
    if (format == ElevationFormat::Xyz && !plat::EndsWithNoCase(name, "xyz"))
        format = ElevationFormat::ArchiveOrDem;
    const GunzipResult expandedResult =
        temp ? GunzipToFile(gz, expanded, ExpansionLimit(format, gz)) : GunzipResult::WriteError;
    if (expandedResult != GunzipResult::Ok) {
        doc.prompter().Message(expandedResult == GunzipResult::TooLarge ? kMsgGzipTooLarge
                                                                        : kMsgDemOpenError);
        return 0;
    }
    return LoadByFormat(format, expanded, doc, progress, settings, temp);
}

}  // namespace

ElevationFormat FormatForName(std::string_view path) {
    if (plat::EndsWithNoCase(path, "hgt")) return ElevationFormat::Srtm;
    if (plat::EndsWithNoCase(path, "rvk")) return ElevationFormat::Rvk;
    if (plat::EndsWithNoCase(path, "tif")) return ElevationFormat::GeoTiff;
    if (plat::EndsWithNoCase(path, "dem") || plat::EndsWithNoCase(path, ".gz") ||
        plat::EndsWithNoCase(path, "tar"))
        return ElevationFormat::ArchiveOrDem;
    return ElevationFormat::Xyz;
}

DemContent ClassifyDemHeader(std::span<const unsigned char, kDemClassifyBytes> head) {
    if (std::memcmp(head.data() + 257, "ustar", 5) == 0) return DemContent::SdtsTar;
    // Letters, digits, punctuation and the space: ASCII 0x20..0x7E, whatever the locale.
    for (const unsigned char c : head)
        if (c < 0x20 || c > 0x7E) return DemContent::Microdem;
    return DemContent::UsgsAscii;
}

bool AsksHeightUnit(std::string_view path) {
    if (plat::EndsWithNoCase(path, ".gz")) path.remove_suffix(3);
    return plat::EndsWithNoCase(path, "xyz");
}

int LoadElevationFile(const fs::path& path, CRavok2Doc& doc, plat::Progress& progress,
                      const ReaderSettings& settings) {
    progress.SetPos(0);
    progress.SetText(kStatusScanningSpacing);
    progress.Pump();

    const std::string name = path.string();
    int result = 0;
    if (plat::EndsWithNoCase(name, ".gz")) {
        result = LoadGzip(path, doc, progress, settings);
    } else {
        std::optional<PrivateTempFolder> temp;
        result = LoadByFormat(FormatForName(name), path, doc, progress, settings, temp);
    }
    // A reader that fails after placing samples leaves them in the grid, and the view
    // colours them by this range.
    if (!doc.grid().samples.empty()) ComputeElevationRange(doc.grid());
    return result;
}

std::string CannotOpenMessage(std::string_view path, std::string_view reason) {
    return std::string(kMsgCannotOpenFile) + "\n" + std::string(path) + "\n" + std::string(reason);
}

ElevationFileLoader MakeElevationFileLoader(std::function<ReaderSettings()> settings) {
    return [settings = std::move(settings)](CRavok2Doc& doc, const std::string& path) {
        // A file that is not there, or may not be read, is said to be so before a reader
        // blames its contents (and before the height of a file that cannot be read is
        // asked).
        if (const std::optional<std::string> why = plat::WhyFileCannotBeRead(path)) {
            doc.prompter().Message(CannotOpenMessage(path, *why));
            return LoadOutcome::CannotOpen;
        }
        if (AsksHeightUnit(path)) {
            const std::optional<std::int32_t> unit = doc.statusWindows().AskHeightScale();
            if (!unit) return LoadOutcome::Cancelled;
            doc.grid().heightUnits = *unit;
        }
        const std::unique_ptr<plat::Progress> status =
            doc.statusWindows().OpenStatus(kStatusBeginning);
        const ReaderSettings current = settings ? settings() : ReaderSettings{};
        return LoadElevationFile(path, doc, *status, current) == 1 ? LoadOutcome::Loaded
                                                                   : LoadOutcome::Failed;
    };
}

}  // namespace ravok
