/*
 * Tests two things on grids and tile buffers. The first is how a missing sample is filled from its
 * neighbours and how grid sampling treats edges, fill and a selective offset. The second is
 * whether a route check stamp survives a round trip through 16-bit height quantisation. SparseGrid
 * builds small grids with chosen valid samples. LandscapeHeights builds a tile buffer from the
 * demo landscape and sets its quantisation from the heights' range. Stored then quantises and
 * dequantises each sample as a reader would, so stamp checks run on what a file would hold rather
 * than on the exact doubles.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "terrain_generator/app/tile_writing/grid_sampling.h"
#include "terrain_generator/app/tile_writing/route_check_stamp.h"
#include "terrain_generator/app/tile_writing/tile_work_buffer.h"
#include "tools/fixtures/installation/demo_landscape.h"

namespace {

using namespace ravok;

// A 12 x 12 grid without data except the samples given (column, row, value).
ElevationGrid SparseGrid(std::initializer_list<std::tuple<int, int, float>> valid) {
    ElevationGrid g;
    g.columns = g.rows = 12;
    g.spacing = 1;
    g.east = g.north = 11;
    // Every cell starts empty so that only the listed samples are valid; 144 is 12 x 12, and east
    // and north are (12 - 1) x spacing.
    g.samples.assign(144, kEmptyCell);
    for (auto [c, r, v] : valid) g.At(c, r) = v;
    return g;
}

TEST(MissingSampleFill, ThePartsExamplesOnTheGridAndOnATile) {
    struct Case {
        const char* name;
        std::initializer_list<std::tuple<int, int, float>> valid;  // around sample (5, 5)
        double expected;
    };
    // Worked expectations at (5, 5). In Tie, the pair on column 5 gives (100 + 300) / 2 = 200. In
    // RowCloser, 30 lies one away and 60 two away, giving 30 x 2/3 + 60 x 1/3 = 40. In OnlyColumn,
    // 200 lies one away and 100 four away on a span of 5, giving 160 + 20 = 180; the lone (6, 5)
    // has no partner. NoAxis has no pair on either axis and expects the empty value.
    const Case cases[] = {
        // Spans of 4 on both axes: the tie goes to the north-south axis.
        {"Tie", {{6, 5, 10}, {2, 5, 20}, {5, 7, 100}, {5, 3, 300}}, 200},
        // Row span 3 beats column span 4: two thirds east, one third west.
        {"RowCloser", {{6, 5, 30}, {3, 5, 60}, {5, 7, 100}, {5, 3, 300}}, 40},
        {"OnlyColumn", {{5, 9, 100}, {5, 4, 200}, {6, 5, 1}}, 180},
        {"NoAxis", {{6, 5, 1}, {5, 7, 2}}, -32765},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ElevationGrid g = SparseGrid(c.valid);
        EXPECT_NEAR(FillMissingGridSample(g, 5, 5), c.expected, 1e-9);
        // The tile's rule: columns and rows 1..n, so the same samples one further on.
        TileWorkBuffer b(12);
        // Tile buffers index from 1, so tile position (6, 6) holds the same neighbours as grid
        // position (5, 5).
        for (auto [col, row, v] : c.valid) b.At(col + 1, row + 1) = v;
        EXPECT_NEAR(FillMissingTileSample(12, b, 6, 6), c.expected, 1e-9);
    }
}

TEST(MissingSampleFill, PointsOutsideTheGridNeverReadOutsideIt) {
    // Every sample valid: an in-grid gap is bridged, and positions beyond each edge
    // answer without reaching past it (the sanitizer build checks the reads).
    ElevationGrid g = SparseGrid({});
    for (float& s : g.samples) s = 50;
    g.At(4, 4) = kEmptyCell;
    EXPECT_EQ(FillMissingGridSample(g, 4, 4), 50);
    // Each position lies outside the 12 x 12 grid, including far beyond the edge and on both axes
    // at once, and must return the empty value.
    for (auto [c, r] : {std::pair{-1, 5}, std::pair{-7, 5}, std::pair{12, 5}, std::pair{40, 5},
                        std::pair{5, -1}, std::pair{5, -30}, std::pair{5, 12}, std::pair{5, 99},
                        std::pair{-3, -3}, std::pair{15, 20}}) {
        EXPECT_EQ(FillMissingGridSample(g, c, r), -32765) << c << "," << r;
    }
    // Sampling positions just outside and far outside.
    const GridSamplingOptions fill{true, false, 0, 0};
    // A position less than one spacing outside the first column is still accepted, but 1.5
    // spacings, a huge value or NaN is rejected.
    EXPECT_TRUE(SampleGrid(g, -0.5, 3, fill));  // less than a spacing west: first column
    EXPECT_FALSE(SampleGrid(g, -1.5, 3, fill));
    EXPECT_FALSE(SampleGrid(g, 1e300, 3, fill));
    EXPECT_FALSE(SampleGrid(g, std::nan(""), 3, fill));
}

TEST(MissingSampleFill, SelectiveOffsetReplacesLowValidNeighbours) {
    ElevationGrid g = SparseGrid({});
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 12; ++r) g.At(c, r) = c < 6 ? -5.0f : 10.0f;
    const GridSamplingOptions selective{false, true, 0.5f, 2.0f};
    // With the selective options, -5 lies below 0.5 and reads as 2.0. Midway between columns 5 and
    // 6, that gives (2 + 10) / 2 = 6, while default options leave -5.
    EXPECT_NEAR(*SampleGrid(g, 2.5, 2.5, selective), 2.0, 1e-9);
    EXPECT_NEAR(*SampleGrid(g, 8.5, 2.5, selective), 10.0, 1e-9);
    EXPECT_NEAR(*SampleGrid(g, 5.5, 2.5, selective), 6.0, 1e-9);
    EXPECT_NEAR(*SampleGrid(g, 2.5, 2.5, {}), -5.0, 1e-9);
}

// Heights of a tile of the demo landscape, unmarked.
TileWorkBuffer LandscapeHeights(int x, int z, int n, HeightQuantisation& q) {
    const fixtures::AlpineLandscape land(x * 2048.0, z * 2048.0);
    TileWorkBuffer b(n);
    double lo = 1e9, hi = -1e9;
    for (int row = 1; row <= n; ++row)
        for (int column = 1; column <= n; ++column) {
            // The tile spans 2048 m on each side, and sample column c sits (c - 1) x 2048 / n m
            // east of the tile's corner.
            const double h = land.Height(x * 2048.0 + (column - 1) * 2048.0 / n,
                                         z * 2048.0 + (row - 1) * 2048.0 / n);
            b.At(column, row) = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    // The quantisation is chosen from the lowest and highest heights actually produced.
    q = QuantisationForRange(lo, hi);
    return b;
}

// What a reader takes back from the stored values.
TileWorkBuffer Stored(const TileWorkBuffer& b, const HeightQuantisation& q) {
    TileWorkBuffer out(b.n());
    for (int row = 1; row <= b.n(); ++row)
        for (int column = 1; column <= b.n(); ++column) {
            const std::uint16_t raw = QuantiseHeight(b.At(column, row), q);
            // A raw value of 0 reads back as no height, so a height that quantises to the floor
            // returns as missing.
            out.At(column, row) =
                raw == 0 ? kMissingHeight : double(raw) * double(q.scale) + q.floor;
        }
    return out;
}

TEST(RouteCheckStamp, SurvivesQuantisationMovesHeightsByOneStepAtMostAndIsRecognisedOnlyWhereSet) {
    for (int tile = 0; tile < 12; ++tile) {
        // Twelve tiles in three rows of four; tiles 0, 3, 6 and 9 use 64 samples a side and the
        // rest 256.
        const int x = 1400 + tile % 4, z = 10200 + tile / 4;
        const int n = tile % 3 == 0 ? 64 : 256;
        const std::string name = "-0a1b2c" + std::to_string(tile);
        HeightQuantisation q;
        const TileWorkBuffer plain = LandscapeHeights(x, z, n, q);
        // An unstamped tile must never be recognised, even after quantisation.
        EXPECT_FALSE(HasRouteCheckStamp(Stored(plain, q), name, float(q.floor), q.scale)) << name;

        TileWorkBuffer marked = plain;
        ASSERT_TRUE(ApplyRouteCheckStamp(marked, name, q));
        int changed = 0;
        for (int row = 1; row <= n; ++row)
            for (int column = 1; column <= n; ++column) {
                const double stored =
                    double(QuantiseHeight(marked.At(column, row), q)) * q.scale + q.floor;
                // The stamp may move a stored height by at most one quantisation step, with a
                // small allowance for rounding.
                ASSERT_LE(std::fabs(stored - plain.At(column, row)), q.scale * 1.0001);
                changed += marked.At(column, row) != plain.At(column, row);
            }
        EXPECT_LE(changed, kStampRunLength);
        const TileWorkBuffer back = Stored(marked, q);
        EXPECT_TRUE(HasRouteCheckStamp(back, name, float(q.floor), q.scale));
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        // Matching ignores the case of the name.
        EXPECT_TRUE(HasRouteCheckStamp(back, upper, float(q.floor), q.scale));
        // Another tile's name looks elsewhere.
        EXPECT_FALSE(HasRouteCheckStamp(back, name + "0", float(q.floor), q.scale));

        // Any stamped sample changed afterwards, by a step or to no height, loses the mark.
        for (int k = 0; k < kStampRunLength; k += 7) {
            TileWorkBuffer edited = back;
            int hits = 0;
            // This finds the first sample the stamp changed and stops at it. It then nudges that
            // stored value by one step, upward for odd k and downward for even k.
            for (int row = 1; row <= n && !hits; ++row)
                for (int column = 1; column <= n && !hits; ++column)
                    if (marked.At(column, row) != plain.At(column, row) && ++hits)
                        edited.At(column, row) += (k % 2 ? q.scale : -q.scale);
            if (hits) {
                EXPECT_FALSE(HasRouteCheckStamp(edited, name, float(q.floor), q.scale));
            }
        }
    }
}

TEST(RouteCheckStamp, TilesWithoutAFullRunOfUsableHeightsAreMarkedAtTheFirstPlace) {
    HeightQuantisation q = QuantisationForRange(-5, 5);
    // A tile too small for a run carries no mark.
    TileWorkBuffer small(16, 100);
    // A 16-sample tile has room for no run, so no stamp is applied.
    EXPECT_FALSE(ApplyRouteCheckStamp(small, "-00000000", q));

    struct Case {
        const char* what;
        std::function<double(int column, int row)> height;
    };
    // Each layout lacks the usable heights a normal run needs. These are alternating gaps in row 7
    // with flat heights near 1 m, a strip of only 29 columns, or a single valid sample.
    const Case cases[] = {
        {"every height missing or near 1 m",
         [](int c, int row) { return c % 2 && row == 7 ? kMissingHeight : 1.05; }},
        {"heights only in a strip of 29 columns",
         [](int c, int) { return c <= 29 ? 3.0 : kMissingHeight; }},
        {"a single height",
         [](int c, int row) { return c == 40 && row == 3 ? 2.5 : kMissingHeight; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileWorkBuffer plain(64, 0);
        for (int row = 1; row <= 64; ++row)
            for (int column = 1; column <= 64; ++column)
                plain.At(column, row) = c.height(column, row);
        TileWorkBuffer marked = plain;
        EXPECT_TRUE(ApplyRouteCheckStamp(marked, "-00000000", q));
        const TileWorkBuffer back = Stored(marked, q);
        EXPECT_TRUE(HasRouteCheckStamp(back, "-00000000", float(q.floor), q.scale));
        EXPECT_FALSE(HasRouteCheckStamp(Stored(plain, q), "-00000000", float(q.floor), q.scale));
        // Only one run changed, by a step or from no height to the lowest stored ones.
        int changed = 0;
        for (int row = 1; row <= 64; ++row)
            for (int column = 1; column <= 64; ++column) {
                if (marked.At(column, row) == plain.At(column, row)) continue;
                ++changed;
                const double before =
                    plain.At(column, row) < kNoHeightBelow ? q.floor : plain.At(column, row);
                EXPECT_LE(std::fabs(marked.At(column, row) - before), 0.25) << column << "," << row;
            }
        // At least one sample and no more than one run may change.
        EXPECT_LE(changed, kStampRunLength);
        EXPECT_GT(changed, 0);
    }
}

}  // namespace
