#include "editor/track/network/track_network.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {
namespace {

using ChainSet = std::unordered_set<const CTrackChain*>;

// Walks a path from `from` across `node` and on through the far node of each chain met,
// crossing every node as it is set; calls `each` (chain, direction of its link at the
// node crossed). Ends where no node or no chain follows, or where a chain of this walk
// (`visited`) comes round again.
template <class Each>
void WalkPath(const CTrackChain* from, const CTrackNode* node, ChainSet& visited, Each&& each) {
    const CTrackChain* current = from;
    while (node != nullptr) {
        int direction = 0;
        const CTrackChain* met = node->ChainAcrossAsSet(current, direction);
        if (met == nullptr || !visited.insert(met).second) return;
        each(*met, direction);
        node = direction != 0 ? met->endNode : met->startNode;
        current = met;
    }
}

// Unlinks an element of an intrusive list (chains or nodes).
template <class T>
void Unlink(T*& head, T* item) {
    if (item->previous != nullptr) {
        item->previous->next = item->next;
    } else if (head == item) {
        head = item->next;
    }
    if (item->next != nullptr) item->next->previous = item->previous;
    item->next = nullptr;
    item->previous = nullptr;
}

template <class T>
void LinkAtHead(T*& head, T* item) {
    item->previous = nullptr;
    item->next = head;
    if (head != nullptr) head->previous = item;
    head = item;
}

// The end piece, at `node`, of the chain that the node joins to `chain`; null when
// there is no node or it joins no other chain there.
CTrackPiece* PieceAcrossNode(const CTrackNode* node, const CTrackChain* chain) {
    if (node == nullptr) return nullptr;
    int direction = 0;
    const CTrackChain* across = node->ChainAcross(chain, direction);
    if (across == nullptr) return nullptr;
    return direction != 0 ? across->firstPiece : across->GetLastPiece();
}

bool IsTangent(const CTrackPiece* p) {
    return p != nullptr && (p->GetKind() & kKindBitTangent) != 0;
}

// Takes every link to the chain off the node.
void DropLinks(CTrackNode* node, const CTrackChain* chain) {
    int direction = 0;
    while (node->FindChain(chain, direction) != 0) node->RemoveChain(chain);
}

}  // namespace

bool ChainHoldsPiece(const CTrackChain& chain, const CTrackPiece* piece) {
    if (piece == nullptr) return false;
    for (const CTrackPiece* p = chain.firstPiece; p != nullptr; p = p->next) {
        if (p == piece) return true;
        if (const CTrackChain* children = p->GetChain())
            if (children != &chain && ChainHoldsPiece(*children, piece)) return true;
    }
    return false;
}

CTrackNetwork::CTrackNetwork(const TrackEnvironment& environment) : environment_(&environment) {}

CTrackNetwork::~CTrackNetwork() {
    chainFreed_.clear();
    Clear();
}

int CTrackNetwork::AddChainFreedListener(ChainFreedListener listener) {
    const int id = nextListenerId_++;
    chainFreed_.emplace_back(id, std::move(listener));
    return id;
}

void CTrackNetwork::RemoveChainFreedListener(int id) {
    std::erase_if(chainFreed_, [id](const auto& entry) { return entry.first == id; });
}

void CTrackNetwork::SetRoad(bool road) {
    flags = road ? (flags | kNetworkFlagRoad) : (flags & ~kNetworkFlagRoad);
}

void CTrackNetwork::DeleteChain(CTrackChain* chain) {
    liveChains_.erase(chain);
    if (const auto known = chainHeadedBy_.find(chain->firstPiece);
        known != chainHeadedBy_.end() && known->second == chain)
        chainHeadedBy_.erase(known);
    if (chain->recomputePending) std::erase(deferral_.pending, chain);
    chain->deferral = nullptr;
    if (lookups_ != nullptr) {
        // Its pieces are freed with it (a chain whose pieces went to another has none).
        for (const CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next) {
            lookups_->chainOf.erase(p);
            lookups_->placeOf.erase(p);
        }
        lookups_->lastOf.erase(chain);
    }
    for (const auto& [id, listener] : chainFreed_)
        if (listener) listener(*chain);
    delete chain;  // deletes its pieces
}

