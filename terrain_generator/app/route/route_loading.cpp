/*
 * Rebuilds the route data held in CRavok2App from app.routeFolder. MakeRouteTile turns one height
 * file name into a RouteTile with its corner coordinates, and ListTileFolder applies it to one
 * folder listing. LoadRouteTrackFile finds the route's ".trk", and ReadRouteMarkers follows its
 * marker file name to a ".mkr" read by ReadMarkerFile. LoadRouteTiles clears the lists and bounds,
 * refills both tile lists and widens the bounds corner by corner through Widen. It then reads the
 * markers last.
 */
#include "terrain_generator/app/route/route_loading.h"

#include <cmath>
#include <cstdint>

#include "msts/route_folders.h"
#include "msts/stf_text_reader.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/text.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/tile_writing/tile_sample_grid.h"
#include "terrain_generator/input/grid/elevation_grid.h"

namespace ravok {
namespace {

// The last component of a folder written with either separator.
std::string LastComponent(const std::string& folder) {
    // "C:\MSTS\Routes\Alps" gives "Alps"; a trailing separator gives "", which makes
    // LoadRouteTrackFile go straight to its search.
    const std::size_t cut = folder.find_last_of("/\\");
    return cut == std::string::npos ? folder : folder.substr(cut + 1);
}

// Each of the four corners may push any of the four bounds; starting from the sentinels, the first
// tile sets all four.
void Widen(CRavok2App& app, const RouteTile& tile) {
    for (int k = 0; k < 4; ++k) {
        const double lon = tile.cornerLongitude[k], lat = tile.cornerLatitude[k];
        if (lon > app.routeMaxLongitude) app.routeMaxLongitude = lon;
        if (lat > app.routeMaxLatitude) app.routeMaxLatitude = lat;
        if (lon < app.routeMinLongitude) app.routeMinLongitude = lon;
        if (lat < app.routeMinLatitude) app.routeMinLatitude = lat;
    }
}

// A marker name from a route file may only name a file beside it.
bool IsPlainFileName(const std::string& name) {
    // The empty name is what ReadRouteMarkers holds when the track file names no marker file, so
    // this check also ends that case.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." &&
           name != ".." && plat::IsContainedRelative(name);
}

}  // namespace

bool MakeRouteTile(std::string_view heightFileName, RouteTile& tile) {
    const std::optional<std::string> name = msts::TileNameOfHeightFile(heightFileName);
    if (!name) return false;
    int x = 0, z = 0;
    // DecodeTileName gives the tile's x and z and its size; a size of zero or less means the name
    // did not decode.
    const int size = msts::DecodeTileName(x, z, *name);
    if (size <= 0) return false;
    // The record is built in a local, so the caller's tile is only replaced once all four corners
    // are good.
    RouteTile made;
    made.fileName = std::string(heightFileName);
    // Index 0 is the corner (x, z), which LoadRouteTiles uses for the UTM zone.
    const int dx[4] = {0, 0, size, size};
    const int dz[4] = {0, size, 0, size};
    for (int k = 0; k < 4; ++k) {
        // A corner on the world grid's far edge is still a corner (x + size = 16384).
        const std::int32_t cx = x + dx[k], cz = z + dz[k];
        // A corner must both convert with an OK status and give finite degrees; either failure
        // drops the whole tile.
        if (TileIndexToLatLong(made.cornerLongitude[k], made.cornerLatitude[k], cx, cz) !=
                kSampleLatLongOk ||
            !std::isfinite(made.cornerLongitude[k]) || !std::isfinite(made.cornerLatitude[k]))
            return false;
    }
    // New tiles start selected, so a run right after loading covers the whole route.
    made.selected = 1;
    tile = std::move(made);
    return true;
}

TileFolderListing ListTileFolder(const std::filesystem::path& folder) {
    TileFolderListing listing;
    const std::vector<msts::HeightFile> files = msts::ListHeightFiles(folder);
    listing.tiles.reserve(files.size());
    for (const msts::HeightFile& file : files) {
        RouteTile tile;
        // A name that fails MakeRouteTile goes to notTiles instead of being dropped silently.
        if (MakeRouteTile(file.fileName, tile))
            listing.tiles.push_back(std::move(tile));
        else
            listing.notTiles.push_back(file.fileName);
    }
    return listing;
}

bool LoadRouteTrackFile(const std::filesystem::path& routeFolder, msts::StfTextReader& reader) {
    const std::string own = LastComponent(routeFolder.string());
    // The folder's own name is tried first: for ".../Alps" that is "Alps.trk", resolved without
    // regard to case.
    if (!own.empty() && msts::LoadStfText(plat::ResolvePath(routeFolder, own + ".trk"), reader))
        return true;
    const auto found = plat::FindFiles(routeFolder, "*.trk");
    if (!found) return false;
    for (const plat::DirEntry& entry : *found)
        if (!entry.isDirectory) return msts::LoadStfText(routeFolder / entry.name, reader) != 0;
    return false;
}

std::optional<std::vector<RouteMarker>> ReadMarkerFile(const std::filesystem::path& file) {
    msts::StfTextReader reader;
    if (!msts::LoadStfText(file, reader)) return std::nullopt;
    // One pass: every block is read as it is found, so the count and the records cannot
    // disagree.
    std::vector<RouteMarker> markers;
    // Each search finds the next marker block; its first two tokens are the longitude and then the
    // latitude. If leaving a block fails, the loop ends and keeps the markers read so far.
    while (msts::FindStfKeyword(u"marker", reader)) {
        RouteMarker marker;
        marker.longitude = plat::AtoF(msts::ReadStfToken(reader));
        marker.latitude = plat::AtoF(msts::ReadStfToken(reader));
        markers.push_back(marker);
        if (!msts::LeaveStfBlock(reader)) break;
    }
    msts::FreeStfText(reader);
    return markers;
}

std::vector<RouteMarker> ReadRouteMarkers(const std::filesystem::path& routeFolder) {
    msts::StfTextReader reader;
    if (!LoadRouteTrackFile(routeFolder, reader)) return {};
    std::string name;
    // Both keywords must be found in this order; otherwise name stays empty and IsPlainFileName
    // rejects it.
    if (msts::FindStfKeyword(u"tr_routefile", reader) && msts::FindStfKeyword(u"filename", reader))
        name = plat::Utf16ToUtf8(msts::ReadStfTokenWide(reader));
    // The track file's reader is freed before the marker file is read, because ReadMarkerFile
    // loads its own reader.
    msts::FreeStfText(reader);
    if (!IsPlainFileName(name)) return {};
    // An unreadable marker file gives the same empty list as a route with no markers.
    return ReadMarkerFile(plat::ResolvePath(routeFolder, name + ".mkr"))
        .value_or(std::vector<RouteMarker>{});
}

void LoadRouteTiles(CRavok2App& app, ElevationGrid& grid) {
    // Nothing of the previous route survives a load.
    app.routeTiles.clear();
    app.distantTiles.clear();
    app.markers.clear();
    // The maximums start low and the minimums high, so the first corner seen replaces all four.
    app.routeMaxLongitude = app.routeMaxLatitude = kRouteBoundsMaxStart;
    app.routeMinLongitude = app.routeMinLatitude = kRouteBoundsMinStart;

    const std::filesystem::path route(app.routeFolder);
    // Only the tiles are kept; names that are not tile names are dropped here.
    app.routeTiles = ListTileFolder(plat::ResolvePath(route, msts::kStandardTileFolder)).tiles;
    for (const RouteTile& tile : app.routeTiles) Widen(app, tile);
    // The zone comes from the last standard tile's corner 0, and only when the grid has no zone
    // yet; the easting and northing are discarded.
    if (!app.routeTiles.empty() && !grid.HasUtmZone()) {
        double easting = 0, northing = 0;
        std::int32_t zone = 0;
        const RouteTile& last = app.routeTiles.back();
        LatLongToUtmWgs84(last.cornerLongitude[0], last.cornerLatitude[0], easting, northing, zone,
                          0);
        grid.utmZone = zone;
    }

    // Distant tiles widen the same bounds, so the extent covers both folders.
    app.distantTiles = ListTileFolder(plat::ResolvePath(route, msts::kDistantTileFolder)).tiles;
    for (const RouteTile& tile : app.distantTiles) Widen(app, tile);

    // A route without tiles has no extent; the sentinels would make the view's canvas
    // absurdly large.
    if (app.routeTiles.empty() && app.distantTiles.empty())
        app.routeMaxLongitude = app.routeMaxLatitude = app.routeMinLongitude =
            app.routeMinLatitude = 0.0;

    app.markers = ReadRouteMarkers(route);
}

}  // namespace ravok
