#include "terrain_generator/app/tile_writing/tile_height_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "msts/terrain_file_check.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/grid_sampling.h"
#include "terrain_generator/app/tile_writing/route_check_stamp.h"
#include "terrain_generator/app/tile_writing/terrain_patch_ranges.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "terrain_generator/app/tile_writing/tile_sample_grid.h"
#include "terrain_generator/app/tile_writing/tile_work_buffer.h"
#include "terrain_generator/input/geodesy/utm.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

using Id = TerrainTokenId;

// No terrain file comes near this; a larger one is not read at all.
constexpr std::uintmax_t kMaxTerrainFileBytes = 64u << 20;
constexpr std::size_t kSuffixLength = 6;  // "_y.raw"

// The tile's box in the grid's coordinates (arc-seconds or UTM metres).
struct Box {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The box from the tile's four corners, shifted by the lat/long offsets. A UTM box
// projects all four corners of the geographic box, since with the meridians' convergence
// the largest easting need not lie at the largest latitude. Nothing when no corner lies
// on the map.
std::optional<Box> TileBox(int x, int z, int size, const ElevationGrid& grid,
                           const TileWriterSettings& settings) {
    double minLon = 360, maxLon = -360, minLat = 360, maxLat = -360;
    bool any = false;
    for (int i = 0; i <= 1; ++i) {
        for (int j = 0; j <= 1; ++j) {
            double lon = 0, lat = 0;
            if (TileIndexToLatLong(lon, lat, x + i * size, z + j * size) != kSampleLatLongOk)
                continue;
            any = true;
            lat += settings.latoffset;
            lon += settings.longoffset;
            minLon = std::min(minLon, lon);
            maxLon = std::max(maxLon, lon);
            minLat = std::min(minLat, lat);
            maxLat = std::max(maxLat, lat);
        }
    }
    if (!any) return std::nullopt;
    if (grid.isGeographic == 1)
        return Box{minLon * 3600, maxLon * 3600, minLat * 3600, maxLat * 3600};
    Box box{1e300, -1e300, 1e300, -1e300};
    for (double lat : {minLat, maxLat}) {
        for (double lon : {minLon, maxLon}) {
            double northing = 0, easting = 0;
            LatLongToUtm(kUtmWgs84, lat, lon, northing, easting, grid.utmZone);
            box.minX = std::min(box.minX, easting);
            box.maxX = std::max(box.maxX, easting);
            box.minY = std::min(box.minY, northing);
            box.maxY = std::max(box.maxY, northing);
        }
    }
    return box;
}

bool GridIsUsable(const ElevationGrid& grid) {
    return grid.IsLoaded() && grid.rows > 0 &&
           grid.samples.size() >= std::size_t(grid.columns) * std::size_t(grid.rows) &&
           grid.spacing > 0 && std::isfinite(grid.spacing);
}

int Refuse(plat::Prompter& prompter, std::string_view text) {
    prompter.Message(text);
    return 0;
}

void PutFloatToken(std::span<std::uint8_t> file, std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int b = 0; b < 4; ++b) file[at + b] = static_cast<std::uint8_t>(bits >> (8 * b));
}

// The batched form of the closing writes: the same bytes as the in-place writes give,
// queued for the run's commit.
int QueueTileFiles(plat::FileReplacementBatch& batch, const std::filesystem::path& folder,
                   const std::string& tileName, const std::filesystem::path& heightFile,
                   const std::filesystem::path& terrainFile,
                   std::span<const std::uint8_t> terrainBytes, std::int32_t patchesPerSide,
                   const TileWorkBuffer& buffer, const HeightQuantisation& q,
                   const std::vector<std::uint8_t>& heights, const TileWriterSettings& settings,
                   plat::Prompter& prompter, TileRunCounters& counters) {
    std::vector<std::uint8_t> terrain(terrainBytes.begin(), terrainBytes.end());
    const auto floorAt = FindTerrainTokenValue(terrain, Id::Floor);
    const auto scaleAt = FindTerrainTokenValue(terrain, Id::Scale);
    if (!floorAt || !scaleAt) return Refuse(prompter, kMsgNoFloor);
    PutFloatToken(terrain, *floorAt, static_cast<float>(q.floor));
    PutFloatToken(terrain, *scaleAt, q.scale);
    if (!PutPatchRanges(terrain, ComputePatchRanges(buffer, patchesPerSide, q)))
        return Refuse(prompter, "can't write the patch ranges of " + terrainFile.string());

    // A file that cannot be written is said as such, with the system's reason: the
    // tile's tokens are all there.
    if (!batch.Add(heightFile, heights.data(), heights.size()))
        return Refuse(prompter, TileWriteFailureText(tileName, *batch.Failure(), 1));
    // A terrain file that could not be opened for writing in place is not replaced.
    if (!batch.Add(terrainFile, terrain.data(), terrain.size(), true)) {
        const plat::ReplacementFailure failure = *batch.Failure();
        batch.DiscardLast();
        return Refuse(prompter, TileWriteFailureText(tileName, failure, 1));
    }
    if (settings.deleteBuffers == 1) {
        batch.AddRemoval(plat::ResolvePath(folder, tileName + "_n.raw"));
        batch.AddRemoval(plat::ResolvePath(folder, tileName + "_e.raw"));
    }
    ++counters.updatedTileCount;
    return 1;
}

}  // namespace

