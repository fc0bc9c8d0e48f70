// The distant-mountain steps, which alternate with MSTS's own route editors:
//   Step 0  Select Temporary Route: an empty extra route whose "tiles" folder receives
//           copies of the distant-mountain tiles, so MSTS's route editor builds their
//           terrain buffers as if they were standard tiles.
//   Step 1  Prepare Route: writes td/lo_td_idx.dat and switches the ".trk" Mountains
//           record on.
//   Step 3  Create Distant Mountain Terrain (from the grid) or Clone DM Terrain from
//           Std Terrain (from the route's standard tiles): heights into the selected
//           lo_tiles, then copies of them into the temporary route's "tiles".
//   Step 5  Copy DM Tiles back to Route: the tiles and their new buffers move from the
//           temporary route into the route's lo_tiles.
// and, outside the sequence, Create Distant Mountain Terrain to Specified Directory.
//
// Each step checks what it depends on before it writes: Prepare Route finds the ".trk"
// and its Mountains record before the index is written; Step 3 refuses a temporary
// route without a "tiles" folder; backups are all made before the first tile is
// written and a failed one stops the run; Step 5 checks every tile's size before it
// moves anything. A copy that fails is named in the step's last message and never
// counted as done.
//
// The runs work on copies of the route's tile lists and keep the application busy
// while they last, so nothing the windows let through meanwhile changes what they walk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "terrain_generator/app/runs/create_terrain_run.h"

namespace plat {
class SettingsStore;
}

