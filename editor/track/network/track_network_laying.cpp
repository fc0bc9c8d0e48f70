// Laying and joining track on a network: placing tangents, curves, splines and MSTS
// shapes at a free end, inserting a switch into a tangent, joining new pieces to the
// chains around them, and re-laying everything that follows a piece after it changed.
//
// Every operation leaves the network's invariants true: each chain's startNode and
// endNode hold links back to it, no chain names a node that was freed, and a chain's
// cached length is its pieces' sum.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_edit_guard.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/msts_shape_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;
// New pieces join a chain end that lies closer than this in x, y and z.
constexpr double kJoinTolerance = 0.05;
// The shortest tangent an autoslide insertion leaves on either side of the switch.
constexpr double kAutoslideMargin = 0.2;

DRect UnionOf(const DRect& a, const DRect& b) {
    DRect out;
    if (DRect::Union(out, a, b) == 0) DRect::SetEmpty(out);
    return out;
}

bool IsGrouped(const CTrackPiece* p) {
    return (p->GetKind() & kKindGrouped) != 0;
}

// The first piece of the run that holds `piece`.
CTrackPiece* FirstOfRun(CTrackPiece* piece) {
    CTrackPiece* p = piece;
    while (p->previous != nullptr && p->previous != piece) p = p->previous;
    return p;
}

CTrackPiece* LastOfRun(CTrackPiece* piece) {
    CTrackPiece* p = piece;
    while (p->next != nullptr && p->next != piece) p = p->next;
    return p;
}

bool NearlySame(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < kJoinTolerance && std::fabs(a.y - b.y) < kJoinTolerance &&
           std::fabs(a.z - b.z) < kJoinTolerance;
}

// Track that meets within this is joined; what lies farther apart shows a gap.
constexpr double kMeetSlack = 0.001;

bool Meets(const Vec3& a, const Vec3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= kMeetSlack;
}

// Whether path l of the shape starts where path i does, with exactly its heading.
bool StartsTogether(const TrackShape& shape, int l, int i) {
    const TrackShapePath& a = shape.paths[std::size_t(l)];
    const TrackShapePath& b = shape.paths[std::size_t(i)];
    return a.start.IsEqual(b.start) && a.heading == b.heading;
}

// Track joined at an open-ended piece's end fixes the piece there: a tangent that a
// piece joins at its far end keeps that length (turned finite at 100 m it would leave the
// piece 99.9 km away); otherwise the piece becomes finite as it always does.
void FixForJoin(CTrackPiece* e, const CTrackPiece* n) {
    Vec3 end, orientation;
    if ((e->GetKind() & kKindBitTangent) != 0 && e->GetLength() > kOpenEndedLimit &&
        e->GetEnd(end, orientation) && NearlySame(end, n->start)) {
        e->SetLength(e->GetLength());
        return;
    }
    e->MakeFinite();
}

}  // namespace

class CTrackNetwork::RelayScope {
public:
    explicit RelayScope(CTrackNetwork& network) : network_(network) {
        if (network_.relayDepth_++ == 0) network_.relayed_.clear();
    }
    ~RelayScope() {
        if (--network_.relayDepth_ == 0) network_.relayed_.clear();
    }
    RelayScope(const RelayScope&) = delete;
    RelayScope& operator=(const RelayScope&) = delete;

private:
    CTrackNetwork& network_;
};

void CTrackNetwork::RecomputeGroupChains(CTrackPiece* piece) {
    if (piece == nullptr) return;
    for (CTrackPiece* member : GroupMembers(*piece))
        if (CTrackChain* chain = FindChainOfPiece(member)) chain->Recompute();
}

DRect CTrackNetwork::RelayGroupFrom(CTrackPiece* piece) {
    RelayScope scope(*this);
    RecomputeGroupChains(piece);
    DRect result = RelayFrom(piece);
    if (!IsGrouped(piece)) return result;
    for (CTrackPiece* member : GroupMembers(*piece))
        if (member != piece) result = UnionOf(result, RelayFrom(member));
    return result;
}

bool CTrackNetwork::ClaimRelay(const CTrackChain* chain, int index) {
    const auto [it, added] = relayed_.emplace(chain, index);
    if (added) return true;
    if (it->second <= index) return false;
    it->second = index;
    return true;
}

