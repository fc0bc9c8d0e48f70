#include "editor/model/shade_index_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/model/shade_palette.h"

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
    for (std::size_t edge = 0; edge <= kSectors; ++edge) {
        edgeSinF_[edge] = float(edgeSin_[edge]);
        edgeCosF_[edge] = float(edgeCos_[edge]);
    }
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
    BuildSlopeTable();
}

namespace {

// The azimuth (degrees from north, turning east) of the direction at a diamond angle.
double DiamondAzimuth(double diamond) {
    // The north part over the sum of the parts' sizes; the east half first.
    const double north = diamond <= 2 ? 1 - diamond : diamond - 3;
    const double east = (1 - std::fabs(north)) * (diamond <= 2 ? 1 : -1);
    const double azimuth = std::atan2(east, north) / kDegree;
    return azimuth < 0 ? azimuth + 360 : azimuth;
}

}  // namespace

void ShadeIndexSearch::BuildSlopeTable() {
    for (int bin = 0; bin <= kWedgeBins; ++bin) {
        const double azimuth = DiamondAzimuth((bin + 0.5) * 4.0 / kWedgeBins);
        wedgeOfBin_[std::size_t(bin)] = std::uint8_t(int(std::lround(azimuth / 12)) % kSectors);
    }
    // The candidates in the frame of wedge 0: level and, on rings 0 to 7, the columns at
    // -12°, 0° and 12°. No other entry can be the nearest of a slope in the wedge's 9°
    // either side up to 60°: an entry of another column loses to the same ring's entry
    // of a nearer column, one of the last ring to ring 7's entry of the same azimuth.
    struct Candidate {
        Vec3 normal;
        int ring;    // -1 level
        int column;  // -1, 0, 1
    };
    std::vector<Candidate> candidates{{normals_[0], -1, 0}};
    for (int ring = 0; ring < 8; ++ring)
        for (int column = -1; column <= 1; ++column)
            candidates.push_back(
                {normals_[std::size_t(1 + ring * 30 + (column + kSectors) % kSectors)], ring,
                 column});
    // A corner is looked at exactly. A slope counted into a cell, even in single
    // precision (NearestOfRises), lies within 4e-5 of the cell's trapezoid in the plane
    // of slopes (its rounding is below 1e-6 of the slope's length, and the length stays
    // below 2), and a point moved by d moves the difference of two dot products with it
    // by at most 2 d: a corner's nearest entry counts when it leads by kLead, and then
    // leads everywhere in the widened cell by far more than kMargin.
    constexpr double kLead = 1e-4;
    // The code of a corner for the cells of `column`: the nearest of the level entry and
    // the column's entries, when it leads every other candidate but its own ring's
    // entries of the other columns (the slope's side of the halfway line decides
    // between those) by kLead.
    const auto codeAt = [&](double along, double w, int column) -> std::uint8_t {
        const Vec3 u{w * kTan6 * along, 1.0, along};
        const double length = u.Length();
        double dots[25];
        for (std::size_t i = 0; i < candidates.size(); ++i)
            dots[i] = u.Dot(candidates[i].normal) / length;
        std::size_t best = 0;
        for (std::size_t i = 1; i < candidates.size(); ++i)
            if (candidates[i].column == column && dots[i] > dots[best]) best = i;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i == best) continue;
            if (candidates[i].ring == candidates[best].ring && candidates[best].ring >= 0) continue;
            if (!(dots[best] - dots[i] > kLead)) return kUnsure;
        }
        return std::uint8_t(candidates[best].ring + 1);
    };
    const auto columnOfBin = [](int wBin) {
        // Bins 18 and 78 start at w = -1 and w = 1.
        return wBin < 18 ? -1 : wBin < 78 ? 0 : 1;
    };
    // Per corner line of `along`, the code of corner (line, wBin) for the cell on its
    // right (the cell's lower w corner) and for the cell on its left.
    std::vector<std::uint8_t> inner(2 * (kWBins + 1)), outer(2 * (kWBins + 1));
    const auto line = [&](int step, std::vector<std::uint8_t>& codes) {
        const double along = step / kAlongSteps;
        for (int wBin = 0; wBin <= kWBins; ++wBin) {
            const double w = wBin / kWScale - kWReach;
            const int right = columnOfBin(std::min(wBin, kWBins - 1));
            const int left = columnOfBin(std::max(wBin - 1, 0));
            codes[std::size_t(2 * wBin)] = codeAt(along, w, right);
            codes[std::size_t(2 * wBin + 1)] =
                left == right ? codes[std::size_t(2 * wBin)] : codeAt(along, w, left);
        }
    };
    // The rows' first steps.
    std::vector<int> firstSteps;
    for (int row = 0; row < kAlongBins; ++row) {
        const double root = row / 800.0;
        const int first = int(std::lround(root * root * kAlongSteps));
        if (first >= kAlongStepCount) break;
        if (firstSteps.empty() || first > firstSteps.back()) firstSteps.push_back(first);
    }
    firstSteps.push_back(kAlongStepCount);
    std::fill(cells_.begin(), cells_.end(), kUnsure);
    line(0, inner);
    for (std::size_t row = 0; row + 1 < firstSteps.size(); ++row) {
        for (int step = firstSteps[row]; step < firstSteps[row + 1]; ++step)
            rowOfStep_[std::size_t(step)] = std::uint16_t(row);
        line(firstSteps[row + 1], outer);
        for (int wBin = 0; wBin < kWBins; ++wBin) {
            const std::size_t low = std::size_t(2 * wBin), high = std::size_t(2 * wBin + 3);
            const std::uint8_t code = inner[low];
            cells_[row * kWBins + std::size_t(wBin)] =
                code == inner[high] && code == outer[low] && code == outer[high] ? code : kUnsure;
        }
        std::swap(inner, outer);
    }
    cells_[kLevelCell] = 0;
    cells_[kUnsureCell] = kUnsure;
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