std::string TileWriteFailureText(std::string_view tileName, const plat::ReplacementFailure& failure,
                                 int tilesInCommit) {
    std::string text = "can't write tile " + std::string(tileName) + ": " + failure.file.string() +
                       ": " + plat::SystemErrorText(failure.error) + ".\n";
    if (!failure.putBack)
        return text +
               "The tile could not be put back yet: the next run, or opening the route in the "
               "editor, puts it back as it was.";
    if (tilesInCommit <= 1) return text + "The tile was kept as it was.";
    return text + "The tile was kept as it was, and so were the " +
           std::to_string(tilesInCommit - 1) +
           " other tiles written with it; they are not counted as updated.";
}

int GenerateTileTerrain(const std::filesystem::path& folder, std::string& fileName,
                        const ElevationGrid& grid, plat::Prompter& prompter, int isDistantMountain,
                        const TileWriterSettings& settings, TileRunCounters& counters,
                        plat::FileReplacementBatch* batch) {
    // A tile written on its own first puts back what a write killed half-way left in its
    // folder (a run does so once for all its tiles): the files read below are whole.
    if (!batch) plat::RecoverReplacements(folder);
    // Paths. The name comes from a folder listing; only a real tile name is used.
    const std::string heightFileName = fileName;
    const auto tileName = msts::TileNameOfHeightFile(heightFileName);
    fileName.resize(fileName.size() >= kSuffixLength ? fileName.size() - kSuffixLength : 0);
    if (!tileName) return Refuse(prompter, "can't decode tile name " + heightFileName);
    const std::filesystem::path heightFile = plat::ResolvePath(folder, heightFileName);
    const std::filesystem::path terrainFile = plat::ResolvePath(folder, *tileName + ".t");

    // Tokens. A terrain file that cannot be read has none.
    plat::FileBytes terrain = plat::ReadWholeFile(terrainFile, kMaxTerrainFileBytes);
    if (terrain.status != plat::ReadStatus::Ok) terrain.bytes.clear();
    const std::span<const std::uint8_t> tFile(terrain.bytes);
    // A file the editor refuses as damaged is named as such, not as one missing a value:
    // none of its values is read or patched.
    if (terrain.status == plat::ReadStatus::Ok && !msts::IsReadableTerrainFile(tFile))
        return Refuse(prompter, "can't read damaged terrain file " + terrainFile.string());
    const auto n = IntTerrainToken(tFile, Id::GridCount);
    if (!n) return Refuse(prompter, kMsgNoGridCount);
    if (!FloatTerrainToken(tFile, Id::GridSpacing)) return Refuse(prompter, kMsgNoGridSpacing);
    const auto p = IntTerrainToken(tFile, Id::PatchesPerSide);
    if (!p) return Refuse(prompter, kMsgNoSubtileCount);
    if (!IsWritableTileLayout(*n, *p))
        return Refuse(prompter, "can't use tile " + *tileName + ": gridcount " +
                                    std::to_string(*n) + " with subtilecount " +
                                    std::to_string(*p));

    // Tile box and overlap.
    int x = 0, z = 0;
    const int size = msts::DecodeTileName(x, z, *tileName);
    const auto box = GridIsUsable(grid) ? TileBox(x, z, size, grid, settings) : std::nullopt;
    if (!box || !(grid.west <= box->maxX && grid.east >= box->minX && grid.south <= box->maxY &&
                  grid.north >= box->minY)) {
        ++counters.skippedTileCount;
        return 1;
    }

    // Existing heights.
    TileWorkBuffer buffer(*n);
    const auto oldFloor = FloatTerrainToken(tFile, Id::Floor);
    const auto oldScale = FloatTerrainToken(tFile, Id::Scale);
    if (settings.retaindata == 1 || settings.ignore == 1) {
        if (!oldFloor || !oldScale) return Refuse(prompter, kMsgNoFloor);
        ReadExistingTileHeights(heightFile, *oldFloor, *oldScale, buffer);
    }

    // Sampling.
    double c0 = 0, r0 = 0;
    TileToSampleIndex(x, z, c0, r0);
    const std::int64_t column0 = std::int64_t(c0), row0 = std::int64_t(r0);
    const std::int64_t step = std::int64_t(kMaxTileGridCount / *n) * size;
    const std::int64_t d = isDistantMountain ? 1 : 0;
    const std::int64_t eastSamples = settings.east / 8;  // toward zero, as always
    const std::int64_t northSamples = settings.north / 8;
    const GridSamplingOptions sampling{settings.fillseams == 1,
                                       settings.selectiveOffsetEnabled == 1,
                                       settings.selectiveThreshold, settings.selectiveElevation};
    GridSampler sample(grid, sampling);
    double max = 0.0, min = 1e15;
    int computed = 0;
    std::optional<UtmParallel> parallel;
    // A row's positions are worked out in a loop of their own: no sample's depends on
    // another's, so the processor overlaps their divisions instead of waiting for each.
    std::array<double, kMaxTileGridCount> lons{}, lats{};
    std::array<bool, kMaxTileGridCount> placed{};
    for (int row = 1; row <= *n; ++row) {
        const std::int64_t r = row0 + (1 - row - d) * step + northSamples;
        const SampleRowLatLong rowLatLong{double(r)};
        for (int column = 1; column <= *n; ++column) {
            const std::int64_t c = column0 + (column - 1) * step - eastSamples;
            const std::size_t k = std::size_t(column - 1);
            // A sample in one of the projection's gaps has no position: no height.
            placed[k] = rowLatLong(double(c), lons[k], lats[k]) == kSampleLatLongOk;
        }
        for (int column = 1; column <= *n; ++column) {
            double& cell = buffer.At(column, row);
            if (!(settings.ignore == 1 && cell >= kNoHeightBelow)) {
                const std::size_t k = std::size_t(column - 1);
                std::optional<double> h;
                if (placed[k]) {
                    const double lat = lats[k] + settings.latoffset;
                    const double lon = lons[k] + settings.longoffset;
                    if (grid.isGeographic == 1) {
                        h = sample(lon * 3600, lat * 3600);
                    } else {
                        // A row of samples lies on one parallel: its latitude terms are
                        // worked out once, the same bits a full projection would give.
                        if (!parallel || std::bit_cast<std::uint64_t>(parallel->latitude) !=
                                             std::bit_cast<std::uint64_t>(lat))
                            parallel = UtmParallelOf(kUtmWgs84, lat);
                        double northing = 0, easting = 0;
                        LatLongToUtmOnParallel(*parallel, lon, northing, easting, grid.utmZone);
                        h = sample(easting, northing);
                    }
                }
                if (h) {
                    cell = *h + settings.elev;
                    ++computed;
                } else if (settings.retaindata != 1) {
                    cell = kMissingHeight;
                }
            }
            if (cell >= kNoHeightBelow) {
                max = std::max(max, cell);
                min = std::min(min, cell);
            }
        }
    }
    if (computed == 0) {
        ++counters.skippedTileCount;
        return 1;
    }

    // Everything the writes below rely on, before the first of them.
    if (!oldFloor || !oldScale) return Refuse(prompter, kMsgNoFloor);
    return WriteTileFiles(folder, *tileName, heightFile, terrainFile, tFile, *p, buffer, min, max,
                          settings, prompter, counters, batch);
}