bool CTrackNetwork::GroupHeldAtStart(CTrackPiece* piece, bool self) const {
    if (piece == nullptr) return false;
    for (CTrackPiece* member : GroupMembers(*piece)) {
        if (member == piece && !self) continue;
        if (member->previous != nullptr) return true;
        const CTrackChain* chain = FindChainOfPiece(member);
        if (chain == nullptr || chain->startNode == nullptr) continue;
        for (const auto* pins : {&chain->startNode->outPins, &chain->startNode->inPins})
            for (const TrackLink& link : *pins)
                if (link.chain != chain && link.direction == 0) return true;
    }
    return false;
}

DRect CTrackNetwork::RelayFrom(CTrackPiece* piece) {
    RelayScope scope(*this);
    DRect result = piece->GetBounds();
    CTrackChain* chain = FindChainOfPiece(piece);
    if (chain == nullptr) return result;
    const int index = PlaceInChain(chain, piece);
    // Re-laid from further up once the group that reached it here is placed.
    if (chain == relayWaits_ && index >= relayWaitsFrom_) return result;
    if (!ClaimRelay(chain, index)) return result;
    Vec3 position, orientation;
    if (!piece->GetEnd(position, orientation)) {
        position = piece->start;
        orientation = piece->orientation;
    }
    for (CTrackPiece* p = piece->next; p != nullptr && p != piece; p = p->next) {
        result = UnionOf(result, PlacePiece(p, position, orientation));
        if (!p->GetEnd(position, orientation)) {
            position = p->start;
            orientation = p->orientation;
        }
    }
    chain->Recompute();
    if (chain->endNode != nullptr)
        result = UnionOf(result, MoveNode(chain->endNode, chain, position, orientation));
    return result;
}

DRect CTrackNetwork::PlaceThenRelay(CTrackPiece* piece, CTrackChain* chain, const Vec3& start,
                                    const Vec3& orientation) {
    RelayScope scope(*this);
    DRect result;
    {
        // Restored afterwards: a placement within another's keeps the outer one's wait.
        struct Waiting {
            CTrackNetwork& net;
            const CTrackChain* chain;
            int from;
            Waiting(CTrackNetwork& n, const CTrackChain* c, int f)
                : net(n), chain(n.relayWaits_), from(n.relayWaitsFrom_) {
                net.relayWaits_ = c;
                net.relayWaitsFrom_ = f;
            }
            ~Waiting() {
                net.relayWaits_ = chain;
                net.relayWaitsFrom_ = from;
            }
        } waiting(*this, chain, PlaceInChain(chain, piece));
        result = PlacePiece(piece, start, orientation);
    }
    return UnionOf(result, RelayFrom(piece));
}

DRect CTrackNetwork::PlacePiece(CTrackPiece* piece, const Vec3& start, const Vec3& orientation) {
    RelayScope scope(*this);
    DRect result = piece->GetBounds();
    piece->start = start;
    piece->orientation = orientation;
    piece->Recompute();
    if (IsGrouped(piece)) {
        for (CTrackPiece* member : GroupMemberList(*piece)) {
            if (member == piece) continue;
            // Offsets are relative, so any member can place the others.
            CTrackPiece::PlaceFromMaster(*member, *piece);
            CTrackChain* chain = FindChainOfPiece(member);
            if (chain == nullptr) continue;
            chain->Recompute();
            // What follows the member in its own chain moves with it, whether or not the
            // member heads that chain (a parallel track continued beyond its master, a
            // freed piece left behind a slave). A chain already re-laid from further up
            // through another member is not re-laid again, but the node at its start
            // still goes where its first piece now starts.
            const bool heads = chain->firstPiece == member;
            result = UnionOf(result, RelayFrom(member));
            if (heads && chain->startNode != nullptr)
                result = UnionOf(result, MoveNode(chain->startNode, chain, member->start,
                                                  CTrackPiece::TurnedAbout(member->orientation)));
            if (!heads) result = UnionOf(result, LayBackFrom(member, chain));
        }
    }
    return UnionOf(result, piece->ComputeBounds());
}

