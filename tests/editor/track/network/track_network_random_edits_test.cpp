// Random sequences of the edits the map view allows, each step checked: whatever a
// person lays, drags, sizes, toggles and deletes, in whatever order, the network stays
// sound and every chain stays joined end to end. Each sequence is seeded, so a failing
// one is named with its steps and can be replayed alone.
//
// Two mixes run: every edit alike in short sequences, and long sequences leaning on
// parallel tracks, switches at chain ends, Toggle, and moves and deletes of masters.
// TILVANE_RANDOM_EDIT_SEQUENCES (with TILVANE_RANDOM_EDIT_SEED, the first seed, and
// TILVANE_RANDOM_EDIT_STEPS, the steps of each) run more of the long ones by hand;
// TILVANE_RANDOM_EDIT_MIX=reproject-bend runs them with the mix leaning on Reproject and
// bends instead.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/editor/track/support/random_track_edits.h"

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
    for (std::size_t i = 0; i < run.failed.size(); ++i)
        seeds << " " << run.failed[i] << " (" << run.failedEdits[i] << ")";
    EXPECT_TRUE(run.failed.empty())
        << run.failed.size() << " sequences failed:" << seeds.str() << "\n"
        << run.first;
}

TEST(TrackRandomEdits, EverySequenceOfEditsKeepsTheNetworkSoundAndJoined) {
    ExpectNoFailures(test_support::RunRandomEdits(1, 200, 30, test_support::EvenEditMix()));
}

// Long sequences that once tore the track, each replayed to the step where it tore:
// a spline re-laid without its control points, a switch into open-ended track, a
// parallel stretched alone, a set of control points that pulled a group, a switch
// taken out between a paralleled tangent and open track, a switch joined 5 cm off a
// free end when toggled, a plain tangent left behind a parallel, parallel curves left
// on the wrong hand by a bend through straight.
TEST(TrackRandomEdits, SequencesThatToreOnceStayJoined) {
    const struct {
        std::uint32_t seed;
        int steps;
    } recorded[] = {{301542, 140},  {602616, 180},  {2003937, 100}, {2004896, 170},
                    {2009321, 110}, {3002823, 180}, {3005739, 40},  {3008306, 160},
                    {4000238, 130}, {4007984, 180}, {6000133, 180}, {6005810, 40}};
    for (const auto& r : recorded) {
        SCOPED_TRACE(r.seed);
        ExpectNoFailures(
            test_support::RunRandomEdits(r.seed, 1, r.steps, test_support::ParallelEditMix()));
    }
}

// Each edit moves only what it touches: Reproject never throws track joined after a
// parallel track 100 km away, and a bend never bends another master's parallel.
TEST(TrackRandomEdits, ReprojectsAndBendsAmongParallelTracksMoveOnlyWhatTheyTouch) {
    ExpectNoFailures(
        test_support::RunRandomEdits(1, 300, 150, test_support::ReprojectAndBendMix()));
}

TEST(TrackRandomEdits, LongSequencesWithParallelTracksAndSwitchesStayJoined) {
    const int sequences = FromEnvironment("TILVANE_RANDOM_EDIT_SEQUENCES", 400);
    const auto first = std::uint32_t(FromEnvironment("TILVANE_RANDOM_EDIT_SEED", 1));
    const int steps = FromEnvironment("TILVANE_RANDOM_EDIT_STEPS", 200);
    const char* mix = std::getenv("TILVANE_RANDOM_EDIT_MIX");
    const bool reprojectAndBend = mix != nullptr && std::string(mix) == "reproject-bend";
    ExpectNoFailures(test_support::RunRandomEdits(
        first, sequences, steps,
        reprojectAndBend ? test_support::ReprojectAndBendMix() : test_support::ParallelEditMix()));
}

}  // namespace
}  // namespace tilvane
