#include "editor/track/route/route_data.h"

namespace tilvane {

CRouteData::CRouteData(const TrackEnvironment& environment)
    : tracks(environment), roads(environment) {
    roads.SetRoad(true);
    // Road pieces are never selected for editing, but a selected piece of either network
    // must not outlive its chain.
    auto forget = [this](const CTrackChain& chain) {
        if (ChainHoldsPiece(chain, selectedPiece)) selectedPiece = nullptr;
    };
    tracks.AddChainFreedListener(forget);
    roads.AddChainFreedListener(forget);
}

CRouteData::~CRouteData() {
    Reset();
}

void CRouteData::Reset() {
    selectedPiece = nullptr;
    selection.Clear();
    tracks.Clear();
    roads.Clear();
    tiles.Free();
    loTiles.Free();
    markers.Free();
}

}  // namespace tilvane