DRect CTrackNetwork::LayBackFrom(CTrackPiece* member, CTrackChain* chain) {
    DRect result;
    DRect::SetEmpty(result);
    if (chain->firstPiece == member) return result;
    // Only pieces that nothing else holds: none has a group of its own.
    for (CTrackPiece* p = member->previous; p != nullptr && p != member; p = p->previous)
        if (p->GetMaster() != nullptr || !p->GetSlaves().empty()) return result;
    // Track that starts at the same node goes along, as it does for any chain moved from
    // its start; track that ends there holds the node.
    if (const CTrackNode* node = chain->startNode)
        for (const auto* pins : {&node->outPins, &node->inPins})
            for (const TrackLink& link : *pins)
                if (link.chain != chain && link.direction == 0) return result;
    Vec3 at = member->start, towards = member->orientation;
    for (CTrackPiece* p = member->previous; p != nullptr && p != member; p = p->previous) {
        result = UnionOf(result, p->GetBounds());
        // The piece keeps its shape: how far it turns along its length, and where its
        // end lies from its start at that heading.
        Vec3 end, endOrientation;
        if (!p->GetEnd(end, endOrientation)) break;
        const double turn = endOrientation.y - p->orientation.y;
        p->orientation = {towards.x, towards.y - turn, towards.z};
        p->start = Vec3{};
        p->Recompute();
        if (!p->GetEnd(end, endOrientation)) break;
        p->start = {at.x - end.x, at.y - end.y, at.z - end.z};
        p->Recompute();
        result = UnionOf(result, p->GetBounds());
        at = p->start;
        towards = p->orientation;
    }
    chain->Recompute();
    if (CTrackNode* node = chain->startNode) {
        const CTrackPiece* head = chain->firstPiece;
        if (node->outPins.size() + node->inPins.size() > 1) {
            result = UnionOf(result, MoveNode(node, chain, head->start,
                                              CTrackPiece::TurnedAbout(head->orientation)));
        } else {
            node->position = head->start;
        }
    }
    return result;
}

DRect CTrackNetwork::MoveNode(CTrackNode* node, CTrackChain* moving, const Vec3& position,
                              const Vec3& orientation) {
    RelayScope scope(*this);
    DRect result;
    DRect::SetEmpty(result);
    if (node == nullptr) return result;
    node->position = position;
    // Reached again through what hangs on it: the outer move places those chains.
    if (!movingNodes_.insert(node).second) return result;
    int direction = 0;
    const int side = moving != nullptr ? node->FindChain(moving, direction) : 0;
    CTrackPiece* movingFirst = moving != nullptr ? moving->firstPiece : nullptr;

    // The links are copied first: placing what hangs on them never changes the node,
    // but the walk must not depend on that.
    for (int pass = 0; pass < 2; ++pass) {
        const bool outSide = pass == 0;
        const std::vector<TrackLink> links(outSide ? node->outPins.begin() : node->inPins.begin(),
                                           outSide ? node->outPins.end() : node->inPins.end());
        bool stop = false;
        for (const TrackLink& link : links) {
            CTrackChain* chain = link.chain;
            if (chain == nullptr || chain == moving) continue;
            CTrackPiece* first = chain->firstPiece;
            if (movingFirst != nullptr && first != nullptr && movingFirst->IsSameGroup(first))
                continue;
            result = UnionOf(result, chain->bounds);
            // A chain that ends here would have to be laid backwards from its end: the
            // walk of this side stops (the out side ends the whole walk).
            if (link.direction == 0) {
                stop = outSide;
                break;
            }
            if (first == nullptr || AlreadyRelaid(chain)) continue;
            const bool turn = side == (outSide ? 1 : 2);
            result = UnionOf(
                result, PlacePiece(first, position,
                                   turn ? CTrackPiece::TurnedAbout(orientation) : orientation));
            result = UnionOf(result, RelayFrom(first));
        }
        if (stop) break;
    }
    movingNodes_.erase(node);
    return result;
}

