// The two terrain runs that write standard tiles from the loaded grid: the selected
// tiles of the route ("Create Route Terrain"), and every tile of a folder the user picks
// ("Create Terrain to Specified Directory"). Both show the status window, back the
// tiles up first when backups are on, write tile by tile with the tile height writer,
// let the status window repaint between tiles, and end with the report of updated and
// skipped tiles.
//
// With backups on, every backup copy is made before the first tile is written, and a
// copy that fails stops the run with a message while every tile is still as it was:
// the user asked for backups, so nothing is overwritten without one.
//
// The run works on a copy of the tile list and marks the application busy for its
// whole length, so nothing that the windows let through meanwhile can change what it
// walks over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "terrain_generator/app/tile_writing/tile_height_writer.h"

namespace ravok {

class CRavok2App;
class CRavok2Doc;

inline constexpr std::string_view kStatusUpdatingTiles = "Updating Tiles";
inline constexpr std::string_view kStatusGeneratingTiles = "Generating Tiles";
inline constexpr std::string_view kStatusReadingTerrain = "Reading terrain data.";
inline constexpr std::string_view kStatusBackingUp = "Backing-up tiles";
inline constexpr std::string_view kBackupFolder = "tiles_backup";

inline constexpr std::string_view kReportCaption = "Extraction Report";

// The directory command's file chooser.
inline constexpr std::string_view kTileChooserTitle = "Select MSTS Route Tile";
inline constexpr std::string_view kTileChooserExtension = "RAW";
inline constexpr std::string_view kTileChooserFilter = "MSTS Route Tile|*.raw||";

// Follows the search pattern when the folder holds no height file.
inline constexpr std::string_view kMsgNoTileFiles = "  Can't locat _y.raw tile files.";
inline constexpr std::string_view kMsgWrongTileSize =
    "File size is not correct for a Standard Terrain Tile.\nTerrain Generation may corrupt "
    "the tiles.\nContinue?";
inline constexpr std::uintmax_t kStandardHeightFileBytes = 131072;
// Heads the list of "_y.raw" files whose names are no tile names.
inline constexpr std::string_view kMsgNotTileFiles =
    "These files are not MSTS terrain tiles and are skipped:";
// Heads the list of height files passed over for another of the same name but for case,
// each followed by the one used in its place.
inline constexpr std::string_view kMsgPassedOverTileFiles =
    "These files have the same name as another tile file but for letter case and are "
    "skipped:";
// Heads the file whose backup copy failed.
inline constexpr std::string_view kMsgBackupFailed = "Can't back up the tile file";
inline constexpr std::string_view kMsgBackupNothingWritten = "No tile has been written.";

// "<updated> tiles updated, <skipped> tiles skipped"
std::string TileCountsText(int updated, int skipped);

// The progress bar's position after `done` of `total` items; 0 when there are none.
int RunPosition(int done, int total);

// The writer's settings as the Options dialog left them.
TileWriterSettings TileWriterSettingsOf(const CRavok2App& app);

enum class RunOutcome {
    Reported,   // the run went through and the report was shown
    Stopped,    // a message stopped it (a writer refusal, a failed backup, no tiles)
    Cancelled,  // the user declined before or during the run
    NotReady,   // nothing to run on: no grid, no route tiles, or a run going on
};

// Create Route Terrain: the selected standard tiles of app.routeTiles.
RunOutcome CreateRouteTerrain(CRavok2App& app, CRavok2Doc& document);

// Create Terrain to Specified Directory: every "*_y.raw" tile of the folder of the
// file that the user picks.
RunOutcome CreateTerrainToDirectory(CRavok2App& app, CRavok2Doc& document);

}  // namespace ravok