void CTrackNetwork::Clear() {
    propertyPiece = nullptr;
    while (chains != nullptr) {
        CTrackChain* c = chains;
        chains = c->next;
        DeleteChain(c);
    }
    while (nodes != nullptr) {
        CTrackNode* n = nodes;
        nodes = n->next;
        n->FreeLinks();
        delete n;
    }
    chainHeadedBy_.clear();
    liveChains_.clear();
}

CTrackChain* CTrackNetwork::FindChainById(std::int32_t id) const {
    for (CTrackChain* c = chains; c != nullptr; c = c->next)
        if (c->databaseId == id) return c;
    return nullptr;
}

CTrackChain* CTrackNetwork::FindChainOfPiece(const CTrackPiece* piece) const {
    if (piece == nullptr) return nullptr;
    if (lookups_ != nullptr) {
        // Every piece walked over belongs to the chain found, so placing the pieces of
        // a long chain one after another finds each in a step or two.
        auto& chainOf = lookups_->chainOf;
        if (const auto hit = chainOf.find(piece); hit != chainOf.end()) return hit->second;
        std::vector<const CTrackPiece*> walked{piece};
        const CTrackPiece* p = piece;
        CTrackChain* found = nullptr;
        bool known = false;
        while (p->previous != nullptr && p->previous != piece) {
            if (const auto hit = chainOf.find(p->previous); hit != chainOf.end()) {
                found = hit->second;
                known = true;
                break;
            }
            p = p->previous;
            walked.push_back(p);
        }
        if (!known) found = ChainHeadedBy(p);
        for (const CTrackPiece* w : walked) chainOf[w] = found;
        return found;
    }
    const CTrackPiece* first = piece;
    while (first->previous != nullptr && first->previous != piece) first = first->previous;
    return ChainHeadedBy(first);
}

CTrackChain* CTrackNetwork::ChainHeadedBy(const CTrackPiece* first) const {
    if (const auto known = chainHeadedBy_.find(first); known != chainHeadedBy_.end()) {
        CTrackChain* c = known->second;
        if (liveChains_.count(c) != 0 && c->firstPiece == first) return c;
        chainHeadedBy_.erase(known);
    }
    for (CTrackChain* c = chains; c != nullptr; c = c->next)
        if (c->firstPiece == first) {
            try {
                chainHeadedBy_[first] = c;
            } catch (const std::bad_alloc&) {
                // Found again the long way next time.
            }
            return c;
        }
    return nullptr;
}

CTrackPiece* CTrackNetwork::LastPieceOf(const CTrackChain* chain) const {
    if (chain == nullptr) return nullptr;
    if (lookups_ == nullptr) return chain->GetLastPiece();
    CTrackPiece* last = nullptr;
    // The last piece found before is still in the chain when the lookups say so; the
    // chain may have grown beyond it since.
    if (const auto known = lookups_->lastOf.find(chain); known != lookups_->lastOf.end()) {
        const auto of = lookups_->chainOf.find(known->second);
        if (of != lookups_->chainOf.end() && of->second == chain) {
            last = known->second;
            while (last->next != nullptr) last = last->next;
        }
    }
    if (last == nullptr) last = chain->GetLastPiece();
    if (last != nullptr) {
        lookups_->lastOf[chain] = last;
        lookups_->chainOf[last] = const_cast<CTrackChain*>(chain);
    }
    return last;
}

int CTrackNetwork::PlaceInChain(const CTrackChain* chain, const CTrackPiece* piece) const {
    auto countFromStart = [&] {
        int index = 0;
        for (const CTrackPiece* p = chain->firstPiece; p != nullptr && p != piece; p = p->next)
            ++index;
        return index;
    };
    if (lookups_ == nullptr || !lookups_->places) return countFromStart();
    auto& placeOf = lookups_->placeOf;
    if (const auto hit = placeOf.find(piece); hit != placeOf.end()) return hit->second;
    // Back to a piece whose place is known, or to the chain's first piece.
    std::vector<const CTrackPiece*> walked;
    const CTrackPiece* p = piece;
    int base = -1;
    for (;;) {
        if (const auto hit = placeOf.find(p); hit != placeOf.end() && p != piece) {
            base = hit->second + 1;
            break;
        }
        walked.push_back(p);
        if (p == chain->firstPiece) {
            base = 0;
            break;
        }
        p = p->previous;
        // Not in the chain's run: counted the plain way, and not noted.
        if (p == nullptr || p == piece) return countFromStart();
    }
    const int count = int(walked.size());
    for (int j = 0; j < count; ++j) placeOf[walked[std::size_t(j)]] = base + (count - 1 - j);
    return placeOf[piece];
}

