// Loading a route's track or road database into a network: the records read from the
// file become chains of MSTS segments and the nodes between them.
#include <memory>

#include "editor/track/network/track_database.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/msts_segment_piece.h"

namespace tilvane {

bool CTrackNetwork::LoadDatabase(const std::filesystem::path& routeFolder,
                                 std::string_view fileName) {
    TrackDatabase db;
    if (!LoadTrackDatabase(routeFolder, fileName, db)) return false;
    const TrackEnvironment& env = Environment();
    // Database sections follow the section lookup rule: global numbers, then the
    // route's own from its first section number on.
    return AddDatabase(db, [&env](const TrackDatabaseSection& s) -> std::unique_ptr<CTrackPiece> {
        return std::make_unique<CMstsSegmentPiece>(env, s.sectionIndex, s.WorldStart(),
                                                   s.Orientation());
    });
}

}  // namespace tilvane
