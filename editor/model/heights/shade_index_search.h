// The hill-shade entry nearest a surface normal, for a caller that asks once a sample:
// NearestShadeIndex's answer, bit for bit, at a fraction of its cost.
//
// NearestShadeIndex asks, of the rings 0 to 7, the two entries either side of the
// normal's azimuth, and all of the last ring. Rings 0 to 7 share their 30 azimuths, so of
// each ring the entry nearest in azimuth wins, and which ring wins depends only on t,
// the length of the slope (the normal's horizontal part over its up part) taken along
// that entry's azimuth: the dot products of the level entry and of the rings are lines in
// t, and the ring whose line is highest changes at eight fixed values of t. A slope is
// therefore answered by its nearest azimuth (an arc tangent to a few millionths) and
// eight comparisons of t, in single precision and without a table, several at a time.
// Where a slope lies within a hair of a line halfway between two azimuths, of one of the
// eight values, or where the last ring could come nearer, it goes the search's way: a
// ring of entries whose dot product with the normal cannot reach the best one found so
// far is not asked at all, and the azimuth's 12° sector is found from a table and
// confirmed by two cross products, the arc tangent being taken only where the normal lies
// within a hair of a sector's edge. Every dot product the search compares is the very
// expression NearestShadeIndex compares, so the answers are the same. A slope facing due
// east or west lies exactly on a halfway line, where two entries of a ring have equal dot
// products; the sixteen-lane pass answers it itself where that is so (RingOctaves'
// dueTies).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "editor/model/geometry/vec3.h"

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

    // The answers the search has given for the rises of one scale and span. A tile's
    // rises are small whole numbers that repeat, and so do the slopes the quick answer
    // leaves: one facing due east or west (no south rise) lies exactly halfway between
    // two palette azimuths, and where the sixteen-lane pass does not answer it (on a
    // narrower pass, or where a ring's two entries there are not alike) every such sample
    // of a tile would otherwise be searched, at the cost of a hundred quick answers, for
    // the few east rises a tile has. Made once for a tile's rows; a change of scale or
    // span forgets what it holds.
    class SearchedRises {
    public:
        SearchedRises();

    private:
        friend class ShadeIndexSearch;
        static constexpr int kSlotBits = 10;
        struct Slot {
            std::int32_t east = 0, south = 0;
            std::int32_t index = -1;  // none yet
        };
        std::array<Slot, std::size_t(1) << kSlotBits> slots_;
        double scale_, span_;
        void For(double scale, double span);
        Slot& SlotOf(std::int32_t east, std::int32_t south);
    };

    // out[c] for the `count` samples c of the row `here` of a grid between the rows
    // `north` and `south` (`here` itself on the grid's edge, its rise then doubled by
    // `southTimes` 2, else 1; the same on the row's ends): NearestOfRises of the rises
    // across each sample's neighbours, the searches' answers kept in `searched`. At least
    // 2 samples.
    void NearestOfRow(const std::uint16_t* north, const std::uint16_t* here,
                      const std::uint16_t* south, std::size_t count, std::int32_t southTimes,
                      double scale, double span, std::uint8_t* out, SearchedRises& searched) const;

    // How a row's quick answers are worked out: sixteen samples at a time (AVX-512's
    // foundation and doubleword instructions), eight (AVX2 and fused multiply-adds), or as
    // the compiler does several at once. Each gives the same answers; NearestOfRow takes
    // the widest the processor has.
    enum class RowPass { Sixteen, Eight, Plain };
    static bool HasRowPass(RowPass pass);

    // NearestOfRow by `pass`, which the processor must have (nothing is written if not).
    void NearestOfRow(RowPass pass, const std::uint16_t* north, const std::uint16_t* here,
                      const std::uint16_t* south, std::size_t count, std::int32_t southTimes,
                      double scale, double span, std::uint8_t* out, SearchedRises& searched) const;

    // The search's constant tables, made once for the program.
    static const ShadeIndexSearch& Shared();

private:
    static constexpr int kSectors = 30;       // of 12°, from north turning east
    static constexpr int kSectorBins = 1024;  // over the cosine of a half turn's azimuth
    static constexpr int kUpBins = 64;        // over the up component of a normal
    static constexpr int kRings = 9;

    // The rings by the value of t: bins of t's bits, 512 an octave, from 1/32 (below which
    // every slope is nearest the level entry; the first bin takes those too) to 4 (the
    // last ring's reach begins below 2.75; the last bin takes everything above, and what
    // is not a number). A bin holds the entry of its values of t where it lies clear of
    // every value at which the level entry gives way to ring 0 or ring k to ring k + 1
    // (worked out from the entries' own normals): 0 for the level entry, 1 + 30 × k for
    // ring k (the azimuth's column is added); -1 where the search must decide, within a
    // hundred times what single precision and the arc tangent's few millionths of a
    // radian can move t by of such a value, and from the last ring's reach on.
public:
    static constexpr int kRingBinShift = 14;  // of a float's 23 mantissa bits, 9 are kept
    static constexpr std::int32_t kFirstRingBin = (127 - 5) << 9;  // the bits of 1/32
    static constexpr std::int32_t kRingBins = 7 << 9;

    // The rings by the octave of t, for a pass that works out eight slopes at once and
    // picks from eight values with one instruction where it would look a table up eight
    // times. Octave o holds the values of t from 2^(o - 5) (the first also takes those
    // below, the last everything from 4 on and what is not a number). At most two of the
    // values of t at which the level entry gives way to ring 0 or ring k to ring k + 1
    // lie within the same margin of an octave as in the bins above; of each, t below
    // `below` lies clear beneath it and t above `above` clear above it (an octave with one
    // has +infinity for both of the second, which every number lies clear beneath). A
    // slope clear of both is in ring `first` (-1 the level entry) plus one for each it
    // lies above; any other, and every slope from the last ring's reach on, goes to the
    // search (its `above` is +infinity and its `below` lies beneath its reach).
    static constexpr int kOctaves = 8;
    struct RingOctaves {
        alignas(32) float belowA[kOctaves], aboveA[kOctaves];
        alignas(32) float belowB[kOctaves], aboveB[kOctaves];
        alignas(32) std::int32_t first[kOctaves];
        // Of a slope facing due east (bit 0) or due west (bit 1), whose north part is
        // zero: where it is clear in the octave, its azimuth lies exactly halfway between
        // two palette azimuths, and the set bit says that both entries there of each ring
        // it can fall to have the same east and up parts. The two then have the very same
        // dot product with its normal, and NearestShadeIndex takes the lower index: the
        // entry of the column below the halfway line, which the sixteen-lane pass gives.
        alignas(32) std::int32_t dueTies[kOctaves];
    };
    const RingOctaves& Octaves() const { return octaves_; }

private:
    std::array<std::int32_t, kRingBins> ringOfBin_{};
    RingOctaves octaves_{};
    void BuildRingBins();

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
    // For an azimuth within a half turn, by its cosine: the sector at the bin's start.
    std::array<std::uint8_t, kSectorBins + 1> sectorOfBin_{};
};

}  // namespace tilvane
