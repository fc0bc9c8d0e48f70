// One step of a live drag in the track editor: a chain of 1,000 tangents and curves with
// one parallel track beside all of it (a second chain of 1,000 slaves joined end to
// end) is turned about its start (aim) or moved, which re-lays both chains and their
// end nodes; and the same with 7,500 and a parallel (15,000 pieces, a real
// installation's size). The aim is well under 5 ms a step, so the drag follows the mouse.
// Every drag step is watched for tearing joined track, which looks at every piece of the
// network: the last case drags a short chain of 10 in a network of 15,000 pieces, where
// that watch is most of the work.
// Run: build/tests/track_edit_bench
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"

#include "support/bench_support.h"

namespace {

using namespace tilvane;

constexpr double kNorth = 3.14159265358979323846;

struct Line {
    TrackEnvironment env;
    CTrackNetwork net{env};
    CTrackPiece* first = nullptr;

    explicit Line(int pieces) {
        Vec3 at, orientation{0, kNorth, 0};
        CTrackChain* chain = nullptr;
        for (int i = 0; i < pieces; ++i) {
            CTrackPiece* p =
                i % 2 == 0 ? static_cast<CTrackPiece*>(new CTangentPiece(env, 20, at, orientation))
                           : new CCurvePiece(env, 2000, i % 4 == 1 ? 0.01 : -0.01, at, orientation);
            if (chain == nullptr) {
                chain = net.AddChain(p);
                first = p;
            } else {
                chain->AppendPiece(p);
            }
            p->GetEnd(at, orientation);
        }
        chain->Recompute();
        net.AddStartNode(chain);
        net.AddEndNode(chain);
        ParallelTrackParams one{1, 0, 4.985, 2};
        net.PlaceParallelTracks(first, one);
        if (one.scope != pieces) {
            std::fprintf(stderr, "the parallel track covers %d of %d pieces\n", one.scope, pieces);
            std::abort();
        }
    }
};

void BM_AimStep(benchmark::State& state) {
    Line line(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const double x = (i++ % 2 == 0) ? 5.0 : -5.0;
        benchmark::DoNotOptimize(line.net.AimPiece(line.first, x, 100));
    }
}
BENCHMARK(BM_AimStep)->Arg(1000)->Arg(7500)->Unit(benchmark::kMillisecond);

void BM_MoveStep(benchmark::State& state) {
    Line line(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const double d = (i++ % 2 == 0) ? 0.5 : -0.5;
        benchmark::DoNotOptimize(line.net.MovePiece(line.first, {d, 0, d}));
    }
}
BENCHMARK(BM_MoveStep)->Arg(1000)->Arg(7500)->Unit(benchmark::kMillisecond);

// A short chain among many: 1,500 chains of 10 pieces, one of them dragged.
void BM_MoveShortChainAmongMany(benchmark::State& state) {
    TrackEnvironment env;
    CTrackNetwork net{env};
    CTrackPiece* dragged = nullptr;
    for (int c = 0; c < int(state.range(0)) / 10; ++c) {
        Vec3 at{double(c % 40) * 100, 0, double(c / 40) * 400}, orientation{0, kNorth, 0};
        CTrackChain* chain = nullptr;
        for (int i = 0; i < 10; ++i) {
            auto* p = new CTangentPiece(env, 20, at, orientation);
            if (chain == nullptr) {
                chain = net.AddChain(p);
                if (dragged == nullptr) dragged = p;
            } else {
                chain->AppendPiece(p);
            }
            p->GetEnd(at, orientation);
        }
        chain->Recompute();
        net.AddStartNode(chain);
        net.AddEndNode(chain);
    }
    int i = 0;
    for (auto _ : state) {
        const double d = (i++ % 2 == 0) ? 0.5 : -0.5;
        benchmark::DoNotOptimize(net.MovePiece(dragged, {d, 0, d}));
    }
}
BENCHMARK(BM_MoveShortChainAmongMany)->Arg(15000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("track-edit-bench")