void CTrackNetwork::MergeNodeInto(CTrackNode* from, CTrackNode* into, CTrackChain* anchor) {
    if (from == nullptr || into == nullptr || from == into) return;
    int direction = 0;
    const int anchorSide = from->FindChain(anchor, direction);
    // The side AddPin would give the anchor in `into`: in when it has out-pins.
    const bool anchorOut = into->outPins.empty();
    std::vector<TrackLink> sameSide, otherSide;
    for (int side = 1; side <= 2; ++side)
        for (const TrackLink& link : side == 1 ? from->outPins : from->inPins)
            (side == anchorSide || anchorSide == 0 ? sameSide : otherSide).push_back(link);
    from->FreeLinks();
    from->outPins.clear();
    from->inPins.clear();
    // The anchor first, so it heads its side's new links.
    std::stable_partition(sameSide.begin(), sameSide.end(),
                          [&](const TrackLink& l) { return l.chain == anchor; });
    for (const TrackLink& link : sameSide) {
        if (anchorOut) {
            into->AddOutPin(link.chain, link.direction);
        } else {
            into->AddInPin(link.chain, link.direction);
        }
    }
    for (const TrackLink& link : otherSide) {
        if (anchorOut) {
            into->AddInPin(link.chain, link.direction);
        } else {
            into->AddOutPin(link.chain, link.direction);
        }
    }
    RemoveNode(from);
}

void CTrackNetwork::DropChainRecord(CTrackChain* chain) {
    if (chain == nullptr) return;
    if (CTrackNode* start = chain->startNode) {
        if (start->RemoveChain(chain) == nullptr) {
            RemoveNode(start);
        }
        chain->startNode = nullptr;
    }
    if (CTrackNode* end = chain->endNode) {
        if (end->RemoveChain(chain) == nullptr) RemoveNode(end);
        chain->endNode = nullptr;
    }
    chain->firstPiece = nullptr;  // its pieces live on in another chain
    RemoveChain(chain);
}

CTrackPiece* CTrackNetwork::AttachPiece(CTrackPiece* e, CTrackPiece* n, int end) {
    if (n == nullptr) return nullptr;
    CTrackChain* own = FindChainOfPiece(n);
    if (e == nullptr) {
        if (own == nullptr || own->startNode == nullptr) {
            if (own == nullptr) own = AddChain(n);
            if (own == nullptr) return nullptr;
            if (AddStartNode(own) == nullptr) return nullptr;
        }
        n->Recompute();
        return n;
    }
    CTrackChain* c = FindChainOfPiece(e);
    if (c == nullptr) return nullptr;
    n->Recompute();

    if (end == 1) {
        // n was laid backwards from e's start: both chains start at one node.
        CTrackNode* q = c->startNode;
        if (q == nullptr) q = AddStartNode(c);
        if (q == nullptr || !q->IsOpen()) return nullptr;
        if (own != nullptr && own->startNode != nullptr) {
            // c and whatever else starts at q move into n's start node.
            MergeNodeInto(q, own->startNode, c);
        } else {
            if (own == nullptr) own = AddChain(n);
            if (own == nullptr) return nullptr;
            own->Recompute();
            q->AddPin(own, 1);
        }
        return n;
    }
    if (end != 2) return nullptr;

    if (c->endNode != nullptr) {
        if (!c->endNode->IsOpen()) return nullptr;
        if (c->fromDatabase == 0 && !c->endNode->IsJunction()) RemoveNode(c->endNode);
    }
    if (own != nullptr && own->startNode != nullptr && !own->startNode->IsJunction())
        RemoveNode(own->startNode);
    const bool nHasStart = own != nullptr && own->startNode != nullptr;

    if (e->next != nullptr) {
        // e already continues (a shape's other path joined its end first): its end
        // becomes a junction where the followers and n both leave.
        CTrackChain* followers = AddChain(e->next);
        if (followers == nullptr) return nullptr;
        e->next = nullptr;
        if (CTrackNode* oldEnd = c->endNode) {
            oldEnd->ReplaceChain(followers, c);
            followers->endNode = oldEnd;
            c->endNode = nullptr;
        }
        followers->Recompute();
        FixForJoin(e, n);
        c->Recompute();
        CTrackNode* junction = AddEndNode(c);
        if (junction == nullptr) return nullptr;
        junction->AddOutPin(followers, 1);
        if (nHasStart) {
            MergeNodeInto(own->startNode, junction, own);
        } else {
            if (own == nullptr) own = AddChain(n);
            if (own == nullptr) return nullptr;
            own->Recompute();
            junction->AddOutPin(own, 1);
        }
        return n;
    }

    if (c->endNode == nullptr && !nHasStart) {
        // The usual case for track laid here: n continues e's chain.
        if (own != nullptr) {
            if (own->endNode != nullptr) {
                own->endNode->ReplaceChain(c, own);
                c->endNode = own->endNode;
                own->endNode = nullptr;
            }
            DropChainRecord(own);
        }
        FixForJoin(e, n);
        e->next = n;
        n->previous = e;
        NoteChainOfRun(c, n);
        c->Recompute();
        RecomputeGroupChains(e);
        return n;
    }
    if (nHasStart) {
        // n starts at a junction (a switch whose routes leave together).
        CTrackNode* q = c->endNode;
        if (q != nullptr && q->IsJunction()) {
            MergeNodeInto(own->startNode, q, own);
        } else {
            if (q != nullptr) RemoveNode(q);
            own->startNode->AddPin(c, 0);
        }
        return n;
    }
    if (own == nullptr) own = AddChain(n);
    if (own == nullptr) return nullptr;
    own->Recompute();
    c->endNode->AddPin(own, 1);
    return n;
}

