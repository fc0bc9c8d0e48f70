// The track editor's edits at a real route's size, with the growth of each beside its
// figures:
// - One step of a live drag of a small laid chain (ten tangents and curves with two
//   parallel tracks beside all of it) alone, beside a route's database network (18,562
//   segments in 1,381 chains, loaded from its .tdb) and beside 15,000 and 50,000 laid
//   pieces (chains of ten). The step is to cost what the dragged chains cost, whatever
//   else the network holds: each case prints its time against the chain alone.
// - Parallel Tracks, All Tracks, along a chain of 1,000 to 7,500 tangents and curves.
// - One aim and one move step of such a chain with a parallel track beside all of it,
//   which re-lays both chains (15,000 pieces at 7,500) and their end nodes.
// The long-chain cases print their growth for each doubling of the chain: 2 is linear.
// Run: build/tests/track_edit_bench (taskset -c 2 for steady figures)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/track/support/section_tables.h"
#include "tools/fixtures/installation/msts_text.h"

#include "support/bench_support.h"
#include "support/temp_folder.h"

namespace {

using namespace tilvane;

constexpr double kNorth = 3.14159265358979323846;

// A chain of tangents and curves laid north from `at`, with a node at each end.
CTrackPiece* LayChain(const TrackEnvironment& env, CTrackNetwork& net, Vec3 at, int pieces) {
    Vec3 orientation{0, kNorth, 0};
    CTrackChain* chain = nullptr;
    CTrackPiece* first = nullptr;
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
    return first;
}

void Parallels(CTrackNetwork& net, CTrackPiece* first, int count, int pieces) {
    ParallelTrackParams request{count, 0, 4.985, 2};
    net.PlaceParallelTracks(first, request);
    if (request.scope != pieces) {
        std::fprintf(stderr, "the parallel tracks cover %d of %d pieces\n", request.scope, pieces);
        std::abort();
    }
}

struct Line {
    TrackEnvironment env;
    CTrackNetwork net{env};
    CTrackPiece* first = nullptr;

    Line(int pieces, bool parallel) {
        first = LayChain(env, net, {}, pieces);
        if (parallel) Parallels(net, first, 1, pieces);
    }
};

// ---- A drag beside much other track. ----

// A database of `chains` vector nodes of straight 10 m sections, `sections` in all, in
// rows of lines running east far from the dragged chain; each vector node ends where the
// next in its row starts, at a node joining the two (every fifth one a junction record).
std::string DatabaseText(int chains, int sections) {
    std::string t = "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackDB (\r\n\tSerial ( 1 )\r\n";
    std::string nodes;
    int records = 0;
    const int perRow = 40;
    auto location = [](double x, double z) {
        const int tx = int(std::floor(x / 2048)), tz = int(std::floor(z / 2048));
        const double lx = x - tx * 2048.0 - 1024, lz = z - tz * 2048.0 - 1024;
        return std::to_string(tx) + " " + std::to_string(tz) + " " + std::to_string(lx) + " 0 " +
               std::to_string(lz);
    };
    std::vector<double> startX(std::size_t(chains) + 1, 0);
    const int base = sections / chains, extra = sections % chains;
    for (int v = 0; v < chains; ++v) {
        const int n = base + (v < extra ? 1 : 0);
        const int column = v % perRow;
        const double z = 5000.0 + (v / perRow) * 100.0;
        const double x0 = column == 0 ? 0 : startX[std::size_t(v)];
        startX[std::size_t(v) + 1] = x0 + n * 10.0;
        nodes += "\t\tTrackNode ( " + std::to_string(v + 1) +
                 "\r\n\t\t\tTrVectorNode (\r\n\t\t\t\tTrVectorSections ( " + std::to_string(n) +
                 "\r\n";
        for (int s = 0; s < n; ++s)
            nodes += "\t\t\t\t\t1 32246 0 0 0 0 0 0 " + location(x0 + s * 10.0, z) +
                     " 0 1.5707963 0\r\n";
        nodes += "\t\t\t\t)\r\n\t\t\t)\r\n\t\t)\r\n";
        ++records;
        // The node at the chain's start: an end of track at a row's start, else the
        // node joining it to the chain before it.
        const int id = chains + v + 1;
        const bool junction = column != 0 && v % 5 == 0;
        nodes += "\t\tTrackNode ( " + std::to_string(id) + "\r\n\t\t\t" +
                 (junction ? std::string("TrJunctionNode ( 0 0 0 )") : "TrEndNode ( 0 )") +
                 "\r\n\t\t\tUiD ( 0 0 0 0 " + location(x0, z) + " 0 0 0 )\r\n";
        if (column == 0) {
            nodes += "\t\t\tTrPins ( 0 1\r\n\t\t\t\tTrPin ( " + std::to_string(v + 1) +
                     " 1 )\r\n\t\t\t)\r\n\t\t)\r\n";
        } else {
            nodes += "\t\t\tTrPins ( 1 1\r\n\t\t\t\tTrPin ( " + std::to_string(v) +
                     " 0 )\r\n\t\t\t\tTrPin ( " + std::to_string(v + 1) +
                     " 1 )\r\n\t\t\t)\r\n\t\t)\r\n";
        }
        ++records;
    }
    t += "\tTrackNodes ( " + std::to_string(records) + "\r\n" + nodes + "\t)\r\n)\r\n";
    return t;
}

struct DragScene {
    GlobalTrackTables tables = test_support::SectionTables();
    TrackEnvironment env{&tables, nullptr};
    CTrackNetwork net{env};
    CTrackPiece* dragged = nullptr;
    int dbSegments = 0;
    int dbChains = 0;
    int laid = 0;
};

constexpr int kDraggedPieces = 10;
constexpr int kDatabaseChains = 1381;
constexpr int kDatabaseSections = 18562;

// Case 0: the chain alone; 1: beside the database network; 2, 3: beside laid chains.
const char* const kBeside[] = {"alone", "beside 18,562 database pieces",
                               "beside 15,000 laid pieces", "beside 50,000 laid pieces"};

std::unique_ptr<DragScene> MakeDragScene(int kind) {
    auto scene = std::make_unique<DragScene>();
    test_support::AddShapes(scene->tables);
    if (kind == 1) {
        test_support::TempFolder folder("track-edit-bench");
        const std::vector<std::uint8_t> bytes =
            fixtures::MstsUnicodeText(DatabaseText(kDatabaseChains, kDatabaseSections));
        folder.Write("bench.tdb", std::string(bytes.begin(), bytes.end()));
        if (!scene->net.LoadDatabase(folder.path(), "bench.tdb")) return nullptr;
        for (const CTrackChain* c = scene->net.chains; c != nullptr; c = c->next) {
            ++scene->dbChains;
            scene->dbSegments += c->PieceCount();
        }
    }
    // The dragged chain is laid first, so it comes last in the list of chains.
    scene->dragged = LayChain(scene->env, scene->net, {0, 0, -3000}, kDraggedPieces);
    Parallels(scene->net, scene->dragged, 2, kDraggedPieces);
    if (kind >= 2) {
        const int pieces = kind == 2 ? 15000 : 50000;
        for (int c = 0; c < pieces / 10; ++c)
            LayChain(scene->env, scene->net, {double(c % 40) * 100, 0, double(c / 40) * 400}, 10);
        scene->laid = pieces;
    }
    return scene;
}

void BM_DragStep(benchmark::State& state) {
    const int kind = int(state.range(0));
    std::unique_ptr<DragScene> scene = MakeDragScene(kind);
    if (scene == nullptr || (kind == 1 && (scene->dbSegments != kDatabaseSections ||
                                           scene->dbChains != kDatabaseChains))) {
        state.SkipWithError("the database network could not be made");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const double d = (i++ % 2 == 0) ? 0.5 : -0.5;
        benchmark::DoNotOptimize(scene->net.MovePiece(scene->dragged, {d, 0, d}));
    }
    state.SetLabel(kBeside[kind]);
}
BENCHMARK(BM_DragStep)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// ---- Long chains. ----

void BM_ParallelTracks(benchmark::State& state) {
    const int pieces = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto line = std::make_unique<Line>(pieces, false);
        state.ResumeTiming();
        ParallelTrackParams request{1, 0, 4.985, 2};
        benchmark::DoNotOptimize(line->net.PlaceParallelTracks(line->first, request));
        state.PauseTiming();
        if (request.scope != pieces) state.SkipWithError("the parallel track is not whole");
        line.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParallelTracks)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(7500)
    ->Unit(benchmark::kMillisecond);

void BM_AimStep(benchmark::State& state) {
    Line line(int(state.range(0)), true);
    int i = 0;
    for (auto _ : state) {
        const double x = (i++ % 2 == 0) ? 5.0 : -5.0;
        benchmark::DoNotOptimize(line.net.AimPiece(line.first, x, 100));
    }
}
BENCHMARK(BM_AimStep)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7500)->Unit(benchmark::kMillisecond);

