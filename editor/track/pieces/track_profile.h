// What the piece kinds share when they draw themselves along the profile view: the
// frame's pixel mapping, the test whether a piece's span shows at all, the alignment
// band (tangents on one line, right curves 10 px below it, left curves 10 px above),
// and the terrain and track lines with their pens.
#pragma once

#include <span>

#include "editor/track/chains/track_piece.h"
#include "platform/canvas.h"

namespace tilvane {

class TrackEnvironment;

inline constexpr plat::Colour kProfileTrackColour = plat::Rgb(255, 0, 0);
inline constexpr plat::Colour kProfileSelectedColour = plat::Rgb(200, 200, 0);
inline constexpr plat::Colour kProfileBandColour = plat::Rgb(0, 0, 0);
inline constexpr plat::Colour kProfileTerrainColour = plat::Rgb(0, 150, 0);

// The terrain answers this or less where no tile is loaded.
inline constexpr double kNoTerrainElevation = -20000.0;

// Pixel x of a distance along the profile; pixel y of an elevation.
double ProfileX(const ProfileFrame& frame, double distance);
double ProfileY(const ProfileFrame& frame, double elevation);

// False when the span from `distance` over `length` in `direction` lies wholly right
// of the clip rectangle or wholly left of it.
bool ProfileSpanVisible(const ProfileFrame& frame, double distance, double length, int direction);

// The black band from `distance` to `endDistance` at y = turn * 10 + 20, with a
// vertical step at the start when the previous piece's turn differs.
void DrawProfileBand(plat::Canvas& dc, const ProfileFrame& frame, double distance,
                     double endDistance, int previousTurn, int turn);

// One point of a profile line: where along the profile, and at which elevation.
struct ProfileSample {
    double distance = 0;
    double elevation = 0;
};

// The green terrain line. Samples where no terrain is loaded break the line instead of
// plunging it thousands of pixels down.
void DrawProfileTerrain(plat::Canvas& dc, const ProfileFrame& frame,
                        std::span<const ProfileSample> samples);

// The track line, red, or yellow for a selected piece.
void DrawProfileTrack(plat::Canvas& dc, const ProfileFrame& frame, bool selected,
                      std::span<const ProfileSample> samples);

}  // namespace tilvane
