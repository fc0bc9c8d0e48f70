#include "terrain_generator/app/tile_writing/goode_row_inverse.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "terrain_generator/app/tile_writing/tile_sample_grid.h"

namespace {

using ravok::GoodeRowInverse;
constexpr double R = msts::kGoodeSphereRadius;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Counts the points of one line where the row inverse and the library disagree in status
// or in any bit of the answer; reports the first few.
int Mismatches(const GoodeRowInverse& row, const std::vector<double>& xs) {
    int bad = 0;
    for (double x : xs) {
        double lon = -7, lat = -7, libLon = -7, libLat = -7;
        const msts::GoodeStatus got = row(x, lon, lat);
        const msts::GoodeStatus want = msts::GoodeInverse(x, row.y(), libLon, libLat);
        if (got != want || Bits(lon) != Bits(libLon) || Bits(lat) != Bits(libLat)) {
            if (++bad <= 5) {
                ADD_FAILURE() << "x " << x << " y " << row.y() << ": status " << int(got) << "/"
                              << int(want) << ", lon " << lon << "/" << libLon << ", lat " << lat
                              << "/" << libLat;
            }
        }
    }
    return bad;
}

// A value and its two neighbouring doubles.
void WithNeighbours(std::vector<double>& out, double v) {
    out.push_back(std::nextafter(v, -kInf));
    out.push_back(v);
    out.push_back(std::nextafter(v, kInf));
}

TEST(GoodeRowInverse, BitIdenticalToTheLibraryOverTheWholePlane) {
    // Every edge the projection has: the lobes' boundaries along X (and the antimeridian),
    // the bands' boundaries along Y, the map's edge, and each with its neighbours.
    std::vector<double> xs;
    for (double c : {-0.698131700798, -1.74532925199, -0.349065850399, 1.3962634016, -2.79252680319,
                     -1.0471975512, 0.349065850399, 2.44346095279, 0.523598775598, std::numbers::pi,
                     -std::numbers::pi, 0.0})
        WithNeighbours(xs, R * c);
    WithNeighbours(xs, 20015000.0);
    WithNeighbours(xs, -20015000.0);
    xs.insert(xs.end(), {kNaN, kInf, -kInf, -0.0, 1e300, -1e300});
    for (int i = 0; i <= 2000; ++i) xs.push_back(-2.2e7 + i * 2.2e4);

    std::vector<double> ys;
    for (double c : {0.710987989993, -0.710987989993, 0.0}) WithNeighbours(ys, R * c);
    WithNeighbours(ys, R * std::numbers::pi / 2);
    WithNeighbours(ys, -R * std::numbers::pi / 2);
    WithNeighbours(ys, 8673000.0);  // the tile grid's north edge
    ys.insert(ys.end(), {kNaN, kInf, -kInf, -0.0, 1e300});
    for (int i = 0; i <= 1000; ++i) ys.push_back(-1.05e7 + i * 2.1e4);

    int bad = 0;
    for (double y : ys) bad += Mismatches(GoodeRowInverse(y), xs);
    EXPECT_EQ(bad, 0);
}

msts::GoodeStatus StatusOf(bool library, const GoodeRowInverse& row, double x) {
    double lon = 0, lat = 0;
    return library ? msts::GoodeInverse(x, row.y(), lon, lat) : row(x, lon, lat);
}

TEST(GoodeRowInverse, BitIdenticalToTheLibraryWhereALobeEnds) {
    // Along each line, every place where either side's status changes is narrowed down to
    // two neighbouring doubles, and both sides are compared at the doubles around it: a
    // lobe's edge drawn a hair apart (a tolerance, a bound) shows there.
    int bad = 0, edges = 0;
    for (int i = 0; i <= 200; ++i) {
        const GoodeRowInverse row(-1.003e7 + i * 1.003e5);
        for (bool library : {true, false}) {
            double a = -2.1e7;
            for (double b = a + 1e4; b <= 2.1e7; a = b, b += 1e4) {
                const msts::GoodeStatus atA = StatusOf(library, row, a);
                if (StatusOf(library, row, b) == atA) continue;
                double lo = a, hi = b;
                while (std::nextafter(lo, hi) != hi) {
                    const double mid = lo + (hi - lo) / 2;
                    (StatusOf(library, row, mid) == atA ? lo : hi) = mid;
                }
                std::vector<double> xs{lo, hi};
                for (int k = 0; k < 4; ++k) {
                    xs.push_back(std::nextafter(xs[xs.size() - 2], -kInf));
                    xs.push_back(std::nextafter(xs[xs.size() - 2], kInf));
                }
                // A bound off by a small tolerance lies further out than a few doubles.
                for (double d : {1e-6, 1e-4, 1e-3, 1e-2}) {
                    xs.push_back(lo - d);
                    xs.push_back(hi + d);
                }
                bad += Mismatches(row, xs);
                ++edges;
            }
        }
    }
    EXPECT_GT(edges, 1000);  // the gaps of every band, and the map's east and west edges
    EXPECT_EQ(bad, 0);
}

TEST(GoodeRowInverse, BitIdenticalToTheLibraryAtRandomPoints) {
    std::mt19937_64 random(35);
    std::uniform_real_distribution<double> ux(-2.05e7, 2.05e7), uy(-1.01e7, 1.01e7);
    int bad = 0;
    for (int line = 0; line < 400; ++line) {
        std::vector<double> xs(1000);
        for (double& x : xs) x = ux(random);
        bad += Mismatches(GoodeRowInverse(uy(random)), xs);
    }
    EXPECT_EQ(bad, 0);
}

TEST(GoodeRowInverse, AnswersEachKindOfPointAsTheLibraryDoes) {
    // One point of each outcome, so the comparisons above are known to cover them all.
    struct Case {
        double x, y;
        msts::GoodeStatus status;
    };
    const Case cases[] = {
        {1e6, 5.5e6, msts::GoodeStatus::Ok},               // Europe, Mollweide lobe
        {-6.7e6, 6e5, msts::GoodeStatus::Ok},              // South America, sinusoidal lobe
        {-4.4e6, 5e6, msts::GoodeStatus::InInterruption},  // the North Atlantic gap
        {1e6, 1.1e7, msts::GoodeStatus::OutsideMap},       // beyond the pole
        {kNaN, 0, msts::GoodeStatus::OutsideMap},
    };
    for (const Case& c : cases) {
        double lon = 0, lat = 0;
        EXPECT_EQ(GoodeRowInverse(c.y)(c.x, lon, lat), c.status) << c.x << "," << c.y;
        EXPECT_EQ(msts::GoodeInverse(c.x, c.y, lon, lat), c.status) << c.x << "," << c.y;
    }
}

TEST(GoodeRowInverse, SampleRowsGiveTheSampleConversionsBits) {
    // Rows from the tile grid's north edge to beyond the map's south edge, with those next
    // to the bands' edges and the equator, each from the west edge to past the map's east.
    int bad = 0;
    for (double row :
         {1.0, 257.0, 300000.0, 517913.0, 517914.0, 1084125.0, 1084126.0, 1084127.0, 1400000.0,
          1650338.0, 1650339.0, 2000000.0, 2335068.0, 2335069.0, 4194305.0}) {
        const ravok::SampleRowLatLong samples(row);
        for (double column = 1; column <= 5100000; column += 977) {
            double lon = 0, lat = 0, wantLon = 0, wantLat = 0;
            const int got = samples(column, lon, lat);
            const int want = ravok::SampleIndexToLatLong(row, column, wantLon, wantLat);
            const bool same =
                got == want && (got != ravok::kSampleLatLongOk ||
                                (Bits(lon) == Bits(wantLon) && Bits(lat) == Bits(wantLat)));
            if (!same && ++bad <= 5) {
                ADD_FAILURE() << "row " << row << " column " << column;
            }
            if (got != ravok::kSampleLatLongOk) {
                EXPECT_TRUE(std::isnan(lon) && std::isnan(lat));
            }
        }
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
