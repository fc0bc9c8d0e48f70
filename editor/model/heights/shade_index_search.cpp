#include "editor/model/heights/shade_index_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "editor/model/heights/shade_palette.h"

namespace tilvane {
namespace {

// Spelt as NearestShadeIndex spells it, so its azimuth comes out the same.
constexpr double kDegree = std::numbers::pi / 180.0;

// Far above the rounding of a dot product or a cross product of unit vectors (a few
// 1e-16), far below any difference that decides between two entries in practice.
constexpr double kMargin = 1e-9;

}  // namespace

ShadeIndexSearch::ShadeIndexSearch() {
    for (int i = 0; i < 256; ++i) normals_[std::size_t(i)] = ShadePaletteNormal(i);
    for (int ring = 0; ring < kRings; ++ring) {
        const int first = 1 + ring * 30, last = ring < 8 ? first + 29 : 255;
        double up = 0, across = 0;
        for (int i = first; i <= last; ++i) {
            const Vec3& v = normals_[std::size_t(i)];
            up = std::max(up, v.y);
            across = std::max(across, std::sqrt(v.x * v.x + v.z * v.z));
        }
        ringUp_[std::size_t(ring)] = up;
        ringAcross_[std::size_t(ring)] = across;
    }
    for (int edge = 0; edge < kSectors; ++edge) {
        edgeSin_[std::size_t(edge)] = std::sin(edge * 12 * kDegree);
        edgeCos_[std::size_t(edge)] = std::cos(edge * 12 * kDegree);
    }
    edgeSin_[kSectors] = edgeSin_[0];
    edgeCos_[kSectors] = edgeCos_[0];
    for (int bin = 0; bin <= kUpBins; ++bin) {
        int above = 0;
        while (above < kRings && ringUp_[std::size_t(above)] > double(bin) / kUpBins) ++above;
        aboveOfUp_[std::size_t(bin)] = std::uint8_t(above);
    }
    for (int bin = 0; bin <= kSectorBins; ++bin) {
        const double cosine = std::clamp(1.0 - 2.0 * bin / kSectorBins, -1.0, 1.0);
        const int sector = int(std::acos(cosine) / kDegree / 12);
        sectorOfBin_[std::size_t(bin)] = std::uint8_t(std::clamp(sector, 0, kSectors / 2 - 1));
    }
    BuildRingBins();
}

void ShadeIndexSearch::BuildRingBins() {
    // Ring k's entry of an azimuth has the dot product up_k + across_k × t with a normal
    // (t along that azimuth, up 1), before both are divided by the normal's length; the
    // next ring's line overtakes it where the two meet. The level entry is ring "-1".
    std::array<double, kRings> from{};
    double up = normals_[0].y, across = 0;
    for (int ring = 0; ring < kRings; ++ring) {
        const Vec3& v = normals_[std::size_t(1 + ring * 30)];
        const double nextAcross = std::sqrt(v.x * v.x + v.z * v.z);
        from[std::size_t(ring)] = (up - v.y) / (nextAcross - across);
        up = v.y;
        across = nextAcross;
    }
    constexpr double kMarginOfT = 1e-4;  // relative
    for (std::int32_t bin = 0; bin < kRingBins; ++bin) {
        const double low = std::bit_cast<float>((kFirstRingBin + bin) << kRingBinShift);
        const double high = std::bit_cast<float>((kFirstRingBin + bin + 1) << kRingBinShift);
        int ring = -1;  // the level entry
        bool clear = bin + 1 < kRingBins;
        for (int k = 0; k < kRings; ++k) {
            const double t = from[std::size_t(k)], margin = t * kMarginOfT;
            if (t + margin < low)
                ring = k;
            else if (!(t - margin >= high))
                clear = false;
        }
        clear = clear && ring < kRings - 1;
        ringOfBin_[std::size_t(bin)] = !clear ? -1 : ring < 0 ? 0 : 1 + ring * 30;
    }
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // Whether a ring's two entries either side of due east (columns 7 and 8) or of due
    // west (22 and 23) have the same east and up parts; the level entry is one entry, and
    // the last ring is the search's.
    const auto tiesAt = [&](int ring, int column) {
        if (ring < 0) return true;
        if (ring >= kRings - 1) return false;
        const Vec3& low = normals_[std::size_t(1 + ring * 30 + column)];
        const Vec3& high = normals_[std::size_t(2 + ring * 30 + column)];
        return low.x == high.x && low.y == high.y;
    };
    for (int octave = 0; octave < kOctaves; ++octave) {
        const double low = octave == 0 ? 0.0 : std::ldexp(1.0, octave - 5);
        const double high = octave + 1 == kOctaves ? kNever : std::ldexp(1.0, octave - 4);
        float below[2] = {kNever, kNever}, above[2] = {kNever, kNever};
        // `passable`: of those inside, the ones a slope may lie clear above.
        int beneath = 0, inside = 0, passable = 0;
        bool clear = octave + 1 < kOctaves;
        for (int k = 0; k < kRings; ++k) {
            const double t = from[std::size_t(k)], margin = t * kMarginOfT;
            if (t + margin < low) {
                ++beneath;
                clear = clear && k < kRings - 1;  // past the last ring's reach
            } else if (t - margin < high) {
                if (inside == 2) {
                    clear = false;
                    continue;
                }
                below[inside] = float(t - margin);
                // Past the last ring's reach the search decides, so nothing lies clear above.
                above[inside] = k < kRings - 1 ? float(t + margin) : kNever;
                ++inside;
                if (k < kRings - 1) ++passable;
            }
        }
        if (!clear) below[0] = -kNever, above[0] = kNever;  // nothing lies clear of it
        octaves_.belowA[octave] = below[0];
        octaves_.aboveA[octave] = above[0];
        octaves_.belowB[octave] = below[1];
        octaves_.aboveB[octave] = above[1];
        octaves_.first[octave] = beneath - 1;
        // A clear slope of the octave falls to ring beneath - 1 (the level entry is ring -1)
        // or one of the next `passable`.
        std::int32_t due = clear ? 3 : 0;
        for (int ring = beneath - 1; ring <= beneath - 1 + passable; ++ring) {
            if (!tiesAt(ring, 7)) due &= ~1;
            if (!tiesAt(ring, 22)) due &= ~2;
        }
        octaves_.dueTies[octave] = due;
    }
}

ShadeIndexSearch::SearchedRises::SearchedRises() : scale_(0), span_(0) {}

void ShadeIndexSearch::SearchedRises::For(double scale, double span) {
    // By their bits, so that no number (NaN among them) is kept for another.
    if (std::bit_cast<std::uint64_t>(scale) == std::bit_cast<std::uint64_t>(scale_) &&
        std::bit_cast<std::uint64_t>(span) == std::bit_cast<std::uint64_t>(span_))
        return;
    slots_.fill(Slot{});
    scale_ = scale;
    span_ = span;
}

ShadeIndexSearch::SearchedRises::Slot& ShadeIndexSearch::SearchedRises::SlotOf(std::int32_t east,
                                                                               std::int32_t south) {
    // Neighbouring rises land far apart.
    const std::uint32_t mixed =
        std::uint32_t(east) * 0x9E3779B1u + std::uint32_t(south) * 0x85EBCA77u;
    return slots_[mixed >> (32 - kSlotBits)];
}

int ShadeIndexSearch::NearestOfSlopeBySearch(double east, double south) const {
    return Nearest(Vec3{-east, 1.0, south});
}

const ShadeIndexSearch& ShadeIndexSearch::Shared() {
    static const ShadeIndexSearch search;
    return search;
}

// The sector NearestShadeIndex finds with its arc tangent: int(azimuth / 12) % 30.
inline int ShadeIndexSearch::Sector(const Vec3& n, double horizontal) const {
    // Within the half turn east of north (x ≥ 0) the cosine of the azimuth falls as the
    // azimuth grows; the west half is the east half turned by 15 sectors.
    double x = n.x, z = n.z;
    int base = 0;
    if (x < 0) {
        x = -x;
        z = -z;
        base = kSectors / 2;
    }
    const double cosine = horizontal > 0 ? z / horizontal : 1.0;
    const int bin = std::clamp(int((1.0 - cosine) * 0.5 * kSectorBins), 0, kSectorBins);
    const int first = base + sectorOfBin_[std::size_t(bin)];
    // A bin holds at most one edge, so the sector is the bin's or the next one. It is
    // taken when the normal lies clearly between the sector's two edges: the cross
    // product with an edge is the horizontal length times the sine of the angle past it.
    const double margin = kMargin * horizontal;
    for (int s = first; s <= first + 1; ++s) {
        const std::size_t e = std::size_t(s % kSectors);
        if (n.x * edgeCos_[e] - n.z * edgeSin_[e] > margin &&
            n.x * edgeCos_[e + 1] - n.z * edgeSin_[e + 1] < -margin)
            return int(e);
    }
    // On an edge (a slope facing straight north or south among them) or within a hair of
    // it: the arc tangent decides, as it always did.
    double azimuth = std::atan2(n.x, n.z) / kDegree;
    if (azimuth < 0) azimuth += 360;
    return int(azimuth / 12) % 30;
}

namespace {

// One asked entry, as NearestShadeIndex weighs it: the larger dot product wins, and of
// equal ones the lower index, whatever the order of asking.
inline void Consider(const Vec3& n, const Vec3& entry, int index, int& best, double& bestDot) {
    const double dot = n.Dot(entry);
    if (dot > bestDot || (dot == bestDot && index < best)) {
        best = index;
        bestDot = dot;
    }
}

}  // namespace

// Asks one ring unless it cannot reach the best entry found so far; false then. No entry
// of a ring comes nearer than the ring's reach: its largest up component times the
// normal's plus its largest horizontal length times the normal's.
inline bool ShadeIndexSearch::AskRing(int ring, const Vec3& n, double horizontal, Search& s) const {
    const std::size_t r = std::size_t(ring);
    if (n.y * ringUp_[r] + horizontal * ringAcross_[r] + kMargin < s.bestDot) return false;
    if (ring == kRings - 1) {
        AskLastRing(n, s);
        return true;
    }
    if (s.sector < 0) s.sector = Sector(n, horizontal);
    const int a = 1 + ring * 30 + s.sector, b = 1 + ring * 30 + (s.sector + 1) % kSectors;
    Consider(n, normals_[std::size_t(a)], a, s.best, s.bestDot);
    Consider(n, normals_[std::size_t(b)], b, s.best, s.bestDot);
    return true;
}

// The last ring holds 15 entries (0° to 168°) and is asked whole.
void ShadeIndexSearch::AskLastRing(const Vec3& n, Search& s) const {
    for (int index = 241; index < 256; ++index)
        Consider(n, normals_[std::size_t(index)], index, s.best, s.bestDot);
}

int ShadeIndexSearch::Nearest(const Vec3& normal) const {
    Vec3 n = normal;
    n.Normalize();
    // Only a normal pointing up takes the short way; every tile's normals do.
    if (!(n.y > 0 && n.y <= 1) || !std::isfinite(n.x) || !std::isfinite(n.z))
        return NearestShadeIndex(normal);
    Search s;
    s.bestDot = n.Dot(normals_[0]);
    const double horizontal = std::sqrt(n.x * n.x + n.z * n.z);
    // Rings 0 to above - 1 lie above the normal's elevation, the rest below it. A ring's
    // reach is the cosine of the difference between its elevation and the normal's, so it
    // falls from ring to ring away from the normal's elevation: the search goes outwards
    // from there and stops either way at the first ring that cannot reach the best entry.
    int above = aboveOfUp_[std::size_t(n.y * kUpBins)];
    while (above > 0 && !(ringUp_[std::size_t(above - 1)] > n.y)) --above;
    while (above < kRings && ringUp_[std::size_t(above)] > n.y) ++above;
    for (int ring = above - 1; ring >= 0; --ring)
        if (!AskRing(ring, n, horizontal, s)) break;
    for (int ring = above; ring < kRings; ++ring)
        if (!AskRing(ring, n, horizontal, s)) break;
    return s.best;
}

}  // namespace tilvane
