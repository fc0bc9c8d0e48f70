// Loading the selected route: its standard tiles ("tiles/*_y.raw") and distant-mountain
// tiles ("lo_tiles/*_y.raw") as RouteTile records with their corners' longitude and
// latitude, the bounds of all those corners, the grid's UTM zone when none is known,
// and the markers of the marker file that the route's ".trk" names.
//
// Each folder is searched once into a vector, so tiles that MSTS's editor (or a copy)
// adds while the route loads cannot overrun anything; they appear at the next load.
// Names that are not tile names are left out of the lists. Every load starts from an
// empty route: a route without a readable ".trk" or marker file shows no markers, and
// one without tiles has the bounds of no route (all 0).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msts/stf_text_reader.h"
#include "terrain_generator/app/tile_writing/route_records.h"

namespace ravok {

class CRavok2App;
struct ElevationGrid;

// The bounds before the first corner widens them.
inline constexpr double kRouteBoundsMaxStart = -3600000.0;
inline constexpr double kRouteBoundsMinStart = 36000000.0;

// Fills the record of one height file name ("-0123abcd_y.raw", any case): the name as
// found, the four corners in the order (x, z), (x, z + size), (x + size, z),
// (x + size, z + size), selected. False when the name is not a tile name or a corner
// does not lie on the map; the record is then unchanged.
bool MakeRouteTile(std::string_view heightFileName, RouteTile& tile);

struct TileFolderListing {
    std::vector<RouteTile> tiles;       // in the folder listing's order
    std::vector<std::string> notTiles;  // "*_y.raw" files whose names are no tile names
};

// The tiles of one folder (found without regard to case). A missing folder gives an
// empty listing.
TileFolderListing ListTileFolder(const std::filesystem::path& folder);

// Loads the route's track file: "<route>/<N>.trk" where N is the route folder's own
// name, else the first "*.trk" of the folder. False when neither can be loaded.
bool LoadRouteTrackFile(const std::filesystem::path& routeFolder, msts::StfTextReader& reader);

// The markers of a marker file: the longitude and latitude of every top-level "marker"
// block (text that is no number counts as 0). nullopt when the file cannot be read.
std::optional<std::vector<RouteMarker>> ReadMarkerFile(const std::filesystem::path& file);

// The route's markers: the track file's "tr_routefile" / "filename" names the marker
// file "<name>.mkr" in the route folder. A name with a folder in it (or "..") is not
// followed, so a route file cannot make the loader read outside its route. Empty when
// any step fails.
std::vector<RouteMarker> ReadRouteMarkers(const std::filesystem::path& routeFolder);

// Rebuilds the route members of `app` from app.routeFolder: both tile lists, the
// bounds, the markers; gives `grid` the zone of the last standard tile's first corner
// when it has no zone of its own. The caller repaints the views.
void LoadRouteTiles(CRavok2App& app, ElevationGrid& grid);

}  // namespace ravok
