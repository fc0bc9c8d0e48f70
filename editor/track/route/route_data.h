// The container of everything the editor loads from a route besides the texture
// records: the markers, the standard and distant-mountain tiles, the track and road
// networks, the patch selection and the track piece selected in the track editor. The
// document keeps one for its whole life and resets it before each route load; the edit
// operations, the views and the bars reach the route through it.
//
// It lives with the track model because it holds the networks; the rest of it is the
// editor's model.
#pragma once

#include "editor/model/markers/marker_list.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/track/network/track_network.h"

namespace tilvane {

class TrackEnvironment;

class CRouteData {
public:
    // Empty lists and selection, no selected piece; the road network has its road flag.
    explicit CRouteData(const TrackEnvironment& environment);
    // Resets, then destroys the members.
    ~CRouteData();
    CRouteData(const CRouteData&) = delete;
    CRouteData& operator=(const CRouteData&) = delete;

    CMarkerList markers;
    CTileList tiles;  // the "tiles" folder
    // The piece selected in the track editor, null when none. Forgotten by itself when
    // the network frees the piece's chain.
    CTrackPiece* selectedPiece = nullptr;
    CTileList loTiles;  // the "lo_tiles" folder
    CTrackNetwork tracks;
    CTrackNetwork roads;
    CPatchSelection selection;

    // Clears the selected piece, the selection and both networks, and frees both tile
    // lists and the markers, in that order (the selection refers to tiles).
    void Reset();
};

}  // namespace tilvane
