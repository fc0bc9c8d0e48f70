// libFuzzer target over the track database reader and the network built from it: any
// bytes as a ".tdb" file. Sanitizers catch reads outside the text and freed links; the
// checks below catch counts taken from the file instead of from what it holds, pins to
// vector node 0, and a network whose chains and nodes do not name each other back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_database.h"
#include "editor/track/network/track_network.h"
#include "tests/editor/track/support/test_track_pieces.h"

namespace {

using namespace tilvane;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckNetwork(const CTrackNetwork& net) {
    std::set<const CTrackChain*> chains;
    for (const CTrackChain* c = net.chains; c != nullptr; c = c->next)
        Check(chains.insert(c).second);
    for (const CTrackNode* n = net.nodes; n != nullptr; n = n->next)
        for (const auto* pins : {&n->inPins, &n->outPins})
            for (const TrackLink& l : *pins) {
                Check(chains.count(l.chain) == 1);
                Check((l.direction != 0 ? l.chain->startNode : l.chain->endNode) == n);
            }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    msts::StfTextReader r;
    if (!LoadStfTextFromMemory(data, size, r)) return 0;
    TrackDatabase db;
    Check(ReadTrackDatabase(r, db) == 1);
    // Every record stands on tokens of the text: a section takes 16, a pin 1.
    const std::size_t tokens = r.length() / 2 + 1;
    std::size_t sections = 0, pins = 0;
    for (const TrackDatabaseVectorNode& v : db.vectorNodes) sections += v.sections.size();
    for (const TrackDatabaseConnectNode& n : db.connectNodes) {
        for (const auto* side : {&n.inPins, &n.outPins})
            for (const TrackDatabasePin& p : *side) Check(p.vectorNodeId != 0);
        pins += n.inPins.size() + n.outPins.size();
    }
    Check(sections * 16 <= tokens);
    Check(pins <= tokens);

    TrackEnvironment env;
    CTrackNetwork net(env);
    Check(net.AddDatabase(db, [&env](const TrackDatabaseSection&) -> std::unique_ptr<CTrackPiece> {
        return std::make_unique<test_support::TestStraightPiece>(env, 1.0);
    }));
    CheckNetwork(net);
    // Walks over every chain end, and removing every node, must stay inside the network.
    for (CTrackChain* c = net.chains; c != nullptr; c = c->next)
        if (c->firstPiece != nullptr) {
            PathMeasure m;
            net.MeasurePath(c->firstPiece, m);
            net.FreeEndState(c->firstPiece);
            net.CountGroupLinks(c->firstPiece);
        }
    while (net.nodes != nullptr) net.RemoveNode(net.nodes);
    for (const CTrackChain* c = net.chains; c != nullptr; c = c->next)
        Check(c->startNode == nullptr && c->endNode == nullptr);
    return 0;
}
