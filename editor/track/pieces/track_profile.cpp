/*
 * Maps profile distances and elevations to pixels, and draws the profile's band, terrain and track
 * lines. Every line goes through DrawPixelLine, so far-off coordinates are clipped in doubles
 * before they become integers. Each drawing function selects its pen through a ScopedPen, which
 * puts the previous pen back when the function returns.
 */
#include "editor/track/pieces/track_profile.h"

#include <algorithm>

#include "editor/track/pieces/track_drawing.h"

namespace tilvane {

double ProfileX(const ProfileFrame& frame, double distance) {
    return distance / frame.metresPerPixel;
}

double ProfileY(const ProfileFrame& frame, double elevation) {
    // Elevation grows upward while pixel y grows downward, hence the subtraction; elevation 0
    // lands at verticalOrigin + 40.
    return (frame.verticalOrigin + 40) - elevation;
}

bool ProfileSpanVisible(const ProfileFrame& frame, double distance, double length, int direction) {
    const double a = ProfileX(frame, distance);
    // With direction -1 the span runs backwards, so b may lie left of a. Taking min and max makes
    // the test work either way.
    const double b = ProfileX(frame, distance + length * direction);
    return !(std::min(a, b) > frame.clip.right || std::max(a, b) < frame.clip.left);
}

void DrawProfileBand(plat::Canvas& dc, const ProfileFrame& frame, double distance,
                     double endDistance, int previousTurn, int turn) {
    ScopedPen pen(dc, plat::Pen::Solid(kProfileBandColour));
    const double x0 = ProfileX(frame, distance);
    // For example, turn 1 gives y 30, turn 0 gives y 20 and turn -1 gives y 10.
    const double y = turn * 10 + 20;
    // The vertical step sits at the piece's start x and joins the previous band level to this one.
    if (previousTurn != turn) DrawPixelLine(dc, frame.clip, x0, previousTurn * 10 + 20, x0, y);
    DrawPixelLine(dc, frame.clip, x0, y, ProfileX(frame, endDistance), y);
}

namespace {

void DrawSamples(plat::Canvas& dc, const ProfileFrame& frame,
                 std::span<const ProfileSample> samples, bool breakAtMissing) {
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const ProfileSample& a = samples[i - 1];
        const ProfileSample& b = samples[i];
        // A missing elevation at either end drops the whole segment, leaving a gap around each
        // missing sample.
        if (breakAtMissing &&
            (a.elevation <= kNoTerrainElevation || b.elevation <= kNoTerrainElevation))
            continue;
        DrawPixelLine(dc, frame.clip, ProfileX(frame, a.distance), ProfileY(frame, a.elevation),
                      ProfileX(frame, b.distance), ProfileY(frame, b.elevation));
    }
}

}  // namespace

void DrawProfileTerrain(plat::Canvas& dc, const ProfileFrame& frame,
                        std::span<const ProfileSample> samples) {
    ScopedPen pen(dc, plat::Pen::Solid(kProfileTerrainColour));
    DrawSamples(dc, frame, samples, true);
}

void DrawProfileTrack(plat::Canvas& dc, const ProfileFrame& frame, bool selected,
                      std::span<const ProfileSample> samples) {
    ScopedPen pen(dc, plat::Pen::Solid(selected ? kProfileSelectedColour : kProfileTrackColour));
    // Track samples are drawn without the missing-terrain check, so every consecutive pair is
    // joined.
    DrawSamples(dc, frame, samples, false);
}

}  // namespace tilvane