CTrackPiece* CTrackNetwork::AttachNewPiece(CTrackPiece* selected, CTrackPiece* n) {
    return AttachPiece(selected, n, selected != nullptr ? FreeEndState(selected) : 0);
}

void CTrackNetwork::JoinFreeEnds(CTrackPiece* g, CTrackPiece* n) {
    if (g == nullptr || n == nullptr) return;
    const CTrackChain* own = FindChainOfPiece(n);
    if (own != nullptr && own->startNode != nullptr && !own->startNode->IsOpen()) return;
    const bool grouped = n->GetMaster() != nullptr || !n->GetSlaves().empty();
    // The member itself first, then the rest of its ring.
    std::vector<CTrackPiece*> members = GroupMembers(*g);
    std::stable_partition(members.begin(), members.end(), [&](CTrackPiece* m) { return m == g; });
    for (CTrackPiece* m : members) {
        CTrackChain* chain = FindChainOfPiece(m);
        if (chain == nullptr || (chain->endNode != nullptr && !chain->endNode->IsOpen())) continue;
        Vec3 end, endOrientation;
        const CTrackPiece* last = LastPieceOf(chain);
        if (last == nullptr || !last->GetEnd(end, endOrientation) || !NearlySame(end, n->start))
            continue;
        // A member of a group lies where its group puts it and cannot close a gap: it
        // joins only track it meets, or the chain would run on from a kink that every
        // later re-lay pulls the whole group into.
        if (grouped && !Meets(end, n->start)) continue;
        // The free end is the chain's; n joins once.
        if (AttachNewPiece(LastOfRun(m), n) != nullptr) return;
    }
}

bool CTrackNetwork::NewPieceStart(CTrackPiece* s, const Vec3& p, bool shape, int& end, Vec3& start,
                                  Vec3& orientation) {
    end = 0;
    if (s == nullptr) {
        start = p;
        orientation = {0, kPi, 0};
    } else {
        end = FreeEndState(s);
        if (end == 1) {
            CTrackPiece* first = FirstOfRun(s);
            if (shape) {
                const CTrackChain* chain = FindChainOfPiece(s);
                if (chain != nullptr && chain->startNode != nullptr &&
                    chain->startNode->IsJunction()) {
                    Environment().Notify("Can't place switches point to point.");
                    return false;
                }
            }
            start = first->start;
            orientation = first->orientation;
            orientation.y -= kPi;
        } else if (end == 2) {
            {
                // Sizing s is a change of geometry like any drag: where its parallel
                // tracks carry other groups along, track held elsewhere can be torn
                // from them, and then s keeps its size and the new piece starts at its
                // present end.
                TrackEditGuard guard(*this, editGuardDepth_, s);
                if ((shape && (s->GetKind() & kKindBitTangent) != 0) ||
                    s->GetLength() > kOpenEndedLimit)
                    s->SetEndAtPoint(p);
                s->MakeFinite();
                // Its parallel tracks took its new length: what follows them moves on.
                RelayGroupFrom(s);
            }
            if (!s->GetEnd(start, orientation)) {
                start = s->start;
                orientation = s->orientation;
            }
        } else {
            return false;  // no free end to lay from
        }
    }
    orientation.x = 0;
    if (!shape) orientation.z = 0;
    return true;
}

