// The folders of an MSTS route that both programs read, the one listing of a tile
// folder's height files ("*_y.raw") that every tile pass starts from, and the listing
// of an installation's route folders that the route choosers offer.
//
// Each listing is one folder search, sorted as the installation's own listing is
// (without regard to case): a pass works through exactly what it found, so tiles that
// MSTS's editor (or a copy) adds meanwhile cannot overrun it; they appear next time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msts {

inline constexpr std::string_view kHeightFilePattern = "*_y.raw";
inline constexpr std::string_view kStandardTileFolder = "tiles";
inline constexpr std::string_view kDistantTileFolder = "lo_tiles";

struct HeightFile {
    std::string fileName;                 // as found, with its "_y.raw" ending in any case
    std::optional<std::string> tileName;  // without the ending; nullopt: no tile name
    std::uintmax_t size = 0;              // bytes; 0 when it cannot be examined
};

// A height file left out of a listing because another file of the folder has the same
// name but for letter case (say "-11f77284_y.raw" beside "-11F77284_y.raw"): on the
// installation's own system the two are one file, one tile.
struct PassedOverHeightFile {
    std::string fileName;  // the one left out
    std::string keptName;  // the one listed in its place
};

// Every height file of `folder` (folders of that name are left out), in the listing's
// order. A folder that is missing or cannot be read gives an empty list. Of names that
// differ only in letter case one is listed, the one a lookup of the name in any other
// spelling finds (the first in the listing's order, as ResolvePath takes it); the others
// go to `passedOver`, when given, so that the caller can say so.
std::vector<HeightFile> ListHeightFiles(const std::filesystem::path& folder,
                                        std::vector<PassedOverHeightFile>* passedOver = nullptr);

struct TileHeightFiles {
    std::vector<HeightFile> tiles;      // those named by a tile name, in listing order
    std::vector<std::string> notTiles;  // the other file names, for the runs' messages
};

// The listing split by whether the names are tile names.
TileHeightFiles SplitByTileName(std::vector<HeightFile> files);

// The route folders matching `searchPattern` ("folder/pattern", e.g. "<msts>/Routes/*";
// the folder is found without regard to case, as on the installation's own system):
// sub-folders only, never a name beginning with ".", sorted as the installation lists
// them. nullopt when the folder is missing or cannot be read; an empty list when it can
// but holds no routes.
std::optional<std::vector<std::string>> ListRouteFolders(std::string_view searchPattern);

struct RouteFolderSearch {
    std::vector<std::string> routes;  // as ListRouteFolders lists them
    // True when the search found any entry at all, files and hidden folders included,
    // counting "." and ".." as the installation's own search does when the pattern
    // matches them: a search that finds nothing is reported by some callers.
    bool foundAnything = false;
};

// The same listing with whether the search found anything; nullopt as there.
std::optional<RouteFolderSearch> SearchRouteFolders(std::string_view searchPattern);

}  // namespace msts
