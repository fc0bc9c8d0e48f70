// The invariants every track network keeps, checked over its list of chains and its
// list of nodes (their heads; the lists run through next). Every track test that
// builds or edits a network checks its result with it:
//
//   EXPECT_TRUE(test_support::TrackNetworkIsSound(firstChain, firstNode));
//
// - the lists are proper doubly linked lists without cycles;
// - each chain's startNode is a node of the list holding a link to the chain with
//   direction 1, and its endNode one holding a link with direction 0;
// - every link names a chain of the list, and the chain names the node back;
// - a chain's cached length is the sum of its pieces' lengths;
// - the pieces of a chain form a proper list, and every piece lies in exactly one
//   chain (the children of compound pieces are checked the same way, in their own
//   chains);
// - each piece of a chain starts where the piece before it ends, within 1 mm (a chain
//   read from a track database excepted: each of its sections lies where the file puts
//   it, and a section without a record has no geometry at all);
// - each node lies at the start of every chain it links with direction 1 and at the
//   end of every chain it links with direction 0, within 1 mm (again but for chains
//   read from a track database, whose nodes lie where the file puts them);
// - every group ring closes: a master's slaves name it as their master, each slave is
//   listed once, and walking NextInGroup from any member comes back to it;
// - a parallel track lies beside its master: a tangent or curve slave of a tangent or
//   curve starts and ends at its offset from where its master starts and ends, heading
//   as its master does there (a slave moves only with its master).
//
// And what one edit may do: it moves only what it touches. Record where every piece
// lies before the edit (RecordPlaces), then ask which pieces moved that the edit did
// not reach (MovedUnreached):
//
//   const auto before = test_support::RecordPlaces(net.chains);
//   const auto reach = test_support::Reached(net, {piece}, test_support::Reach::...);
//   ... the edit ...
//   EXPECT_TRUE(test_support::MovesOnlyWhatItTouches(before, net, {piece}, ...));
//
// An edit reaches the pieces it edits and their groups, and track joined after them:
// the pieces after them in their chains, the chains that start at the nodes those
// reach, the pieces a moved group member pulls along before it, and their groups in
// turn. Reproject reaches the piece's group alone, since it is made only where nothing
// is joined after any member.
#pragma once

#include <cmath>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_node.h"
#include "editor/track/network/track_network.h"

