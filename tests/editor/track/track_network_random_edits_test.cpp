// Random sequences of the edits the map view allows, each step checked: whatever a
// person lays, drags, sizes, toggles and deletes, in whatever order, the network stays
// sound and every chain stays joined end to end. Each sequence is seeded, so a failing
// one is named with its steps and can be replayed alone.
//
// Two mixes run: every edit alike in short sequences, and long sequences leaning on
// parallel tracks, switches at chain ends, Toggle, and moves and deletes of masters.
// TILVANE_RANDOM_EDIT_SEQUENCES (and TILVANE_RANDOM_EDIT_SEED, the first seed) run more
// of the long ones by hand.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/random_track_edits.h"

namespace tilvane {
namespace {

int FromEnvironment(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return otherwise;
    const long n = std::strtol(v, nullptr, 10);
    return n > 0 && n < 100000000 ? int(n) : otherwise;
}

void ExpectNoFailures(const test_support::RandomEditRun& run) {
    std::ostringstream seeds;
    for (std::uint32_t s : run.failed) seeds << " " << s;
    EXPECT_TRUE(run.failed.empty())
        << run.failed.size() << " sequences failed:" << seeds.str() << "\n"
        << run.first;
}

TEST(TrackRandomEdits, EverySequenceOfEditsKeepsTheNetworkSoundAndJoined) {
    ExpectNoFailures(test_support::RunRandomEdits(1, 200, 30, test_support::EvenEditMix()));
}

TEST(TrackRandomEdits, LongSequencesWithParallelTracksAndSwitchesStayJoined) {
    const int sequences = FromEnvironment("TILVANE_RANDOM_EDIT_SEQUENCES", 100);
    const auto first = std::uint32_t(FromEnvironment("TILVANE_RANDOM_EDIT_SEED", 1));
    ExpectNoFailures(
        test_support::RunRandomEdits(first, sequences, 200, test_support::ParallelEditMix()));
}

}  // namespace
}  // namespace tilvane
