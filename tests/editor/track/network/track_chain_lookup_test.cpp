// The network remembers which chain each first piece heads from one edit to the next,
// so that a drag beside a large network does not walk its whole list of chains. Edits
// split, merge, cut and free chains under it: after every step of random edit sequences
// (both mixes), every piece of every chain is still found in its own chain. The failing
// seed and step are named.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/editor/track/support/random_track_edits.h"

namespace tilvane {
namespace {

// The first piece whose lookup is wrong, in words; empty when every one is right.
std::string WrongLookup(const CTrackNetwork& net) {
    int index = 0;
    for (const CTrackChain* c = net.chains; c != nullptr; c = c->next, ++index)
        for (const CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next) {
            if (net.FindChainOfPiece(p) != c)
                return "a piece of chain " + std::to_string(index) + " is looked up elsewhere";
        }
    return {};
}

TEST(TrackChainLookup, EveryPieceIsFoundInItsChainAfterEveryEdit) {
    const struct {
        const char* mix;
        test_support::RandomEditWeights weights;
        std::uint32_t firstSeed;
        int sequences;
        int steps;
    } runs[] = {{"even", test_support::EvenEditMix(), 1, 60, 40},
                {"parallel", test_support::ParallelEditMix(), 1, 40, 120}};
    for (const auto& run : runs)
        for (int i = 0; i < run.sequences; ++i) {
            const std::uint32_t seed = run.firstSeed + std::uint32_t(i);
            test_support::RandomEditSequence sequence(seed, run.weights);
            for (int step = 0; step < run.steps; ++step) {
                const std::string fault = sequence.Run(1);
                ASSERT_TRUE(fault.empty()) << run.mix << " seed " << seed << ":\n" << fault;
                const std::string wrong = WrongLookup(sequence.net);
                ASSERT_TRUE(wrong.empty())
                    << run.mix << " seed " << seed << " step " << step << ": " << wrong;
            }
        }
}

}  // namespace
}  // namespace tilvane
