/*
 * Tests that a track network fills a property tree through TreeTrackPropertySink. A tangent
 * piece's rows land under one top-level item, and its length row holds the length as a length
 * quantity. A tangent gets no radius row. Filling the same piece again leaves the tree's
 * generation unchanged and only updates the values, while setters for absent rows create nothing.
 */
#include "editor/app/bars/track_property_page.h"

#include <cmath>

#include <gtest/gtest.h>

#include "editor/property_tree/property_items.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/tangent_piece.h"

namespace tilvane {
namespace {

TEST(TrackPropertyPage, APiecesRowsLandInTheTreeAndRefreshFindsThemAgain) {
    TrackEnvironment env;
    CTrackNetwork network(env);
    auto* tangent = new CTangentPiece(env, 250, {0, 0, 0}, {0, M_PI, 0});
    tangent->Recompute();
    network.AddChain(tangent);
    CPropertyTreeCtrl tree;
    TreeTrackPropertySink sink(tree);
    network.FillProperties(tangent, sink);
    ASSERT_NE(tree.GetRootItem()->GetChild(), nullptr);
    auto* length = dynamic_cast<CUnitValuePropertyItem*>(tree.FindItem(kTrackRowLength));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->GetParent(), tree.GetRootItem()->GetChild());
    EXPECT_DOUBLE_EQ(length->GetValue().AsDouble(), 250);
    EXPECT_EQ(length->Model().kind, kQuantityLength);
    EXPECT_EQ(tree.FindItem(kTrackRowRadius), nullptr) << "a tangent has no radius row";
    // Refreshing the same piece keeps the rows and sets their values again.
    tangent->length = 300;
    tangent->Recompute();
    const unsigned generation = tree.Generation();
    // Same piece again: the existing length row object is reused, so the pointer taken above sees
    // the new 300.
    network.FillProperties(tangent, sink);
    EXPECT_EQ(tree.Generation(), generation);
    EXPECT_DOUBLE_EQ(length->GetValue().AsDouble(), 300);
    // Setters for rows the page does not have do nothing.
    sink.SetDouble(kTrackRowRadius, 5);
    sink.SetText(kTrackRowTrackCenter, "x");
    // Setting a row the page lacks does not add it.
    EXPECT_FALSE(sink.Find(kTrackRowRadius));
}

}  // namespace
}  // namespace tilvane
