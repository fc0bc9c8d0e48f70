// The steps every run over a folder of tiles shares: the Create Terrain runs, their
// distant-mountain forms and the route check. A run lists its folder once, says which
// files are no tiles, backs the tiles up before the first is written, and publishes its
// counts on the application as it goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msts/route_folders.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"

namespace plat {
class Prompter;
struct ReplacementFailure;
}  // namespace plat

namespace ravok {

class CRavok2App;

// "<tile>.t" for "<tile>_y.raw".
std::string TerrainFileNameOf(const std::string& heightFileName);

// "<from>\nto <to>.": the two ends of a copy that failed.
std::string CopyFailure(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies each tile's height file and terrain file into the backup folder, replacing
// older copies. The first copy that fails (or the folder that cannot be made) stops the
// pass: its message says which file, and that no tile has been written yet.
std::optional<std::string> BackUpTiles(const std::filesystem::path& tileFolder,
                                       const std::filesystem::path& backupFolder,
                                       const std::vector<std::string>& heightFileNames);

// Puts back what a run killed half-way left in `folder` (see RecoverReplacements), so the
// run starts from whole tiles. False after a message when that cannot be done: the run
// must not write there then.
bool RecoverTileFolder(const std::filesystem::path& folder, plat::Prompter& prompter);

// The message of a commit of `tiles` tiles in `folder` that failed: the tile and file
// that failed, the system's reason, and that the tiles were kept as they were (or are
// put back by the folder's next user).
std::string CommitFailureText(const std::filesystem::path& folder,
                              const plat::ReplacementFailure& failure, int tiles);

// The run's counts, where the status windows and the report read them.
void PublishCounts(CRavok2App& app, const TileRunCounters& counters);

// The message naming the height files whose names are no tile names (at most 20 named).
std::string NotTilesMessage(const std::vector<std::string>& names);

// The message naming the height files passed over for a twin of another letter case,
// each with the one used instead (at most 20 named).
std::string PassedOverMessage(const std::vector<msts::PassedOverHeightFile>& files);

// Asks for one tile of the folder to write, starting in the installation's routes.
// The folder, or nullopt when the user cancels.
std::optional<std::filesystem::path> ChooseTileFolder(const CRavok2App& app,
                                                      plat::Prompter& prompter,
                                                      std::string_view title);

struct FolderTiles {
    std::vector<msts::HeightFile> tiles;  // to be written, in the listing's order
    int total = 0;                        // tiles, files that are no tiles, twins
};

// The tiles of `folder` for a run to write: one listing; a folder without height files
// is said and stops the run (nullopt); files that are no tiles, and files passed over for
// a twin of the same name in another letter case, are counted as skipped and named; with backups
// on, every tile is copied into `backupFolder` first, and a copy that fails stops the run.
std::optional<FolderTiles> ListTilesForRun(CRavok2App& app, plat::Prompter& prompter,
                                           const std::filesystem::path& folder,
                                           const std::filesystem::path& backupFolder,
                                           TileRunCounters& counters);

}  // namespace ravok
