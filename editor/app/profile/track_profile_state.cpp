// The profile view's remembered piece and its scroll sizes.
#include "editor/app/profile/track_profile_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/track/network/track_network.h"

namespace tilvane {

namespace {
// A path of no measurable range (no sections, or values no path can have) draws as a
// flat strip rather than asking for a scroll area of millions of pixels.
constexpr double kLargestRange = 100000.0;

// Turns a length in pixels into an int: a non-finite or non-positive value gives 0, and anything
// larger is capped at half of INT_MAX.
int Pixels(double v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    return int(std::min(v, double(std::numeric_limits<int>::max() / 2)));
}
}  // namespace

// The piece's distance and the path's total length become the horizontal scroll position and width
// at 10 metres a pixel. The elevation range plus 60 pixels becomes the height. With max 320 and
// min 110 the height is 270, and a distance of 2345 m scrolls to x 234.
ProfileScroll TrackProfileState::Remember(const CTrackPiece* piece, const TrackPathMeasure& path) {
    piece_ = piece;
    maxElevation_ = path.maxElevation;
    minElevation_ = path.minElevation;
    double range = path.maxElevation - path.minElevation;
    // A negative, non-finite or oversized range flattens both stored elevations to the minimum, or
    // to 0 if that too is not finite. The drawing's origin then stays a usable number.
    if (!std::isfinite(range) || range < 0 || range > kLargestRange) {
        range = 0;
        maxElevation_ = minElevation_ = std::isfinite(path.minElevation) ? path.minElevation : 0;
    }
    ProfileScroll s;
    s.x = Pixels(std::trunc(path.distance / kProfileMetresPerPixel));
    s.height = int(std::trunc(range)) + 60;
    s.width = Pixels(std::trunc(path.totalLength / kProfileMetresPerPixel));
    return s;
}

// Only a chain that holds the remembered piece clears it; freeing other chains leaves it alone.
void TrackProfileState::OnChainFreed(const CTrackChain& chain) {
    if (piece_ && ChainHoldsPiece(chain, piece_)) Forget();
}

std::optional<ProfileScroll> PaintTrackProfile(TrackProfileState& state,
                                               const CTrackNetwork& network,
                                               const CTrackPiece* selected, plat::Canvas& canvas,
                                               const plat::Rect& visibleArea) {
    // A piece met for the first time is only measured on this call, and nothing is drawn. The
    // caller applies the answered scroll sizes and paints again, and the second paint draws.
    if (!selected) return std::nullopt;
    if (state.NeedsMeasure(selected)) {
        PathMeasure m;
        const double d = network.MeasurePath(selected, m);
        // The braces follow TrackPathMeasure's member order: distance, then minimum, then maximum
        // elevation, then total length.
        return state.Remember(selected, {d, m.elevationMin, m.elevationMax, m.totalLength});
    }
    ProfileFrame frame;
    frame.clip = visibleArea;
    frame.verticalOrigin = state.MaxElevation();
    frame.metresPerPixel = kProfileMetresPerPixel;
    frame.unused = 1.0;
    network.DrawPathProfile(selected, frame, canvas);
    return std::nullopt;
}

void TrackProfileState::Forget() {
    piece_ = nullptr;
    maxElevation_ = minElevation_ = 0;
}

}  // namespace tilvane