CTrackPiece* CTrackNetwork::PlaceNewPiece(CTrackPiece* s, const Vec3& p, int kind) {
    int end = 0;
    Vec3 start, orientation;
    if (!NewPieceStart(s, p, false, end, start, orientation)) return nullptr;
    std::unique_ptr<CTrackPiece> piece;
    if (kind == kKindTangent) {
        piece = std::make_unique<CTangentPiece>(Environment(), -1.0, start, orientation);
    } else if (kind == kKindCurve) {
        piece = std::make_unique<CCurvePiece>(Environment(), -500.0, kPi / 2, start, orientation);
    } else {
        piece = std::make_unique<CSplinePiece>(Environment(), start, orientation);
    }
    piece->Recompute();
    CTrackPiece* n = piece.get();
    CTrackPiece* joined = AttachPiece(s, n, end);
    // A piece that no chain took is not kept.
    if (FindChainOfPiece(n) != nullptr) piece.release();
    return joined;
}

CTrackPiece* CTrackNetwork::PlaceTangent(CTrackPiece* selected, const Vec3& point) {
    return PlaceNewPiece(selected, point, kKindTangent);
}

CTrackPiece* CTrackNetwork::PlaceCurve(CTrackPiece* selected, const Vec3& point) {
    return PlaceNewPiece(selected, point, kKindCurve);
}

CTrackPiece* CTrackNetwork::PlaceSpline(CTrackPiece* selected, const Vec3& point) {
    return PlaceNewPiece(selected, point, kKindSpline);
}

CTrackPiece* CTrackNetwork::PlaceShape(CTrackPiece* s, const Vec3& p, int k) {
    const TrackShape* shape = Environment().FindShape(k);
    if (shape == nullptr || shape->pathCount() == 0) return nullptr;
    int end = 0;
    Vec3 start, orientation;
    if (!NewPieceStart(s, p, true, end, start, orientation)) return nullptr;

    bool sharedStart = false;
    for (int j = 1; j < shape->pathCount(); ++j)
        sharedStart = sharedStart || StartsTogether(*shape, j, 0);

    auto* master = new CMstsShapePiece(Environment(), nullptr, k, 0, start, orientation);
    CTrackChain* masterChain = AddChain(master);
    if (masterChain == nullptr) {
        delete master;
        return nullptr;
    }
    CTrackNode* masterStart = AddStartNode(masterChain);
    if (masterStart != nullptr && sharedStart) masterStart->selectedBranch = shape->mainRoute;
    master->Recompute();
    masterChain->Recompute();

    std::vector<CTrackPiece*> byPath{master};
    for (int l = 1; l < shape->pathCount(); ++l) {
        auto* slave = new CMstsShapePiece(Environment(), master, k, l, start, orientation);
        if (!master->AddSlave(slave)) {
            delete slave;
            break;
        }
        CTrackPiece::PlaceFromMaster(*slave, *master);
        CTrackChain* chain = AddChain(slave);
        if (chain == nullptr) {
            master->RemoveSlave(slave);
            delete slave;
            break;
        }
        byPath.push_back(slave);
        CTrackNode* shared = nullptr;
        for (int i = 0; i < l && shared == nullptr; ++i)
            if (StartsTogether(*shape, l, i))
                if (const CTrackChain* earlier = FindChainOfPiece(byPath[std::size_t(i)]))
                    shared = earlier->startNode;
        if (shared != nullptr) {
            shared->AddOutPin(chain, 1);
        } else {
            AddStartNode(chain);
        }
        slave->Recompute();
        chain->Recompute();
        if (chain->startNode == nullptr || chain->startNode->IsOpen()) JoinFreeEnds(s, slave);
    }

    // The master joins the end found above: a path that started with another heading
    // may have taken that end first, which must not send the master elsewhere.
    masterChain = FindChainOfPiece(master);
    if (masterChain != nullptr &&
        (masterChain->startNode == nullptr || masterChain->startNode->IsOpen()))
        AttachPiece(s, master, s != nullptr ? end : 0);

    // Where the routes leave one junction, the path through it is the main route.
    masterChain = FindChainOfPiece(master);
    CTrackPiece* main = master->GetPathPiece();
    if (masterChain != nullptr && masterChain->startNode != nullptr &&
        masterChain->startNode->IsJunction() && main != nullptr) {
        const CTrackChain* mainChain = FindChainOfPiece(main);
        int index = 0;
        for (const TrackLink& link : masterChain->startNode->outPins) {
            if (link.chain == mainChain) masterChain->startNode->selectedBranch = index;
            ++index;
        }
    }
    return master;
}

