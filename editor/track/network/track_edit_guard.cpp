#include "editor/track/network/track_edit_guard.h"

#include <cmath>
#include <unordered_set>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_node.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"

namespace tilvane {
namespace {

// Track that meets within this counts as joined.
constexpr double kJoinSlack = 0.001;
// Compound pieces hold chains of their own; none nests deeper than this.
constexpr int kMaxNesting = 4;

bool Apart(const Vec3& a, const Vec3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return !(std::sqrt(dx * dx + dy * dy + dz * dz) <= kJoinSlack);
}

// Whether the piece has other members in its group, which move with it.
bool HasGroup(const CTrackPiece* p) {
    return p->GetMaster() != nullptr || !p->GetSlaves().empty();
}

}  // namespace

TrackEditGuard::TrackEditGuard(CTrackNetwork& network, int& depth, CTrackPiece* piece)
    : network_(network), depth_(depth), outermost_(depth++ == 0) {
    if (!outermost_) return;
    if (piece == nullptr) {
        for (CTrackChain* c = network_.chains; c != nullptr; c = c->next) ReachChain(c);
        for (CTrackNode* n = network_.nodes; n != nullptr; n = n->next)
            if (nodeSeen_.insert(n).second) nodes_.push_back(n);
    } else {
        Reach(piece);
    }
    for (const CTrackNode* n : nodes_) nodePositions_.push_back(n->position);
    tornBefore_ = TornJoins();
}

TrackEditGuard::TrackEditGuard(CTrackNetwork& network, int& depth)
    : TrackEditGuard(network, depth, nullptr) {}

TrackEditGuard::~TrackEditGuard() {
    --depth_;
    if (!outermost_) return;
    const std::set<Join> after = TornJoins();
    for (const Join& j : after)
        if (tornBefore_.count(j) == 0) {
            Restore();
            return;
        }
}

void TrackEditGuard::Reach(CTrackPiece* piece) {
    if (CTrackChain* chain = network_.FindChainOfPiece(piece)) {
        ReachChain(chain);
    } else {
        // A piece in no chain moves alone, or with its group.
        groupedSeen_.emplace(piece, nullptr);
        RecordPiece(piece, 0);
        if (HasGroup(piece))
            for (CTrackPiece* m : GroupMembers(*piece))
                if (groupedSeen_.count(m) == 0) {
                    if (CTrackChain* mc = network_.FindChainOfPiece(m)) {
                        ReachChain(mc);
                    } else {
                        groupedSeen_.emplace(m, nullptr);
                        RecordPiece(m, 0);
                    }
                }
    }
    // Breadth first: each chain reached gives its group members' chains and the chains
    // that meet its nodes.
    for (std::size_t i = 0; i < chains_.size(); ++i) {
        CTrackChain* c = chains_[i];
        for (CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next) {
            if (!HasGroup(p)) continue;
            for (CTrackPiece* m : GroupMemberList(*p)) {
                // A member already met lies in a chain already reached.
                if (groupedSeen_.count(m) != 0) continue;
                if (CTrackChain* mc = network_.FindChainOfPiece(m)) {
                    ReachChain(mc);
                } else {
                    groupedSeen_.emplace(m, nullptr);
                    RecordPiece(m, 0);
                }
            }
        }
        for (CTrackNode* n : {c->startNode, c->endNode}) {
            if (n == nullptr || !nodeSeen_.insert(n).second) continue;
            nodes_.push_back(n);
            for (const auto* pins : {&n->outPins, &n->inPins})
                for (const TrackLink& link : *pins)
                    if (link.chain != nullptr) ReachChain(link.chain);
        }
    }
}

void TrackEditGuard::ReachChain(CTrackChain* chain) {
    if (!chainSeen_.insert(chain).second) return;
    chains_.push_back(chain);
    for (const CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next)
        if (HasGroup(p)) groupedSeen_.emplace(p, chain);
    Record(*chain, 0);
}

std::set<TrackEditGuard::Join> TrackEditGuard::TornJoins() const {
    std::set<Join> torn;
    // Each watched chain's last piece, met on the way: a node's link to a chain that
    // ends there is checked against it without walking the chain again.
    std::unordered_map<const CTrackChain*, const CTrackPiece*> lastOf;
    lastOf.reserve(chains_.size());
    for (const CTrackChain* c : chains_) {
        // A database chain's sections lie where the file puts them.
        if (c->fromDatabase != 0) continue;
        Vec3 end, orientation;
        const CTrackPiece* p = c->firstPiece;
        for (; p != nullptr && p->next != nullptr; p = p->next)
            if (p->GetEnd(end, orientation) && Apart(end, p->next->start)) torn.emplace(p->next, p);
        lastOf.emplace(c, p);
    }
    for (const CTrackNode* n : nodes_)
        for (const auto* pins : {&n->outPins, &n->inPins})
            for (const TrackLink& link : *pins) {
                const CTrackChain* c = link.chain;
                if (c == nullptr || c->fromDatabase != 0 || c->firstPiece == nullptr) continue;
                Vec3 at = c->firstPiece->start, orientation;
                if (link.direction == 0) {
                    const auto last = lastOf.find(c);
                    const bool ended = last != lastOf.end() ? last->second->GetEnd(at, orientation)
                                                            : c->GetEnd(at, orientation);
                    if (!ended) continue;
                }
                if (Apart(at, n->position)) torn.emplace(n, c);
            }
    return torn;
}

void TrackEditGuard::Record(CTrackChain& chain, int depth) {
    for (CTrackPiece* p = chain.firstPiece; p != nullptr; p = p->next) RecordPiece(p, depth);
}

void TrackEditGuard::RecordPiece(CTrackPiece* p, int depth) {
    PieceState s{p, p->start, p->orientation, 0, 0, 0, {}, 0};
    // Each kind reports its own bit: only the cast that can succeed is tried.
    const int kind = p->GetKind();
    if ((kind & kKindBitTangent) != 0)
        if (auto* t = dynamic_cast<CTangentPiece*>(p)) s.length = t->length;
    if ((kind & kKindBitCurve) != 0)
        if (auto* c = dynamic_cast<CCurvePiece*>(p)) {
            s.radius = c->radius;
            s.angle = c->angle;
        }
    if ((kind & kKindBitSpline) != 0)
        if (auto* sp = dynamic_cast<CSplinePiece*>(p)) {
            s.controlPoints = sp->controlPoints;
            s.selectedControlPoint = sp->selectedControlPoint;
        }
    pieces_.push_back(std::move(s));
    if (depth < kMaxNesting)
        if (CTrackChain* children = p->GetChain()) Record(*children, depth + 1);
}

void TrackEditGuard::Restore() {
    // A spline given a set of control points within the edit gave it a curve and a
    // tangent more: they go with the set.
    std::unordered_set<const CTrackPiece*> recorded;
    for (const PieceState& s : pieces_) recorded.insert(s.piece);
    for (const PieceState& s : pieces_) {
        auto* sp = dynamic_cast<CSplinePiece*>(s.piece);
        if (sp == nullptr) continue;
        CTrackPiece* extra = sp->children.firstPiece;
        while (extra != nullptr && recorded.count(extra) != 0) extra = extra->next;
        if (extra == nullptr || extra->previous == nullptr) continue;
        extra->previous->next = nullptr;
        while (extra != nullptr) {
            CTrackPiece* after = extra->next;
            delete extra;
            extra = after;
        }
    }
    // Fields first, then the derived state from the inside out: a compound piece's
    // children were recorded after it, so walking backwards recomputes them before it.
    for (const PieceState& s : pieces_) {
        CTrackPiece* p = s.piece;
        p->start = s.start;
        p->orientation = s.orientation;
        if (auto* t = dynamic_cast<CTangentPiece*>(p)) t->length = s.length;
        if (auto* c = dynamic_cast<CCurvePiece*>(p)) {
            c->radius = s.radius;
            c->angle = s.angle;
        }
        if (auto* sp = dynamic_cast<CSplinePiece*>(p)) {
            sp->controlPoints = s.controlPoints;
            sp->selectedControlPoint = s.selectedControlPoint;
        }
    }
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) {
        it->piece->ComputeBounds();
        if (CTrackChain* children = it->piece->GetChain()) children->Recompute();
    }
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) it->piece->ComputeBounds();
    for (CTrackChain* c : chains_) c->Recompute();
    for (std::size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->position = nodePositions_[i];
}

}  // namespace tilvane
