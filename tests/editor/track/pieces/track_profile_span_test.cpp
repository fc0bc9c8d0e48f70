// Where along the profile each kind of piece draws its track: from the distance it is
// given over its length, to the right when the path runs through it forwards and to
// the left when the path runs through it backwards, whether it is one piece or a piece
// made of children (a switch's path, a spline).
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/msts_shape_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/pieces/track_profile.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"
#include "tests/editor/track/support/plan_view.h"
#include "tests/editor/track/support/section_tables.h"

namespace tilvane {
namespace {

constexpr double kNorth = 3.14159265358979323846;
constexpr int kWidth = 800;
constexpr int kTrackRow = 40;  // level track at the frame's vertical origin

enum class Kind { Tangent, Shape, Spline };

std::unique_ptr<CTrackPiece> Make(Kind kind, const TrackEnvironment& env) {
    const Vec3 at{0, 0, 0}, north{0, kNorth, 0};
    switch (kind) {
    case Kind::Tangent:
        return std::make_unique<CTangentPiece>(env, 20, at, north);
    case Kind::Shape:
        return std::make_unique<CMstsShapePiece>(env, nullptr, 0, 0, at, north);  // 2 x 10 m
    case Kind::Spline:
        return std::make_unique<CSplinePiece>(env, at, north);
    }
    return nullptr;
}

TEST(TrackProfileSpan, APieceRunBackwardsDrawsOverTheLengthBeforeItsDistance) {
    struct Case {
        const char* what;
        Kind kind;
        double distance;
        int direction;
    };
    const Case cases[] = {
        {"tangent forwards", Kind::Tangent, 200, 1}, {"tangent backwards", Kind::Tangent, 200, -1},
        {"shape forwards", Kind::Shape, 200, 1},     {"shape backwards", Kind::Shape, 200, -1},
        {"spline forwards", Kind::Spline, 200, 1},   {"spline backwards", Kind::Spline, 600, -1},
    };
    GlobalTrackTables tables = test_support::SectionTables();
    test_support::AddShapes(tables);
    TrackEnvironment env(&tables, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CTrackPiece> piece = Make(c.kind, env);
        const double length = piece->GetLength();
        ASSERT_GT(length, 0);
        ASSERT_LT(length, 500);
        plat::PixelBuffer buffer(kWidth, 100);
        buffer.Fill(test_support::kBackground);
        plat::Canvas dc(buffer);
        ProfileFrame frame;
        frame.clip = {0, 0, kWidth, 100};
        frame.verticalOrigin = 0;
        frame.metresPerPixel = 1;
        piece->DrawProfile(c.distance, frame, dc, 0, c.direction);
        int first = kWidth, last = -1;
        for (int x = 0; x < kWidth; ++x)
            if (buffer.GetPixel(x, kTrackRow) == kProfileTrackColour) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        // Forwards over [g, g + L], backwards over [g - L, g], to a pixel or two (a line
        // leaves out its last pixel).
        const double from = c.direction > 0 ? c.distance : c.distance - length;
        const double to = c.direction > 0 ? c.distance + length : c.distance;
        EXPECT_NEAR(first, from, 2.0);
        EXPECT_NEAR(last, to, 2.0);
    }
}

}  // namespace
}  // namespace tilvane