void CTrackNetwork::KeepParallelsWhole(CTrackPiece* q, CTrackPiece* r, CTrackPiece* t) {
    const std::vector<CTrackPiece*> slaves(q->GetSlaves().begin(), q->GetSlaves().end());
    for (CTrackPiece* sq : slaves) {
        CTrackChain* chain = FindChainOfPiece(sq);
        if (chain == nullptr || (sq->GetKind() & kKindBitTangent) == 0) continue;
        CTrackPiece* after = sq->next;
        bool goesOn = after != nullptr;
        if (!goesOn && chain->endNode != nullptr)
            for (const auto* pins : {&chain->endNode->outPins, &chain->endNode->inPins})
                for (const TrackLink& link : *pins) goesOn = goesOn || link.chain != chain;
        // A parallel track that ends beside q simply takes q's new length.
        if (!goesOn) continue;
        if (r->IsStraight()) {
            // Beside the switch a plain tangent as long as its main route, beside t a
            // parallel of t: the parallel track runs on as before, and its pieces keep
            // to q, the switch and t whatever slides or moves them.
            auto filler = std::make_unique<CTangentPiece>(Environment(), r->GetLength(), sq->start,
                                                          sq->orientation);
            auto beside = std::make_unique<CTangentPiece>(Environment(), *t, sq->GetOffset());
            if (!t->AddSlave(beside.get())) continue;
            CTrackPiece* f = filler.release();
            CTrackPiece* st = beside.release();
            sq->next = f;
            f->previous = sq;
            f->next = st;
            st->previous = f;
            st->next = after;
            if (after != nullptr) after->previous = st;
            chain->Recompute();
            continue;
        }
        // A switch whose main route turns leaves no straight beside it to lay: the
        // parallel track is cut at q's end, and what went on beyond it keeps its place.
        CTrackNode* end = chain->endNode;
        if (after != nullptr) {
            sq->next = nullptr;
            after->previous = nullptr;
            CTrackChain* rest = AddChain(after);
            if (rest == nullptr) {
                sq->next = after;
                after->previous = sq;
                continue;
            }
            if (end != nullptr) {
                end->ReplaceChain(rest, chain);
                rest->endNode = end;
                chain->endNode = nullptr;
            }
            rest->Recompute();
            AddStartNode(rest);
        } else if (end != nullptr) {
            if (end->RemoveChain(chain) == nullptr) RemoveNode(end);
            chain->endNode = nullptr;
        }
        chain->Recompute();
        AddEndNode(chain);
    }
}

