/*
 * Keeps a track node's two link lists and the linked chains' startNode and endNode pointers in
 * step. Links are added through AppendLink, which also points the chain back at this node. Lookups
 * search the out side before the in side, and ChainAcross and ChainAcrossAsSet use the side
 * FindChain reports to pick a chain on the opposite side. RemoveChain and ReleaseChains undo links
 * and back-pointers; ReleaseChains must run before FreeLinks, because FreeLinks empties the lists
 * it walks.
 */
#include "editor/track/chains/track_node.h"

#include <iterator>
#include <new>

#include "editor/track/chains/track_chain.h"

namespace tilvane {

void CTrackNode::Reset() {
    next = nullptr;
    previous = nullptr;
    position = Vec3{};
    flags = kNodeFlagNew;
    reservedA = 10.0;
    reservedB = 0.15;
    inPins.clear();
    outPins.clear();
    selectedBranch = 0;
}

namespace {

// The link is pushed before the chain's pointer is set, so when push_back throws bad_alloc the
// chain is left untouched.
TrackLink* AppendLink(std::list<TrackLink>& pins, CTrackNode* node, CTrackChain* chain,
                      int direction) {
    if (chain == nullptr) return nullptr;
    try {
        pins.push_back(TrackLink{chain, direction});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (direction != 0) {
        chain->startNode = node;
    } else {
        chain->endNode = node;
    }
    // std::list does not move elements on later insertions, so this pointer stays valid until that
    // link is erased.
    return &pins.back();
}

const TrackLink* FirstHolding(const std::list<TrackLink>& pins, const CTrackChain* chain) {
    for (const TrackLink& link : pins)
        if (link.chain == chain) return &link;
    return nullptr;
}

// Only the first matching link is erased; a second link to the same chain stays.
bool EraseFirstHolding(std::list<TrackLink>& pins, const CTrackChain* chain) {
    for (auto it = pins.begin(); it != pins.end(); ++it)
        if (it->chain == chain) {
            pins.erase(it);
            return true;
        }
    return false;
}

}  // namespace

TrackLink* CTrackNode::AddInPin(CTrackChain* chain, int direction) {
    return AppendLink(inPins, this, chain, direction);
}

TrackLink* CTrackNode::AddOutPin(CTrackChain* chain, int direction) {
    return AppendLink(outPins, this, chain, direction);
}

TrackLink* CTrackNode::AddPin(CTrackChain* chain, int direction) {
    // Only the out side is tested, so once it has a link every later link goes to the in side,
    // however many the in side already holds.
    return outPins.empty() ? AddOutPin(chain, direction) : AddInPin(chain, direction);
}

int CTrackNode::FindChain(const CTrackChain* chain, int& direction) const {
    // A chain linked on both sides, such as a loop, reports 1 because the out side is searched
    // first.
    if (const TrackLink* link = FirstHolding(outPins, chain)) {
        direction = link->direction;
        return 1;
    }
    if (const TrackLink* link = FirstHolding(inPins, chain)) {
        direction = link->direction;
        return 2;
    }
    return 0;
}

void CTrackNode::ReplaceChain(CTrackChain* newChain, const CTrackChain* oldChain) {
    for (std::list<TrackLink>* pins : {&outPins, &inPins})
        for (TrackLink& link : *pins)
            if (link.chain == oldChain) {
                link.chain = newChain;
                // Stops after the first replacement, so a second link to the old chain keeps
                // pointing at it.
                return;
            }
}

CTrackChain* CTrackNode::GetSelectedBranch(int& direction) const {
    if (outPins.empty()) return nullptr;
    auto it = outPins.begin();
    // A negative or too large index falls back to the first out-pin; for example, selectedBranch 3
    // with two out-pins gives outPins.front().
    if (selectedBranch >= 0 && std::size_t(selectedBranch) < outPins.size())
        std::advance(it, selectedBranch);
    direction = it->direction;
    return it->chain;
}

CTrackChain* CTrackNode::ChainAcross(const CTrackChain* chain, int& direction) const {
    // Only the side matters here; FindChain's direction is thrown away.
    int ignored = 0;
    switch (FindChain(chain, ignored)) {
    case 1:
        if (inPins.empty()) return nullptr;
        direction = inPins.front().direction;
        return inPins.front().chain;
    case 2:
        return GetSelectedBranch(direction);
    default:
        return nullptr;
    }
}

CTrackChain* CTrackNode::ChainAcrossAsSet(const CTrackChain* chain, int& direction) const {
    int ignored = 0;
    if (FindChain(chain, ignored) == 1) {
        int branchDirection = 0;
        // Reached from the out side only when the chain is the selected branch; from the in side
        // there is no check.
        if (GetSelectedBranch(branchDirection) != chain) return nullptr;
    }
    return ChainAcross(chain, direction);
}

CTrackNode* CTrackNode::RemoveChain(const CTrackChain* chain) {
    EraseFirstHolding(outPins, chain);
    EraseFirstHolding(inPins, chain);
    // Null only when both lists ended up empty.
    return outPins.empty() && inPins.empty() ? nullptr : this;
}

void CTrackNode::FreeLinks() {
    outPins.clear();
    inPins.clear();
}

void CTrackNode::ReleaseChains() {
    for (std::list<TrackLink>* pins : {&outPins, &inPins})
        for (TrackLink& link : *pins) {
            if (link.chain == nullptr) continue;
            // Only pointers still naming this node are cleared, so a chain already relinked to
            // another node keeps that link.
            if (link.chain->startNode == this) link.chain->startNode = nullptr;
            if (link.chain->endNode == this) link.chain->endNode = nullptr;
        }
}

}  // namespace tilvane