void CTrackNetwork::NoteChainOfRun(CTrackChain* chain, CTrackPiece* from) {
    if (lookups_ == nullptr) return;
    // Places in a chain are kept only while no chain changes its pieces.
    lookups_->placeOf.clear();
    lookups_->places = false;
    for (CTrackPiece* p = from; p != nullptr; p = p->next) {
        lookups_->chainOf[p] = chain;
        if (p->next == from) break;
    }
}

CTrackNode* CTrackNetwork::StartNodeOf(const CTrackPiece* piece) const {
    const CTrackChain* c = FindChainOfPiece(piece);
    return c != nullptr ? c->startNode : nullptr;
}

CTrackNode* CTrackNetwork::EndNodeOf(const CTrackPiece* piece) const {
    const CTrackChain* c = FindChainOfPiece(piece);
    return c != nullptr ? c->endNode : nullptr;
}

void CTrackNetwork::LinkChainAtHead(CTrackChain* chain) {
    LinkAtHead(chains, chain);
    chain->deferral = &deferral_;
    try {
        liveChains_.insert(chain);
    } catch (const std::bad_alloc&) {
        // Only the lookup of its first piece is the slower: an entry for a chain not
        // known to be live is never trusted.
    }
}

void CTrackNetwork::LinkNodeAtHead(CTrackNode* node) {
    LinkAtHead(nodes, node);
}

CTrackChain* CTrackNetwork::AddChain(CTrackPiece* firstPiece) {
    CTrackChain* chain = new (std::nothrow) CTrackChain();
    if (chain == nullptr) return nullptr;
    chain->InitFromPiece(firstPiece);
    LinkChainAtHead(chain);
    NoteChainOfRun(chain, firstPiece);
    return chain;
}

CTrackNode* CTrackNetwork::AddStartNode(CTrackChain* chain) {
    if (chain == nullptr) return nullptr;
    CTrackNode* node = new (std::nothrow) CTrackNode();
    if (node == nullptr) return nullptr;
    if (chain->firstPiece != nullptr) node->position = chain->firstPiece->start;
    if (node->AddOutPin(chain, 1) == nullptr) {
        delete node;
        return nullptr;
    }
    LinkNodeAtHead(node);
    return node;
}

CTrackNode* CTrackNetwork::AddEndNode(CTrackChain* chain) {
    if (chain == nullptr) return nullptr;
    CTrackNode* node = new (std::nothrow) CTrackNode();
    if (node == nullptr) return nullptr;
    Vec3 end, endOrientation;
    if (chain->GetEnd(end, endOrientation)) node->position = end;
    if (node->AddInPin(chain, 0) == nullptr) {
        delete node;
        return nullptr;
    }
    LinkNodeAtHead(node);
    return node;
}

void CTrackNetwork::RemoveNode(CTrackNode* node, CTrackNode* into) {
    if (node == nullptr) return;
    if (into != nullptr && into != node) {
        // Each link moves to the same side of `into`; adding it there re-points the
        // chain's startNode or endNode.
        for (const TrackLink& link : node->outPins) into->AddOutPin(link.chain, link.direction);
        for (const TrackLink& link : node->inPins) into->AddInPin(link.chain, link.direction);
    }
    // No chain may keep a node that is deleted: those still pointing here point nowhere.
    node->ReleaseChains();
    Unlink(nodes, node);
    node->FreeLinks();
    delete node;
}

