// The bounds of a group of tangents or curves (a master and its parallel tracks): the
// union over every member of the ring, stored in each member, so that a hit test or a
// redraw of one member covers the whole group.
#pragma once

#include "editor/model/geometry/drect.h"

namespace tilvane {

class CTrackPiece;

// Every member of the piece's ring adds its geometry: a member with a child chain the
// chain's rectangle and elevation range; a curve its start and arc samples (and, when
// open-ended, the point 100 km beyond its end along the end heading); any other member
// its start and the point GetLength ahead. The rectangle and the range (which starts at
// min 100000, max -1000) are stored in every member; the rectangle is returned.
DRect ComputeGroupBounds(CTrackPiece& piece);

// The end of an open-ended curve's straight continuation: 100 km from the arc's end
// along the end heading, level.
inline constexpr double kProjectionLength = 100000.0;

}  // namespace tilvane
