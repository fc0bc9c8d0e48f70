// The demo installation's switch, laid and toggled as on the demo route: its section
// table pairs each curve with its mirror image, as real tables do, so a switch turned end
// for end lays its diverging leg as the curve of the other hand, not as whatever section
// happens to be numbered next to it.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/sections/tsection_reader.h"
#include "msts/stf_text_reader.h"
#include "tests/editor/track/support/track_network_invariants.h"
#include "tools/fixtures/installation/msts_text.h"

namespace tilvane {
namespace {

GlobalTrackTables DemoTables() {
    const std::vector<std::uint8_t> bytes =
        fixtures::MstsUnicodeText(fixtures::GlobalTsectionText());
    msts::StfTextReader text;
    EXPECT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), text), 1);
    GlobalTrackTables tables;
    EXPECT_EQ(ReadGlobalTrackSections(text, tables), 1);
    return tables;
}

TEST(DemoTrackSections, EveryCurveHasItsMirrorBesideIt) {
    const GlobalTrackTables t = DemoTables();
    int curves = 0;
    for (int n = 0; n < int(t.trackSections.size()); ++n) {
        const TrackSection& s = t.trackSections[std::size_t(n)];
        if (s.IsStraight() || s.radius == 0) continue;
        ++curves;
        // A left curve is followed by its right-hand image, a right curve follows its
        // left-hand one.
        const int mirror = s.angle < 0 ? n + 1 : n - 1;
        SCOPED_TRACE(n);
        ASSERT_GE(mirror, 0);
        ASSERT_LT(mirror, int(t.trackSections.size()));
        const TrackSection& m = t.trackSections[std::size_t(mirror)];
        EXPECT_FALSE(m.IsStraight());
        EXPECT_EQ(m.radius, s.radius);
        EXPECT_EQ(m.angle, -s.angle);
    }
    EXPECT_GT(curves, 0);
}

TEST(DemoTrackSections, TheSwitchToggledAtATangentsEndLaysAMirroredLeg) {
    GlobalTrackTables tables = DemoTables();
    int demoSwitch = -1;
    for (int k = 0; k < int(tables.trackShapes.size()); ++k)
        if (tables.trackShapes[std::size_t(k)].fileName == "demo_switch_right.s") demoSwitch = k;
    ASSERT_GE(demoSwitch, 0);
    TrackEnvironment env{&tables, nullptr};
    CTrackNetwork net{env};
    CTrackPiece* tangent = net.PlaceTangent(nullptr, {0, 0, 0});
    net.SetPieceLength(tangent, 100);
    Vec3 end, orientation;
    tangent->GetEnd(end, orientation);
    CTrackPiece* master = net.PlaceShape(tangent, end, demoSwitch);
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->GetSlaves().size(), 1u);
    CTrackPiece* leg = master->GetSlaves()[0];
    const auto legSection = [&] {
        const int n = leg->GetChain()->firstPiece->GetSectionIndex();
        return tables.trackSections[std::size_t(n)];
    };
    ASSERT_FALSE(legSection().IsStraight());
    const double angle = legSection().angle;
    EXPECT_GT(angle, 0);  // the diverging leg turns right

    net.Toggle(master);
    EXPECT_TRUE(test_support::TrackNetworkIsSound(net.chains, net.nodes));
    ASSERT_TRUE(master->IsReversed());
    // Run backwards the leg is the curve of the other hand, so that it still leaves the
    // main route to the right: its far end lies east of the straight, not on it.
    EXPECT_FALSE(legSection().IsStraight());
    EXPECT_EQ(legSection().angle, -angle);
    const double mainX = master->start.x;
    Vec3 legEnd = leg->start;
    if (leg->IsReversed()) {
        Vec3 o;
        leg->GetEnd(legEnd, o);
    }
    EXPECT_GT(std::fabs(leg->start.x - mainX) + std::fabs(legEnd.x - mainX), 0.5);
}

}  // namespace
}  // namespace tilvane
