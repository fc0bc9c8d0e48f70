// The hill-shade entry nearest a surface normal, for a caller that asks once a sample:
// NearestShadeIndex's answer, bit for bit, at a fraction of its cost.
//
// NearestShadeIndex works out the entries' normals with sines and cosines at every
// question and finds the normal's azimuth with an arc tangent. Here the normals are
// worked out once, and most slopes are answered by a table made once for the program
// (below), whose cells are only trusted where every slope inside them has the same
// nearest entry by far more than rounding could change. The rest go a search: a ring of
// entries whose dot product with the normal cannot reach the best one found so far is
// not asked at all, and the azimuth's 12° sector is found from a table and confirmed by
// two cross products, the arc tangent being taken only where the normal lies within a
// hair of a sector's edge. Every dot product the search compares is the very expression
// NearestShadeIndex compares, so the answers are the same.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "editor/model/vec3.h"

namespace tilvane {

class ShadeIndexSearch {
public:
    ShadeIndexSearch();

    // NearestShadeIndex(normal).
    int Nearest(const Vec3& normal) const;

    // NearestShadeIndex(Vec3{-east, 1, south}): the normal of a surface rising `east`
    // metres a metre eastwards and falling `south` metres a metre southwards.
    int NearestOfSlope(double east, double south) const;

    // out[i] = NearestOfSlope(eastRise[i] × scale / span, southRise[i] × scale / span) for
    // `count` samples: the rises of a row of samples between their neighbours.
    void NearestOfRises(const std::int32_t* eastRise, const std::int32_t* southRise,
                        std::size_t count, double scale, double span, std::uint8_t* out) const;

    // The search's constant tables, made once for the program.
    static const ShadeIndexSearch& Shared();

private:
    static constexpr int kSectors = 30;       // of 12°, from north turning east
    static constexpr int kSectorBins = 1024;  // over the cosine of a half turn's azimuth
    static constexpr int kUpBins = 64;        // over the up component of a normal
    static constexpr int kRings = 9;

    // The table of slopes. Rings 0 to 7 look alike from each of their 30 azimuths, so one
    // table serves every 12° wedge of directions: a slope is turned into the frame of the
    // wedge it lies in (its azimuth within 9° of the wedge's middle), where `along` is its
    // length towards the middle and `across` its part at right angles; `w` = across /
    // along / tan 6° is ±1 on the two lines halfway to the next wedges, where a ring's
    // nearest entry moves to the next column. The table's cells are trapezoids in the
    // plane of slopes (between two lines through level and two at right angles to the
    // wedge's middle) that lie within one column, so a cell whose four corners have the
    // same nearest entry, clearly, has it everywhere inside; only the same ring's entries
    // of the next columns are left to the side of the halfway line that the slope lies
    // on. Slopes up to 60° are tabled: below an elevation of 30° the last ring, whose
    // entries lack half of the azimuths, could come nearer. Other cells, steeper slopes
    // and slopes within a hair of a halfway line go the search's way.
    static constexpr int kWedgeBins = 1024;  // over a slope's diamond angle (0 to 4)
    // `along` is counted in steps of 1/4096 up to 1.69 (60° less the wedge's 9°); the
    // table's rows take one step or more each, about evenly in the square root of `along`
    // (800 rows to a unit of it), since the entries lie further apart the steeper the
    // slope.
    static constexpr double kAlongSteps = 4096;
    static constexpr int kAlongStepCount = 6922;
    static constexpr int kAlongBins = 1040;  // rows at most
    static constexpr int kWBins = 96;        // over w from -1.6 to 1.6, 30 a unit
    static constexpr double kWReach = 1.6;
    static constexpr double kWScale = 30;
    static constexpr double kTan6 = 0.10510423526567646;  // tan 6°
    static constexpr double kHalfwayMargin = 1e-8;
    static constexpr float kRisesHalfwayMargin = 1e-3f;  // for single precision's rounding
    static constexpr std::uint8_t kUnsure = 255;