CTrackPiece* CTrackNetwork::PlaceAutoslide(CTrackPiece* q, const Vec3& p, int k) {
    if (q == nullptr || (q->GetKind() & kKindBitTangent) == 0) return nullptr;
    // A parallel track's length is its master's: split, it would pull its group off the
    // master's track. The switch goes into the master, whose parallels are kept whole.
    if (q->GetMaster() != nullptr) return nullptr;
    CTrackChain* qChain = FindChainOfPiece(q);
    const TrackShape* shape = Environment().FindShape(k);
    if (qChain == nullptr || shape == nullptr || shape->pathCount() == 0) return nullptr;
    // A main route that names no path has no piece to continue the track: refused.
    const int mainRoute = shape->MainRoutePath() != nullptr ? shape->mainRoute : 0;
    if (mainRoute < 0 || mainRoute >= shape->pathCount()) return nullptr;

    const double total = q->GetLength();
    const double straightLength = shape->MainRouteLength(Environment().GlobalTables());
    // The main route's real length, curved sections included, as the piece laying it
    // will have it.
    const double mainLength =
        CMstsShapePiece(Environment(), nullptr, k, mainRoute, {}, {}).GetLength();
    if (straightLength > total - 2 * kAutoslideMargin ||
        total - mainLength - 2 * kAutoslideMargin < 0) {
        Environment().Notify("Tangent not long enough to insert Autoslide component.");
        return nullptr;
    }

    // Open-ended track stays open-ended after the switch only while nothing is joined
    // at its far end, beyond q or beyond any of its parallel tracks: an open-ended t
    // would reach as far beyond the switch as q reached beyond its start, and push what
    // is joined there on by the length of q and the switch, away from whatever else
    // holds it.
    bool farEndJoined = false;
    for (CTrackPiece* member : GroupMembers(*q)) {
        const CTrackChain* chain = FindChainOfPiece(member);
        farEndJoined = farEndJoined || LastOfRun(member) != member ||
                       (chain != nullptr && chain->endNode != nullptr &&
                        (chain->endNode->outPins.size() + chain->endNode->inPins.size() > 1));
    }
    const bool openEnded = total > kOpenEndedLimit && !farEndJoined;

    CTrackPiece* t = PlaceTangent(nullptr, p);
    if (t == nullptr) return nullptr;
    CTrackChain* tChain = FindChainOfPiece(t);

    // The pieces after q go behind t; q's chain loses its end node, which is kept.
    CTrackPiece* followers = q->next;
    t->next = followers;
    if (followers != nullptr) followers->previous = t;
    q->next = nullptr;
    CTrackNode* f = qChain->endNode;
    int fSide = 0;
    if (f != nullptr) {
        int direction = 0;
        fSide = f->FindChain(qChain, direction);
        f->RemoveChain(qChain);
        qChain->endNode = nullptr;
    }
    qChain->Recompute();
    if (tChain != nullptr) tChain->Recompute();

    CTrackPiece* g = nullptr;
    {
        // Cutting q at the click is the insertion itself, not a drag to be put back:
        // the sums below take q's new length, so no guard may watch it.
        struct Unwatched {
            int& depth;
            explicit Unwatched(int& d) : depth(++d) {}
            ~Unwatched() { --depth; }
        } unwatched(editGuardDepth_);
        g = PlaceShape(q, p, k);
    }
    // The main route's member; the master when that member could not be made.
    CTrackPiece* r = g != nullptr && g->GetPathPiece() != nullptr ? g->GetPathPiece() : g;
    CTrackChain* rChain = r != nullptr ? FindChainOfPiece(r) : nullptr;
    if (rChain == nullptr) {
        // Nothing inserted: q takes its followers and its end node back.
        q->next = followers;
        if (followers != nullptr) followers->previous = q;
        t->next = nullptr;
        if (f != nullptr) {
            if (fSide == 2) {
                f->AddInPin(qChain, 0);
            } else {
                f->AddOutPin(qChain, 0);
            }
        }
        qChain->Recompute();
        if (tChain != nullptr) RemoveChain(tChain);
        return nullptr;
    }

    // t continues r's chain; only t's chain record goes.
    CTrackPiece* tail = LastOfRun(r);
    tail->next = t;
    t->previous = tail;
    DropChainRecord(tChain);
    if (f != nullptr) {
        if (fSide == 2) {
            f->AddInPin(rChain, 0);
        } else {
            f->AddOutPin(rChain, 0);
        }
    }

    // The lengths: q, the shape's main route and t keep the old total, and t keeps at
    // least the margin.
    const double rLength = r->GetLength();
    if (total - q->GetLength() - rLength < kAutoslideMargin)
        q->SetLength(total - rLength - kAutoslideMargin);
    t->SetLength(openEnded ? -1.0 : total - rLength - q->GetLength());
    KeepParallelsWhole(q, r, t);
    RecomputeGroupChains(q);
    RecomputeGroupChains(t);
    rChain->Recompute();
    qChain->Recompute();
    // q's parallel tracks took its new length: what follows them moves with them.
    RelayGroupFrom(q);
    return r;
}

}  // namespace tilvane
