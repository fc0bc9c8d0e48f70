// A track network laid over the shared section and shape tables, for the tests that
// lay and edit track through the network: it keeps the messages the network reports,
// and answers whether it is still sound and how many chains and nodes it has. With it,
// where a piece ends and a check that two points agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"

#include "section_tables.h"
#include "track_network_invariants.h"

namespace test_support {

struct NetworkFixture {
    tilvane::GlobalTrackTables tables = SectionTables();
    tilvane::TrackEnvironment env{&tables, nullptr};
    tilvane::CTrackNetwork net{env};
    std::vector<std::string> messages;

    NetworkFixture() {
        AddShapes(tables);
        env.SetNotifier([this](std::string_view m) { messages.emplace_back(m); });
    }

    ::testing::AssertionResult Sound() const { return TrackNetworkIsSound(net.chains, net.nodes); }
    int Chains() const {
        int n = 0;
        for (const tilvane::CTrackChain* c = net.chains; c != nullptr; c = c->next) ++n;
        return n;
    }
    int Nodes() const {
        int n = 0;
        for (const tilvane::CTrackNode* c = net.nodes; c != nullptr; c = c->next) ++n;
        return n;
    }
    tilvane::CTrackChain* ChainOf(const tilvane::CTrackPiece* p) const {
        return net.FindChainOfPiece(p);
    }

    // A chain of tangents and curves laid end to end north from `from`: a positive
    // length is a tangent of that length, {0, radius, angle} a curve.
    struct PieceLayout {
        double length = 0;
        double radius = 0;
        double angle = 0;
    };
    static PieceLayout T(double length) { return {length, 0, 0}; }
    static PieceLayout C(double radius, double angle) { return {0, radius, angle}; }
    std::vector<tilvane::CTrackPiece*> Run(const std::vector<PieceLayout>& specs,
                                           tilvane::Vec3 from = {}, bool nodes = true) {
        std::vector<tilvane::CTrackPiece*> pieces;
        tilvane::Vec3 at = from, orientation{0, 3.14159265358979323846, 0};
        tilvane::CTrackChain* chain = nullptr;
        for (const PieceLayout& s : specs) {
            tilvane::CTrackPiece* p =
                s.radius != 0 ? static_cast<tilvane::CTrackPiece*>(new tilvane::CCurvePiece(
                                    env, s.radius, s.angle, at, orientation))
                              : new tilvane::CTangentPiece(env, s.length, at, orientation);
            if (chain == nullptr) {
                chain = net.AddChain(p);
            } else {
                chain->AppendPiece(p);
            }
            p->GetEnd(at, orientation);
            pieces.push_back(p);
        }
        chain->Recompute();
        if (nodes) {
            net.AddStartNode(chain);
            net.AddEndNode(chain);
        }
        return pieces;
    }
};

inline tilvane::Vec3 EndOf(const tilvane::CTrackPiece* p) {
    tilvane::Vec3 e, o;
    p->GetEnd(e, o);
    return e;
}

inline void ExpectAt(const tilvane::Vec3& a, const tilvane::Vec3& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace test_support