    // The wedge whose middle lies nearest each diamond-angle bin's middle.
    std::array<std::uint8_t, kWedgeBins + 1> wedgeOfBin_{};
    // A cell's code: 0 level, 1 + ring for a ring's entry, or kUnsure; after the table a
    // cell for level ground and one that is unsure.
    static constexpr std::int32_t kLevelCell = kAlongBins * kWBins;
    static constexpr std::int32_t kUnsureCell = kLevelCell + 1;
    std::array<std::uint8_t, std::size_t(kUnsureCell) + 1> cells_{};
    // The row of each step of `along`.
    std::array<std::uint16_t, kAlongStepCount> rowOfStep_{};

    void BuildSlopeTable();
    int NearestOfSlopeBySearch(double east, double south) const;

    // What a search has found so far.
    struct Search {
        int best = 0;
        double bestDot = 0;
        int sector = -1;  // not yet worked out
    };

    int Sector(const Vec3& n, double horizontal) const;
    bool AskRing(int ring, const Vec3& n, double horizontal, Search& s) const;
    void AskLastRing(const Vec3& n, Search& s) const;

    std::array<Vec3, 256> normals_{};
    // Per ring (8 of two asked entries, then the last ring of 15): the largest up and the
    // largest horizontal component of its entries, bounding the dot product of any of
    // them with a normal.
    std::array<double, kRings> ringUp_{}, ringAcross_{};
    // By the up component at a bin's start, ringUp_'s count of larger ones (they are
    // sorted from the largest).
    std::array<std::uint8_t, kUpBins + 1> aboveOfUp_{};
    // The sectors' first edges as directions (sine, cosine of the azimuth).
    std::array<double, kSectors + 1> edgeSin_{}, edgeCos_{};
    std::array<float, kSectors + 1> edgeSinF_{}, edgeCosF_{};
    // For an azimuth within a half turn, by its cosine: the sector at the bin's start.
    std::array<std::uint8_t, kSectorBins + 1> sectorOfBin_{};
};

inline int ShadeIndexSearch::NearestOfSlope(double east, double south) const {
    const double a = -east, b = south;  // east and north parts of the normal
    const double l1 = std::fabs(a) + std::fabs(b);
    // Level ground: the normal (±0, 1, ±0) is entry 0 itself, and every ring lies lower.
    if (l1 == 0) return 0;
    if (!(l1 < 3)) return NearestOfSlopeBySearch(east, south);  // steep, or not a number
    // A diamond angle: it grows with the azimuth (0 north, 1 east, 2 south, 3 west, 4
    // north again) and takes one division and no branch.
    const double diamond = 2.0 - std::copysign(1.0 + b / l1, a);
    const int wedge = wedgeOfBin_[std::size_t(diamond * (kWedgeBins / 4))];
    const double c = edgeCos_[std::size_t(wedge)], s = edgeSin_[std::size_t(wedge)];
    const double along = b * c + a * s;
    const double across = a * c - b * s;
    if (!(along > 0)) return NearestOfSlopeBySearch(east, south);
    const double w = across / (along * kTan6);
    const double step = along * kAlongSteps;
    const double wBin = (w + kWReach) * kWScale;
    if (!(step < kAlongStepCount) || !(wBin >= 0 && wBin < kWBins))
        return NearestOfSlopeBySearch(east, south);
    const std::uint8_t code =
        cells_[std::size_t(rowOfStep_[std::size_t(step)]) * kWBins + std::size_t(wBin)];
    if (code == kUnsure || (code != 0 && std::fabs(std::fabs(w) - 1) < kHalfwayMargin))
        return NearestOfSlopeBySearch(east, south);
    int column = wedge + (w > 1) - (w < -1);
    column += column < 0 ? kSectors : 0;
    column -= column >= kSectors ? kSectors : 0;
    return code == 0 ? 0 : (code - 1) * 30 + 1 + column;
}

}  // namespace tilvane