int WriteTileFiles(const std::filesystem::path& folder, const std::string& tileName,
                   const std::filesystem::path& heightFile,
                   const std::filesystem::path& terrainFile,
                   std::span<const std::uint8_t> terrainBytes, std::int32_t patchesPerSide,
                   TileWorkBuffer& buffer, double min, double max,
                   const TileWriterSettings& settings, plat::Prompter& prompter,
                   TileRunCounters& counters, plat::FileReplacementBatch* batch) {
    if (!HasPatchRecordsAtEnd(terrainBytes, patchesPerSide))
        return Refuse(prompter, "can't use tile " + tileName +
                                    ": its patch records are not at the end of " +
                                    terrainFile.string());

    const HeightQuantisation q = QuantisationForRange(min, max);
    // The mark goes on the heights as they will be stored: the seam fill may turn an
    // earlier place into a full run of heights, and the check would stop there.
    if (settings.tileseams == 1) FillTileSeams(buffer);
    ApplyRouteCheckStamp(buffer, tileName, q);

    const std::vector<std::uint8_t> heights = EncodeHeightFile(buffer, q);
    if (batch)
        return QueueTileFiles(*batch, folder, tileName, heightFile, terrainFile, terrainBytes,
                              patchesPerSide, buffer, q, heights, settings, prompter, counters);
    // A tile written on its own is a batch of one: its height and terrain files are each
    // replaced whole, never patched in place, so a crash leaves each of them old or new.
    plat::FileReplacementBatch own(folder);
    if (!QueueTileFiles(own, folder, tileName, heightFile, terrainFile, terrainBytes,
                        patchesPerSide, buffer, q, heights, settings, prompter, counters))
        return 0;
    if (!own.Commit()) {
        --counters.updatedTileCount;
        return Refuse(prompter, TileWriteFailureText(tileName, *own.Failure(), 1));
    }
    return 1;
}

int GenerateTileTerrain(const std::filesystem::path& folder, std::string& fileName,
                        CRavok2Doc& document, int isDistantMountain,
                        const TileWriterSettings& settings, TileRunCounters& counters,
                        plat::FileReplacementBatch* batch) {
    return GenerateTileTerrain(folder, fileName, document.grid(), document.prompter(),
                               isDistantMountain, settings, counters, batch);
}

}  // namespace ravok