void CTrackNetwork::RemoveChain(CTrackChain* chain) {
    if (chain == nullptr) return;
    // The page must be rebuilt: its piece may be the one freed, or a member of its group.
    propertyPiece = nullptr;
    for (CTrackNode* node : {chain->startNode, chain->endNode})
        if (node != nullptr) DropLinks(node, chain);
    Unlink(chains, chain);
    DeleteChain(chain);
}

CTrackPiece* CTrackNetwork::PreviousPieceThrough(const CTrackPiece* piece) const {
    if (piece == nullptr) return nullptr;
    if (piece->previous != nullptr) return piece->previous;
    const CTrackChain* chain = FindChainOfPiece(piece);
    return chain != nullptr ? PieceAcrossNode(chain->startNode, chain) : nullptr;
}

CTrackPiece* CTrackNetwork::NextPieceThrough(const CTrackPiece* piece) const {
    if (piece == nullptr) return nullptr;
    if (piece->next != nullptr) return piece->next;
    const CTrackChain* chain = FindChainOfPiece(piece);
    return chain != nullptr ? PieceAcrossNode(chain->endNode, chain) : nullptr;
}

int CTrackNetwork::FreeEndState(const CTrackPiece* piece) const {
    if (piece == nullptr) return 0;
    if (piece->next != nullptr && piece->previous != nullptr) return 0;
    if (piece->next == nullptr) {
        const CTrackNode* end = EndNodeOf(piece);
        if (end == nullptr || end->IsOpen()) return 2;
    }
    if (piece->previous != nullptr) return 0;
    const CTrackNode* start = StartNodeOf(piece);
    if (start == nullptr || start->IsOpen()) return 1;
    return 0;
}