void BM_MoveStep(benchmark::State& state) {
    Line line(int(state.range(0)), true);
    int i = 0;
    for (auto _ : state) {
        const double d = (i++ % 2 == 0) ? 0.5 : -0.5;
        benchmark::DoNotOptimize(line.net.MovePiece(line.first, {d, 0, d}));
    }
}
BENCHMARK(BM_MoveStep)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(7500)->Unit(benchmark::kMillisecond);

// The console's figures, each followed by what it means for the goal: a drag case's
// time against the chain alone, a long chain's growth since the size before.
// The console's figures, each followed by what it means for the goal: a drag case's
// time against the chain alone, a long chain's growth since the size before. Both are
// given for the wall-clock time and for the process's CPU time, which other work on a
// busy machine disturbs less.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string family = run.run_name.function_name;
            const double size = std::atof(run.run_name.args.c_str());
            const Times now{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            auto& seen = times_[family];
            if (family == "BM_DragStep") {
                if (size > 0 && seen.count(0) != 0) {
                    const Times alone = seen[0];
                    std::fprintf(stdout,
                                 "  %s: x%.2f the chain alone (%+.3f ms), CPU x%.2f (%+.3f ms)\n",
                                 kBeside[int(size)], now.real / alone.real, now.real - alone.real,
                                 now.cpu / alone.cpu, now.cpu - alone.cpu);
                }
            } else if (!seen.empty()) {
                const auto& [before, then] = *seen.rbegin();
                const double doublings = std::log2(size / before);
                if (doublings > 0 && then.real > 0 && then.cpu > 0)
                    std::fprintf(stdout,
                                 "  growth per doubling from %.0f to %.0f: x%.2f, CPU x%.2f\n",
                                 before, size, std::pow(now.real / then.real, 1 / doublings),
                                 std::pow(now.cpu / then.cpu, 1 / doublings));
            }
            std::fflush(stdout);
            seen[size] = now;
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, std::map<double, Times>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    bench_support::TakeQuickFlag(argc, argv);
    bool clean = false;
    {
        test_support::TmpdirFolder folder("track-edit-bench");
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        GrowthReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        clean = bench_support::FinishRun(folder);
    }
    return clean ? 0 : 1;
}
