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
//   listed once, and walking NextInGroup from any member comes back to it.
#pragma once

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"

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
