// The track network at real sizes: loading a database of 20,000 vector nodes, the map
// view's hover hit test over 50,000 chains, and the memory a segment piece takes in a
// network of 300,000 segments.
// Run: build/tests/track_network_bench
#include <malloc.h>

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/msts_segment_piece.h"
#include "editor/track/support/section_tables.h"
#include "tools/fixtures/installation/msts_text.h"

#include "support/bench_support.h"
#include "support/temp_folder.h"

namespace {

using namespace tilvane;

// Vector nodes of one to three sections (straights and curves of the small test table)
// laid on a grid of tiles, each joined at both ends by an end node or a junction.
std::string SyntheticDatabase(int vectorNodes) {
    std::string t =
        "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackDB (\r\n\tSerial ( 1 )\r\n\tTrackNodes ( " +
        std::to_string(vectorNodes * 2) + "\r\n";
    int id = 1;
    for (int v = 0; v < vectorNodes; ++v) {
        const int vector = id++;
        const int end = id++;
        const int sections = 1 + v % 3;
        const std::string tx = std::to_string(v % 100 - 50),
                          tz = std::to_string(v / 100 % 100 - 50);
        t += "\t\tTrackNode ( " + std::to_string(vector) +
             "\r\n\t\t\tTrVectorNode (\r\n\t\t\t\tTrVectorSections ( " + std::to_string(sections) +
             "\r\n";
        for (int s = 0; s < sections; ++s)
            t += "\t\t\t\t\t" + std::string(s == 1 ? "2" : "1") + " 32246 " + tx + " " + tz +
                 " 1 0 1 00 " + tx + " " + tz + " " + std::to_string(-500 + 12 * s) + ".125 " +
                 std::to_string(100 + s) + ".5 " + std::to_string(v % 7 * 100) + ".75 0.001 " +
                 std::to_string(s * 0.1) + " 0\r\n";
        t += "\t\t\t\t)\r\n\t\t\t\tTrItemRefs ( 1\r\n\t\t\t\t\tTrItemRef ( 4 "
             ")\r\n\t\t\t\t)\r\n\t\t\t)\r\n"
             "\t\t\tTrPins ( 1 1\r\n\t\t\t\tTrPin ( " +
             std::to_string(end) + " 1 )\r\n\t\t\t\tTrPin ( " + std::to_string(end) +
             " 1 )\r\n\t\t\t)\r\n\t\t)\r\n";
        t += "\t\tTrackNode ( " + std::to_string(end) + "\r\n\t\t\t" +
             (v % 4 == 0 ? "TrJunctionNode ( 0 " + std::to_string(v % 6) + " 0 )"
                         : std::string("TrEndNode ( 0 )")) +
             "\r\n\t\t\tUiD ( " + tx + " " + tz + " 1 0 " + tx + " " + tz +
             " -500 100 0 0 0 0 )\r\n"
             "\t\t\tTrPins ( 0 1\r\n\t\t\t\tTrPin ( " +
             std::to_string(vector) + " 1 )\r\n\t\t\t)\r\n\t\t)\r\n";
    }
    t += "\t)\r\n)\r\n";
    return t;
}

struct Tables {
    GlobalTrackTables global = test_support::SectionTables();
    TrackEnvironment env{&global, nullptr};
    Tables() { test_support::AddShapes(global); }
};

void BM_LoadDatabase(benchmark::State& state) {
    Tables tables;
    test_support::TempFolder folder("tdb-bench");
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(SyntheticDatabase(20000));
    folder.Write("bench.tdb", std::string(bytes.begin(), bytes.end()));
    for (auto _ : state) {
        CTrackNetwork net(tables.env);
        if (!net.LoadDatabase(folder.path(), "bench.tdb") || net.FindChainById(1) == nullptr)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(net.chains);
    }
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

// 50,000 chains of two segments spread over 20 x 20 km, as a route's track and sidings.
void BuildNetwork(CTrackNetwork& net, const TrackEnvironment& env, int chains,
                  int segmentsPerChain) {
    TrackDatabase db;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(-10000, 10000), heading(0, 6.28);
    db.vectorNodes.resize(std::size_t(chains));
    for (int c = 0; c < chains; ++c) {
        TrackDatabaseVectorNode& v = db.vectorNodes[std::size_t(c)];
        v.id = c + 1;
        const double x = where(random), z = where(random), h = heading(random);
        for (int s = 0; s < segmentsPerChain; ++s) {
            TrackDatabaseSection section;
            section.sectionIndex = s % 2 == 0 ? 1 : 2;
            section.x = x + 10 * s;
            section.z = z;
            section.ay = h;
            v.sections.push_back(section);
        }
    }
    net.AddDatabase(db, [&env](const TrackDatabaseSection& s) -> std::unique_ptr<CTrackPiece> {
        return std::make_unique<CMstsSegmentPiece>(env, s.sectionIndex, s.WorldStart(),
                                                   s.Orientation());
    });
}

void BM_HoverHitTest(benchmark::State& state) {
    Tables tables;
    CTrackNetwork net(tables.env);
    BuildNetwork(net, tables.env, 50000, 2);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> where(-9000, 11000);
    long long hits = 0;
    for (auto _ : state) {
        const PlanPoint p{where(random), where(random)};
        // The map view's hover: a few pixels around the cursor at 1 m a pixel.
        DRect query;
        DRect::Set(query, p.x - 5, p.z - 5, p.x + 5, p.z + 5);
        PlanPoint foot, snapped;
        double distance = 0;
        if (net.HitTest(p, query, 5, foot, snapped, distance) != nullptr) ++hits;
        benchmark::DoNotOptimize(distance);
    }
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_HoverHitTest)->Unit(benchmark::kMicrosecond);

// Heap bytes per segment piece, its chain's share included, for 300,000 segments in
// chains of three.
void BM_MemoryPerSegment(benchmark::State& state) {
    Tables tables;
    for (auto _ : state) {
        CTrackNetwork net(tables.env);
        const std::size_t before = mallinfo2().uordblks;
        BuildNetwork(net, tables.env, 100000, 3);
        state.PauseTiming();
        // The records were freed again; what stays is the network.
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_segment"] = double(after - before) / 300000.0;
        state.counters["sizeof_segment"] = double(sizeof(CMstsSegmentPiece));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoryPerSegment)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCH_SUPPORT_MAIN("track-network-bench")
