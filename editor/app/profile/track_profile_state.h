// What the profile view remembers in track editing: the piece whose profile it shows
// and the elevation range of the path through it, measured when the piece was first
// shown, and the scroll sizes that follow from them. The remembered piece is only an
// identity; it is forgotten when that piece is deleted, on deselection and when the
// route is reset, so a new piece at the same address is measured afresh.
#pragma once

#include <optional>

#include "editor/track/chains/track_piece.h"
#include "platform/canvas.h"

namespace tilvane {

class CTrackChain;
class CTrackNetwork;

// The path through a piece as the track network measures it.
struct TrackPathMeasure {
    double distance = 0;  // the piece's distance from the path's start, metres
    double minElevation = 0;
    double maxElevation = 0;
    double totalLength = 0;
};

struct ProfileScroll {
    int x = 0;  // horizontal scroll position, pixels
    int width = 0;
    int height = 0;
    bool operator==(const ProfileScroll&) const = default;
};

// The profile draws 10 metres a pixel.
inline constexpr double kProfileMetresPerPixel = 10.0;

class TrackProfileState {
public:
    // Whether `selected` must be measured first (it is not the remembered piece).
    bool NeedsMeasure(const CTrackPiece* selected) const { return selected && selected != piece_; }
    // Remembers the piece and its path's range; answers the scroll position and sizes.
    ProfileScroll Remember(const CTrackPiece* piece, const TrackPathMeasure& path);

    const CTrackPiece* Piece() const { return piece_; }
    // The vertical origin of the drawing: the path's highest point.
    double MaxElevation() const { return maxElevation_; }
    double MinElevation() const { return minElevation_; }

    // The piece is deleted: forgotten when it is the remembered one.
    void OnPieceDeleted(const CTrackPiece* piece) {
        if (piece == piece_) Forget();
    }
    // The network frees a chain: forgotten when the piece is one of its pieces.
    void OnChainFreed(const CTrackChain& chain);
    // Deselection and route reset.
    void Forget();

private:
    const CTrackPiece* piece_ = nullptr;
    double maxElevation_ = 0;
    double minElevation_ = 0;
};

// The profile view's paint in track editing. A selected piece that is not the
// remembered one is measured and remembered first, which answers the new scroll
// position and sizes (the view sets them and paints again); the remembered piece draws
// the path's profile into `visibleArea` (view coordinates, scroll added), at 10 metres a
// pixel from the path's highest point. Without a selected piece nothing is drawn.
std::optional<ProfileScroll> PaintTrackProfile(TrackProfileState& state,
                                               const CTrackNetwork& network,
                                               const CTrackPiece* selected, plat::Canvas& canvas,
                                               const plat::Rect& visibleArea);

}  // namespace tilvane