namespace ravok {

class CRavok2App;
class CRavok2Doc;
class RouteChooser;

// Files and folders.
inline constexpr std::string_view kTdFolder = "td";
inline constexpr std::string_view kLoTdIndexFile = "lo_td_idx.dat";
inline constexpr std::string_view kLoTilesBackupFolder = "lo_tiles_backup";
inline constexpr std::uintmax_t kDistantHeightFileBytes = 8192;

// Step 0.
inline constexpr std::string_view kMsgTemporaryIsTheRoute =
    "The temporary route cannot be the route itself.\nChoose another, empty route as the "
    "temporary route.";

// Step 1.
inline constexpr std::string_view kMsgLoTdIndexExists =
    "A lo_td_idx.dat file already exists in your routes td directory. Are you sure you wish "
    "to overwrite it?\n(Overwriting can loose all DM tiles created)";
inline constexpr std::string_view kMsgNoTrkFile =
    "Can't locate trk file for selected route.\nRoute Preparation Failed";
inline constexpr std::string_view kMsgNoMountainsRecord =
    "Can't locate 'Mountains' record in trk file for selected route.\nRoute Preparation Failed";
inline constexpr std::string_view kMsgPreparationFailed = "Route Preparation Failed";
inline constexpr std::string_view kMsgRoutePrepared =
    "Route Prepared.\n\nComplete Step 2 by opening your route in the MSTS RGE,\ncreate the DM "
    "quadtree, and generate your intial lo_tiles.\n(Don't forget to 'Refresh Route Tiles' in "
    "RAVOK when you return)";

// Step 3 and the directory command.
inline constexpr std::string_view kMsgTemporaryTilesNotEmpty =
    "The tiles directory in the temporary route is not empty.\nAll files must be removed from "
    "this directory.\nDistant Mountain terrain creation aborted.";
inline constexpr std::string_view kMsgTemporaryTilesMissing =
    "The temporary route has no tiles directory:";
inline constexpr std::string_view kMsgCreationAborted =
    "Distant Mountain terrain creation aborted.";
inline constexpr std::string_view kMsgWrongDistantTileSize =
    "File size is not correct for a Distant Mountain Terrain Tile.\nTerrain Generation may "
    "corrupt the tiles.\nContinue?";
inline constexpr std::string_view kMsgCreationComplete =
    "\n\nDistant Mountain Terrain Creation Complete\n";
inline constexpr std::string_view kMsgCompleteStep4 =
    "\n\nComplete step 4 by opening the temporary route\nin the MSTS RE to create the terrain "
    "buffers.";
inline constexpr std::string_view kMsgCopyToTemporaryFailed =
    "Some files could not be copied into the temporary route, the first:";
inline constexpr std::string_view kMsgNothingCopied =
    "No file was copied: the temporary route's tiles folder was kept as it was.";
inline constexpr std::string_view kMsgCopiesPutBackLater =
    "The copies could not be taken back yet: the next run takes them back.";
inline constexpr std::string_view kStatusUpdatingLoTiles = "Updating Lo_Tiles";
inline constexpr std::string_view kStatusGeneratingLoTiles = "Generating Lo_Tiles";
inline constexpr std::string_view kStatusBackingUpLoTiles = "Backing-up lo_tiles";
inline constexpr std::string_view kLoTileChooserTitle = "Select MSTS Route Lo_Tile";

// Step 5.
inline constexpr std::string_view kMsgNoTemporaryTiles = "No tiles found in temporary route.";
inline constexpr std::string_view kMsgWrongTemporaryTileSize =
    "A tile has an incorrect file size for a Distant Mountain Terrain Tile.\nDid you select the "
    "proper Temporary Route?.\nTile copying aborted!";
inline constexpr std::string_view kMsgNoLoTilesFolder = "The route has no lo_tiles directory:";
inline constexpr std::string_view kMsgTileCopyingAborted = "Tile copying aborted!";
inline constexpr std::string_view kMsgNeedEFile =
    "Unable to locate a needed _e.raw file in temporary route.\nDid you remember to load the "
    "temporary route in the RE?\nContinue?";
inline constexpr std::string_view kMsgNeedNFile =
    "Unable to locate a needed _n.raw file in temporary route.\nDid you remember to load the "
    "temporary route in the RE?\nContinue?";
inline constexpr std::string_view kMsgNeedTFile =
    "Unable to locate a needed .t file in temporary route.  Continue?";
inline constexpr std::string_view kMsgLoTilesCopied =
    " lo_tiles copied to route.\n\nDistant Mountains are ready for viewing.";
inline constexpr std::string_view kMsgLoTilesCopiedOnly = " lo_tiles copied to route.";
inline constexpr std::string_view kMsgTilesNotCopied =
    "These tiles could not be copied into the route's lo_tiles:";
inline constexpr std::string_view kMsgTemporaryNotRemoved =
    "These files were copied into the route's lo_tiles, but their copies in the temporary "
    "route could not be removed; remove them before the next Create Distant Mountain "
    "Terrain:";

// "<updated> lo_tiles updated, <skipped> lo_tiles skipped"
std::string LoTileCountsText(int updated, int skipped);

// The bytes of td/lo_td_idx.dat: MSTS Unicode text of an empty tile list of size
// 67108864 and depth 6.
std::vector<std::uint8_t> LoTdIndexFileBytes();

// Where the ".trk" text's first "Mountains (" stands and what follows it.
enum class MountainsState { Missing, Off, On, Other };
struct MountainsRecord {
    MountainsState state = MountainsState::Missing;
    std::size_t byteOffset = 0;  // of the "M", when found
};
MountainsRecord FindMountainsRecord(const std::vector<std::uint8_t>& trk);

// The temporary route of Steps 3 and 5: "temporarypath" when set, else the folder
// chosen now ("Select temporary MSTS Route"), for this command only. nullopt when the
// chooser ended without a choice.
std::optional<std::filesystem::path> TemporaryRouteFolder(const CRavok2App& app,
                                                          RouteChooser& chooser);

// Step 0: the chooser; the chosen folder becomes "temporarypath", stored at once. True
// when it changed. The selected route itself is refused with a message, and the
// temporary route stays as it was.
bool SelectTemporaryRoute(CRavok2App& app, RouteChooser& chooser, plat::SettingsStore& store,
                          plat::Prompter& prompter);

// Step 1 on app.routeFolder.
RunOutcome PrepareRoute(CRavok2App& app, plat::Prompter& prompter);

// Step 3 from the document's grid, and its alternative from the route's standard tiles.
RunOutcome CreateDistantMountainTerrain(CRavok2App& app, CRavok2Doc& document,
                                        RouteChooser& chooser);
RunOutcome CloneDistantMountainTerrain(CRavok2App& app, CRavok2Doc& document,
                                       RouteChooser& chooser);

// Step 5.
// The removal of the temporary route's copies once a tile has reached the route; tests
// put a failing one in.
struct CopyBackFileOps {
    bool (*remove)(const std::filesystem::path& file) = plat::DeleteFile;
};
RunOutcome CopyDistantMountainTilesBack(CRavok2App& app, CRavok2Doc& document,
                                        RouteChooser& chooser, const CopyBackFileOps& ops = {});

// Every "*_y.raw" distant-mountain tile of the folder of a file that the user picks.
RunOutcome CreateDistantMountainTerrainToDirectory(CRavok2App& app, CRavok2Doc& document);

}  // namespace ravok