bool CTrackNetwork::IsStartConnected(CTrackPiece* piece) const {
    if (piece == nullptr) return false;
    for (CTrackPiece* member : GroupMembers(*piece)) {
        if (member->previous != nullptr) return true;
        const CTrackChain* chain = FindChainOfPiece(member);
        if (chain == nullptr || chain->startNode == nullptr) continue;
        const CTrackNode& node = *chain->startNode;
        int direction = 0;
        switch (node.FindChain(chain, direction)) {
        case 1:
            if (!node.inPins.empty()) return true;
            break;
        case 2:
            if (!node.outPins.empty()) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool CTrackNetwork::CanToggle(CTrackPiece* piece) const {
    if (piece == nullptr) return false;
    // A shape whose main route names no member has nothing to toggle to.
    CTrackPiece* path = piece->GetPathPiece();
    if (path == nullptr || !path->IsStraight()) return false;
    const CTrackPiece* before = PreviousPieceThrough(path);
    if (!IsTangent(before)) return false;
    if (path->previous == nullptr) {
        const CTrackChain* tangentChain = FindChainOfPiece(before);
        const CTrackChain* pathChain = FindChainOfPiece(path);
        if (tangentChain == nullptr || pathChain == nullptr || tangentChain->endNode == nullptr ||
            tangentChain->endNode != pathChain->startNode)
            return false;
    }
    return IsTangent(NextPieceThrough(path));
}

int CTrackNetwork::CountGroupLinks(CTrackPiece* piece) const {
    if (piece == nullptr) return -1;
    if (piece->GetMaster() != nullptr &&
        (piece->GetKind() & (kKindBitTangent | kKindBitCurve)) != 0)
        return -1;
    int count = 0;
    const CTrackPiece* follower = nullptr;          // the one follower all members share
    const CTrackPiece* straightFollower = nullptr;  // the follower of a joined straight member
    for (CTrackPiece* member : GroupMembers(*piece)) {
        const CTrackChain* chain = FindChainOfPiece(member);
        int direction = 0;
        const CTrackPiece* own = member->next;
        if (own == nullptr && chain != nullptr && chain->endNode != nullptr) {
            const CTrackChain* across = chain->endNode->ChainAcross(chain, direction);
            if (across != nullptr) own = across->firstPiece;
        }
        const bool joinedAtStart = member->previous != nullptr ||
                                   (chain != nullptr && chain->startNode != nullptr &&
                                    chain->startNode->ChainAcross(chain, direction) != nullptr);
        if (own != nullptr) {
            if (follower != nullptr && own != follower) return -1;
            follower = own;
            if (member->previous == nullptr && chain != nullptr && chain->endNode != nullptr &&
                chain->endNode->IsJunction() && chain->startNode != nullptr &&
                chain->startNode->IsJunction())
                return -1;
            if (joinedAtStart && member->IsStraight()) straightFollower = own;
        }
        if (joinedAtStart) ++count;
    }
    if (follower != nullptr && straightFollower != follower) return -1;
    return count;
}

void CTrackNetwork::Draw(const DRect& viewRect, plat::Canvas& dc, const ViewTransform& view) const {
    for (const CTrackChain* c = chains; c != nullptr; c = c->next) c->Draw(viewRect, dc, view);
}

CTrackPiece* CTrackNetwork::HitTest(PlanPoint point, const DRect& query, double threshold,
                                    PlanPoint& foot, PlanPoint& snapped, double& distance) const {
    double best = threshold;
    CTrackPiece* hit = nullptr;
    for (CTrackChain* c = chains; c != nullptr; c = c->next)
        if (CTrackPiece* p = c->HitTest(point, query, best, foot, snapped)) hit = p;
    distance = best;
    return hit;
}

double CTrackNetwork::MeasurePath(const CTrackPiece* piece, PathMeasure& measure) const {
    measure = PathMeasure{};
    const CTrackChain* c = FindChainOfPiece(piece);
    if (c == nullptr) return 0.0;
    double s = piece->DistanceFromChainStart();
    double total = c->GetLength();
    // Chains without geometry have no elevation and add none.
    bool ranged = false;
    double low = 0, high = 0;
    auto takeIn = [&](const CTrackChain& chain) {
        if (!chain.HasElevationRange()) return;
        low = ranged ? std::min(low, chain.elevationMin) : chain.elevationMin;
        high = ranged ? std::max(high, chain.elevationMax) : chain.elevationMax;
        ranged = true;
    };
    takeIn(*c);
    ChainSet visited{c};
    WalkPath(c, c->startNode, visited, [&](const CTrackChain& chain, int) {
        total += chain.GetLength();
        s += chain.GetLength();
        takeIn(chain);
    });
    WalkPath(c, c->endNode, visited, [&](const CTrackChain& chain, int) {
        total += chain.GetLength();
        takeIn(chain);
    });
    measure.elevationMin = low;
    measure.totalLength = total;
    measure.elevationMax = high;
    return s;
}

void CTrackNetwork::DrawPathProfile(const CTrackPiece* piece, const ProfileFrame& frame,
                                    plat::Canvas& dc) const {
    const CTrackChain* c = FindChainOfPiece(piece);
    if (c == nullptr || c->startNode == nullptr) return;
    // The path's first chain: the last one met walking back from c. It runs forward
    // when it ends at the node toward c.
    const CTrackChain* first = c;
    int direction = 1;
    ChainSet backwards{c};
    WalkPath(c, c->startNode, backwards, [&](const CTrackChain& chain, int linkDirection) {
        first = &chain;
        direction = linkDirection == 0 ? 1 : -1;
    });
    ChainSet drawn{first};
    double distance = 0;
    for (const CTrackChain* chain = first; chain != nullptr;) {
        chain->DrawProfile(distance, frame, dc, 0, direction);
        distance += chain->GetLength();
        const CTrackNode* far = direction > 0 ? chain->endNode : chain->startNode;
        if (far == nullptr) break;
        int linkDirection = 0;
        const CTrackChain* met = far->ChainAcrossAsSet(chain, linkDirection);
        if (met == nullptr || !drawn.insert(met).second) break;
        direction = linkDirection == 1 ? 1 : -1;
        chain = met;
    }
}

int CTrackNetwork::FreeEnds(const CTrackPiece* piece) const {
    if (piece == nullptr) return 2;
    int free = 2;
    const CTrackNode* start = StartNodeOf(piece);
    const CTrackNode* end = EndNodeOf(piece);
    if (piece->previous != nullptr || (start != nullptr && !start->IsOpen())) --free;
    if (piece->next != nullptr || (end != nullptr && !end->IsOpen())) --free;
    return free;
}

void CTrackNetwork::FillProperties(CTrackPiece* piece, TrackPropertySink& tree) {
    if (piece == nullptr) {
        tree.Clear();
        propertyPiece = nullptr;
        return;
    }
    if (piece != propertyPiece) {
        tree.Clear();
        tree.AddCategory("Track Properties", "Track Properties");
        piece->FillProperties(tree, false);
        tree.AddStatic(kTrackRowFreeEnds, "Free Ends", "Number of Track Connections Free");
        propertyPiece = piece;
    } else {
        piece->FillProperties(tree, true);
    }
    // Recomputed on a refresh too: a join or a delete next to the piece changes it.
    tree.SetText(kTrackRowFreeEnds, std::to_string(FreeEnds(piece)));
}

bool CTrackNetwork::AddDatabase(const TrackDatabase& db, const SegmentFactory& makeSegment) {
    CTrackChain* building = nullptr;
    try {
        // The chains first, one after another, and their pieces afterwards: a hit test
        // walks every chain of the list, and chains that lie together in memory keep
        // that walk fast on a network of tens of thousands of them.
        std::vector<CTrackChain*> made;
        made.reserve(db.vectorNodes.size());
        for (const TrackDatabaseVectorNode& vector : db.vectorNodes) {
            CTrackChain* chain = new CTrackChain();
            chain->databaseId = vector.id;
            chain->fromDatabase = 1;
            LinkChainAtHead(chain);
            made.push_back(chain);
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            building = made[i];
            CTrackPiece* last = nullptr;
            for (const TrackDatabaseSection& section : db.vectorNodes[i].sections) {
                std::unique_ptr<CTrackPiece> piece = makeSegment ? makeSegment(section) : nullptr;
                if (piece == nullptr) continue;
                CTrackPiece* p = piece.release();
                p->start = section.WorldStart();
                p->orientation = section.Orientation();
                p->flags = (p->flags & ~kTrackFlagCompiledMask) | kTrackFlagCompiledMsts;
                p->ComputeBounds();
                p->SetRoad(IsRoad());
                p->previous = last;
                p->next = nullptr;
                if (last != nullptr) {
                    last->next = p;
                } else {
                    building->firstPiece = p;
                }
                last = p;
            }
            building->ComputeBounds();
            building->ComputeLength();
            building = nullptr;
        }

        // Pins name vector nodes by id; the first chain of the list with the id is meant.
        std::unordered_map<std::int32_t, CTrackChain*> byId;
        for (CTrackChain* c = chains; c != nullptr; c = c->next) byId.emplace(c->databaseId, c);

        for (const TrackDatabaseConnectNode& record : db.connectNodes) {
            CTrackNode* node = new CTrackNode();
            node->flags = (node->flags & ~kNodeKindMask) |
                          (record.junction ? kNodeKindJunction : kNodeKindEnd);
            if (record.junction) {
                // Route shapes lie beyond the global table: no main route, branch 0.
                const TrackShape* shape = environment_->FindShape(record.shapeIndex);
                node->selectedBranch =
                    shape != nullptr && shape->mainRoutePathCount > 0 ? shape->mainRoute : 0;
            }
            node->position = record.position;
            LinkNodeAtHead(node);
            for (int side = 0; side < 2; ++side)
                for (const TrackDatabasePin& pin : side == 0 ? record.inPins : record.outPins) {
                    const auto found = byId.find(pin.vectorNodeId);
                    if (found == byId.end()) continue;  // a vector node the file does not hold
                    CTrackChain* chain = found->second;
                    const int direction = pin.direction != 0 ? 1 : 0;
                    // An end of a chain belongs to one node; a second claim on it (a
                    // damaged file) would leave a link the chain does not name back.
                    if ((direction == 1 ? chain->startNode : chain->endNode) != nullptr) continue;
                    if (side == 0) {
                        node->AddInPin(chain, direction);
                    } else {
                        node->AddOutPin(chain, direction);
                    }
                }
        }
    } catch (const std::bad_alloc&) {
        if (building != nullptr) building->Recompute();
        return false;
    }
    return true;
}

}  // namespace tilvane