namespace test_support {

namespace network_invariants_detail {

// How far apart two points may lie and still count as one: joined track meets within it.
inline constexpr double kJoinSlack = 0.001;

inline double Apart(const tilvane::Vec3& a, const tilvane::Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

inline std::string Where(const tilvane::Vec3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

template <class T>
bool CollectList(const T* head, std::vector<const T*>& out, const char* what,
                 std::vector<std::string>& faults) {
    std::set<const T*> seen;
    const T* before = nullptr;
    for (const T* p = head; p != nullptr; p = p->next) {
        if (!seen.insert(p).second) {
            faults.push_back(std::string("the ") + what + " list runs in a cycle");
            return false;
        }
        if (p->previous != before)
            faults.push_back(std::string("a ") + what + "'s previous is not the one before it");
        out.push_back(p);
        before = p;
    }
    return true;
}

inline void CheckPieces(const tilvane::CTrackChain& chain, const std::string& name,
                        std::set<const tilvane::CTrackPiece*>& seen,
                        std::vector<std::string>& faults, int depth, bool joins) {
    double sum = 0;
    const tilvane::CTrackPiece* before = nullptr;
    std::set<const tilvane::CTrackPiece*> own;
    int index = 0;
    for (const tilvane::CTrackPiece* p = chain.firstPiece; p != nullptr; p = p->next, ++index) {
        if (!own.insert(p).second) {
            faults.push_back(name + ": its pieces run in a cycle");
            return;
        }
        if (!seen.insert(p).second)
            faults.push_back(name + ": a piece lies in more than one chain");
        if (p->previous != before)
            faults.push_back(name + ": a piece's previous is not the piece before it");
        tilvane::Vec3 end, endOrientation;
        if (joins && chain.fromDatabase == 0 && before != nullptr &&
            before->GetEnd(end, endOrientation) && !(Apart(end, p->start) <= kJoinSlack)) {
            std::ostringstream s;
            s << name << ": piece " << index << " starts at " << Where(p->start) << ", "
              << Apart(end, p->start) << " m from where the piece before it ends " << Where(end);
            faults.push_back(s.str());
        }
        sum += p->GetLength();
        before = p;
        if (depth < 4)
            if (const tilvane::CTrackChain* children = p->GetChain())
                CheckPieces(*children, name + " (children)", seen, faults, depth + 1, joins);
    }
    if (std::fabs(sum - chain.totalLength) > 1e-9 * std::max(1.0, std::fabs(sum))) {
        std::ostringstream s;
        s << name << ": length " << chain.totalLength << " is not the sum " << sum
          << " of its pieces";
        faults.push_back(s.str());
    }
}

inline void CheckRing(tilvane::CTrackPiece& piece, std::vector<std::string>& faults) {
    tilvane::CTrackPiece* master = piece.GetMaster() != nullptr ? piece.GetMaster() : &piece;
    const auto slaves = master->GetSlaves();
    std::set<const tilvane::CTrackPiece*> listed;
    for (tilvane::CTrackPiece* s : slaves) {
        if (s == nullptr || !listed.insert(s).second) {
            faults.push_back("a master lists a slave twice or a null slave");
            return;
        }
        if (s->GetMaster() != master) faults.push_back("a listed slave names another master");
    }
    if (&piece != master && !listed.count(&piece)) {
        faults.push_back("a slave's master does not list it");
        return;
    }
    tilvane::CTrackPiece* p = piece.NextInGroup();
    for (std::size_t step = 0; step <= slaves.size() && p != &piece; ++step) {
        if (p == nullptr) break;
        p = p->NextInGroup();
    }
    if (p != &piece) faults.push_back("a group ring does not come back to its start");
}

// Headings compared on the circle.
inline double TurnBetween(double a, double b) {
    constexpr double kTurn = 6.283185307179586;
    double d = std::fmod(a - b, kTurn);
    if (d > kTurn / 2) d -= kTurn;
    if (d < -kTurn / 2) d += kTurn;
    return std::fabs(d);
}

// How far a heading may differ and still count as the same.
inline constexpr double kHeadingSlack = 1e-6;

inline bool IsTangentOrCurve(const tilvane::CTrackPiece& p) {
    return (p.GetKind() & (tilvane::kKindBitTangent | tilvane::kKindBitCurve)) != 0;
}

// A tangent or curve slave of a tangent or curve lies at its offset from its master at
// both ends: at the start in the master's start frame, at the end in its end frame.
inline void CheckBesideMaster(const tilvane::CTrackPiece& p, std::vector<std::string>& faults) {
    const tilvane::CTrackPiece* m = p.GetMaster();
    if (m == nullptr || !IsTangentOrCurve(p) || !IsTangentOrCurve(*m)) return;
    tilvane::Vec3 relative = p.GetOffset();
    const tilvane::Vec3 masterOffset = m->GetOffset();
    relative = {relative.x - masterOffset.x, relative.y - masterOffset.y,
                relative.z - masterOffset.z};
    const double turn = p.GetHeadingOffset() - m->GetHeadingOffset();
    auto check = [&](const char* where, const tilvane::Vec3& masterAt,
                     const tilvane::Vec3& masterOrientation, const tilvane::Vec3& at,
                     const tilvane::Vec3& orientation) {
        const tilvane::Vec3 wanted =
            tilvane::CTrackPiece::PlaceLocal(masterAt, masterOrientation, relative);
        const double off = Apart(wanted, at);
        const double heading = TurnBetween(orientation.y, masterOrientation.y + turn);
        if (off <= kJoinSlack && heading <= kHeadingSlack) return;
        std::ostringstream s;
        s << "a parallel track's " << where << " lies at " << Where(at) << ", " << off
          << " m from its offset " << relative.x << " beside its master " << Where(wanted)
          << ", heading " << heading << " rad off";
        faults.push_back(s.str());
    };
    check("start", m->start, m->orientation, p.start, p.orientation);
    tilvane::Vec3 masterEnd, masterEndOrientation, end, endOrientation;
    if (m->GetEnd(masterEnd, masterEndOrientation) && p.GetEnd(end, endOrientation))
        check("end", masterEnd, masterEndOrientation, end, endOrientation);
}

}  // namespace network_invariants_detail

// Whether the faults looked for include where track meets: pieces end to end within a
// chain, nodes at the chain ends they link.
enum class Joins { Checked, Unchecked };

// The faults found, in words; empty for a sound network.
inline std::vector<std::string> TrackNetworkFaults(const tilvane::CTrackChain* chains,
                                                   const tilvane::CTrackNode* nodes,
                                                   Joins joins = Joins::Checked) {
    using namespace network_invariants_detail;
    std::vector<std::string> faults;
    std::vector<const tilvane::CTrackChain*> chainList;
    std::vector<const tilvane::CTrackNode*> nodeList;
    if (!CollectList(chains, chainList, "chain", faults) ||
        !CollectList(nodes, nodeList, "node", faults))
        return faults;
    const std::set<const tilvane::CTrackChain*> chainSet(chainList.begin(), chainList.end());
    const std::set<const tilvane::CTrackNode*> nodeSet(nodeList.begin(), nodeList.end());

    std::set<const tilvane::CTrackPiece*> pieces;
    for (std::size_t i = 0; i < chainList.size(); ++i) {
        const tilvane::CTrackChain& c = *chainList[i];
        const std::string name = "chain " + std::to_string(i);
        for (int end = 0; end < 2; ++end) {
            const tilvane::CTrackNode* node = end == 0 ? c.startNode : c.endNode;
            if (node == nullptr) continue;
            const char* which = end == 0 ? "start" : "end";
            if (!nodeSet.count(node)) {
                faults.push_back(name + ": its " + which + " node is not in the node list");
                continue;
            }
            const int wanted = end == 0 ? 1 : 0;
            bool linked = false;
            for (const auto* pins : {&node->outPins, &node->inPins})
                for (const tilvane::TrackLink& l : *pins)
                    if (l.chain == &c && (l.direction != 0 ? 1 : 0) == wanted) linked = true;
            if (!linked)
                faults.push_back(name + ": its " + which +
                                 " node holds no link back to it with direction " +
                                 std::to_string(wanted));
        }
        CheckPieces(c, name, pieces, faults, 0, joins == Joins::Checked);
    }
    for (std::size_t i = 0; i < nodeList.size(); ++i) {
        const tilvane::CTrackNode& n = *nodeList[i];
        const std::string name = "node " + std::to_string(i);
        for (const auto* pins : {&n.outPins, &n.inPins})
            for (const tilvane::TrackLink& l : *pins) {
                if (l.chain == nullptr || !chainSet.count(l.chain)) {
                    faults.push_back(name + ": a link names a chain outside the chain list");
                    continue;
                }
                const tilvane::CTrackNode* back =
                    l.direction != 0 ? l.chain->startNode : l.chain->endNode;
                if (back != &n)
                    faults.push_back(name + ": a linked chain does not name the node back");
                tilvane::Vec3 at, orientation;
                const bool placed = l.chain->fromDatabase == 0 &&
                                    (l.direction != 0 ? l.chain->firstPiece != nullptr
                                                      : l.chain->GetEnd(at, orientation));
                if (l.direction != 0 && placed) at = l.chain->firstPiece->start;
                if (joins == Joins::Checked && placed && !(Apart(at, n.position) <= kJoinSlack)) {
                    std::ostringstream s;
                    s << name << " at " << Where(n.position) << " lies " << Apart(at, n.position)
                      << " m from the " << (l.direction != 0 ? "start " : "end ") << Where(at)
                      << " of a chain it links";
                    faults.push_back(s.str());
                }
            }
    }
    for (const tilvane::CTrackPiece* p : pieces)
        CheckRing(const_cast<tilvane::CTrackPiece&>(*p), faults);
    if (joins == Joins::Checked)
        for (const tilvane::CTrackPiece* p : pieces) CheckBesideMaster(*p, faults);
    return faults;
}

inline ::testing::AssertionResult TrackNetworkIsSound(const tilvane::CTrackChain* chains,
                                                      const tilvane::CTrackNode* nodes,
                                                      Joins joins = Joins::Checked) {
    const std::vector<std::string> faults = TrackNetworkFaults(chains, nodes, joins);
    if (faults.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const std::string& f : faults) result << "\n  " << f;
    return result;
}

// Where a piece lies: its start, its heading there, and its end when it has one.
struct PiecePlace {
    tilvane::Vec3 start, orientation, end;
    bool hasEnd = false;
    double length = 0;
};
using PiecePlaces = std::unordered_map<const tilvane::CTrackPiece*, PiecePlace>;

// Where every piece of the chains lies (the chains' own pieces; a compound piece's
// children go where it goes).
inline PiecePlaces RecordPlaces(const tilvane::CTrackChain* chains) {
    PiecePlaces places;
    for (const tilvane::CTrackChain* c = chains; c != nullptr; c = c->next)
        for (const tilvane::CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next) {
            PiecePlace place{p->start, p->orientation, {}, false, p->GetLength()};
            tilvane::Vec3 o;
            place.hasEnd = p->GetEnd(place.end, o);
            if (!places.emplace(p, place).second) break;  // a cycle: the checker says so
        }
    return places;
}

// How far an edit reaches: the pieces it edits with their groups alone, or with the
// track joined after them too.
enum class Reach { GroupOnly, GroupAndTrackAfter };

// The pieces an edit of `edited` reaches, on the network as it is now.
inline std::set<const tilvane::CTrackPiece*> Reached(
    const tilvane::CTrackNetwork& net, const std::vector<tilvane::CTrackPiece*>& edited,
    Reach reach) {
    using namespace tilvane;
    std::set<const CTrackPiece*> reached;
    std::deque<CTrackPiece*> waiting(edited.begin(), edited.end());
    // Only pieces the network holds are followed: an edited piece may have gone.
    std::set<const CTrackPiece*> held;
    for (const CTrackChain* c = net.chains; c != nullptr; c = c->next)
        for (const CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next)
            if (!held.insert(p).second) break;
    auto startsAt = [&](const CTrackNode* node, const CTrackChain* besides) {
        if (node == nullptr) return;
        for (const auto* pins : {&node->outPins, &node->inPins})
            for (const TrackLink& link : *pins)
                if (link.chain != nullptr && link.chain != besides && link.direction != 0 &&
                    link.chain->firstPiece != nullptr)
                    waiting.push_back(link.chain->firstPiece);
    };
    while (!waiting.empty()) {
        CTrackPiece* p = waiting.front();
        waiting.pop_front();
        if (p == nullptr || !held.count(p) || !reached.insert(p).second) continue;
        for (CTrackPiece* m : GroupMembers(*p)) {
            if (m == p || reached.count(m)) continue;
            waiting.push_back(m);
            if (reach == Reach::GroupOnly) continue;
            // A member placed from the piece pulls the pieces before it in its chain
            // along, where nothing else holds them.
            for (CTrackPiece* b = m->previous; b != nullptr && b != m; b = b->previous)
                waiting.push_back(b);
        }
        if (reach == Reach::GroupOnly) continue;
        const CTrackChain* chain = net.FindChainOfPiece(p);
        if (p->next != nullptr) waiting.push_back(p->next);
        if (chain == nullptr) continue;
        if (p->next == nullptr) startsAt(chain->endNode, chain);
        // A chain moved from its head takes its start node along, and what starts there.
        if (chain->firstPiece == p) startsAt(chain->startNode, chain);
    }
    return reached;
}

// The pieces that lie elsewhere now than before the edit though it did not reach them:
// moved, turned or resized by more than the join slack. Pieces laid or deleted by the
// edit are not compared.
inline std::vector<std::string> MovedUnreached(
    const PiecePlaces& before, const tilvane::CTrackChain* chains,
    const std::set<const tilvane::CTrackPiece*>& reached) {
    using namespace network_invariants_detail;
    std::vector<std::string> faults;
    for (const auto& [piece, now] : RecordPlaces(chains)) {
        const auto was = before.find(piece);
        if (was == before.end() || reached.count(piece)) continue;
        const double moved = Apart(was->second.start, now.start);
        const double turned = TurnBetween(was->second.orientation.y, now.orientation.y);
        const double endMoved =
            was->second.hasEnd && now.hasEnd ? Apart(was->second.end, now.end) : 0.0;
        if (moved <= kJoinSlack && turned <= kHeadingSlack && endMoved <= kJoinSlack) continue;
        const int kind = piece->GetKind();
        const char* what = (kind & tilvane::kKindBitTangent) != 0     ? "tangent"
                           : (kind & tilvane::kKindBitCurve) != 0     ? "curve"
                           : (kind & tilvane::kKindBitSpline) != 0    ? "spline"
                           : (kind & tilvane::kKindBitMstsShape) != 0 ? "switch path"
                                                                      : "piece";
        std::ostringstream s;
        s << "a " << what << " the edit did not reach moved"
          << (piece->GetMaster() != nullptr ? " (a parallel track or switch path)" : "")
          << ": its start " << moved << " m from " << Where(was->second.start) << " to "
          << Where(now.start) << ", its end " << endMoved << " m, its heading " << turned
          << " rad, its length " << was->second.length << " m to " << now.length << " m";
        faults.push_back(s.str());
    }
    return faults;
}

// Whether an edit of `edited` (reaching as `reach` says) moved only what it touches;
// `reachBefore` is what it reached on the network before the edit, which the edit may
// have changed (a piece split off, a switch inserted).
inline ::testing::AssertionResult MovesOnlyWhatItTouches(
    const PiecePlaces& before, const std::set<const tilvane::CTrackPiece*>& reachBefore,
    const tilvane::CTrackNetwork& net, const std::vector<tilvane::CTrackPiece*>& edited,
    Reach reach) {
    std::set<const tilvane::CTrackPiece*> reached = Reached(net, edited, reach);
    reached.insert(reachBefore.begin(), reachBefore.end());
    const std::vector<std::string> faults = MovedUnreached(before, net.chains, reached);
    if (faults.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const std::string& f : faults) result << "\n  " << f;
    return result;
}

// A group of three checked in chains of its own, one member each. The master lives on
// the caller's stack and stays the caller's; the two slaves, made with new, are taken
// by the chains and deleted with them.
inline ::testing::AssertionResult GroupInOwnChainsIsSound(tilvane::CTrackPiece& master,
                                                          tilvane::CTrackPiece* slave1,
                                                          tilvane::CTrackPiece* slave2) {
    tilvane::CTrackChain chains[3];
    tilvane::CTrackPiece* members[3] = {&master, slave1, slave2};
    for (int i = 0; i < 3; ++i) {
        chains[i].InitFromPiece(members[i]);
        if (i > 0) {
            chains[i - 1].next = &chains[i];
            chains[i].previous = &chains[i - 1];
        }
    }
    ::testing::AssertionResult result = TrackNetworkIsSound(&chains[0], nullptr);
    chains[0].firstPiece = nullptr;
    return result;
}

}  // namespace test_support
