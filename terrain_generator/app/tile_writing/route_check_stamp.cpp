#include "terrain_generator/app/tile_writing/route_check_stamp.h"

#include <cmath>

#include "platform/text.h"

namespace ravok {
namespace {

constexpr int kColumnStep = 8;

// FNV-1a over the name with ASCII folded, so "-0000A3F2" and "-0000a3f2" agree.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(plat::AsciiLower(c))) * 16777619u;
    return h;
}

bool PatternBit(int k) {
    return (kStampPattern >> k) & 1u;
}

// Stored values a reader takes for "no height": 0, and heights within 0.2 m of 1.0 m.
bool ReadsAsNoHeight(std::uint32_t raw, double floor, float scale) {
    return raw == 0 || std::fabs(double(raw) * double(scale) + floor - 1.0) < 0.2;
}

// A stored value the mark may use: it and the value one step up both read as heights.
bool Usable(std::uint32_t raw, double floor, float scale) {
    return raw < 65535 && !ReadsAsNoHeight(raw, floor, scale) &&
           !ReadsAsNoHeight(raw + 1, floor, scale);
}

// Calls visit(firstColumn, row) for every candidate run in order until it answers
// true; answers whether one did.
template <class Visit>
bool ForEachCandidate(int n, std::string_view tileName, const Visit& visit) {
    if (n < kStampRunLength) return false;
    const std::uint32_t h = NameHash(tileName);
    const int starts = (n - kStampRunLength) / kColumnStep + 1;
    const int firstRow = int(h % std::uint32_t(n));
    const int firstStart = int((h >> 16) % std::uint32_t(starts));
    for (int i = 0; i < n; ++i) {
        const int row = 1 + (firstRow + i) % n;
        for (int j = 0; j < starts; ++j) {
            const int column = 1 + ((firstStart + j) % starts) * kColumnStep;
            if (visit(column, row)) return true;
        }
    }
    return false;
}

// The stored value nearest to `raw` (0 for no height) that reads as a height and has
// the parity `odd`; 0 when none does (only on a tile whose every value reads as none).
std::uint32_t NearestMarkValue(std::uint32_t raw, bool odd, double floor, float scale) {
    for (std::uint32_t d = 0; d <= 65535; ++d) {
        for (const std::int64_t v : {std::int64_t(raw) + d, std::int64_t(raw) - d}) {
            if (v < 1 || v > 65535 || bool(v & 1) != odd) continue;
            if (!ReadsAsNoHeight(std::uint32_t(v), floor, scale)) return std::uint32_t(v);
        }
    }
    return 0;
}

}  // namespace

bool ApplyRouteCheckStamp(TileWorkBuffer& buffer, std::string_view tileName,
                          const HeightQuantisation& q) {
    if (!(q.scale > 0)) return false;
    const bool placed = ForEachCandidate(buffer.n(), tileName, [&](int column, int row) {
        for (int k = 0; k < kStampRunLength; ++k) {
            const double h = buffer.At(column + k, row);
            if (h < kNoHeightBelow || !Usable(QuantiseHeight(h, q), q.floor, q.scale)) return false;
        }
        for (int k = 0; k < kStampRunLength; ++k) {
            // Up one step when the parity is wrong: the stored height then lies at most
            // one step above the true one, as an unmarked one lies at most one below.
            double& h = buffer.At(column + k, row);
            std::uint32_t raw = QuantiseHeight(h, q);
            if (bool(raw & 1u) != PatternBit(k)) ++raw;
            h = q.floor + (double(raw) + 0.5) * double(q.scale);
        }
        return true;
    });
    if (placed || buffer.n() < kStampRunLength) return placed;

    // No place holds a full run of heights (a narrow strip of data, a tile at the
    // grid's edge): the mark goes to the name's first place, the one the check looks at
    // first, and every sample of it is given a stored value of the pattern's parity.
    // A height moves by one step as above; a sample without height gets the lowest
    // value that reads as a height, one or two steps above the floor, which is where
    // MSTS shows the samples without height around it.
    bool marked = false;
    ForEachCandidate(buffer.n(), tileName, [&](int column, int row) {
        marked = true;
        for (int k = 0; k < kStampRunLength && marked; ++k) {
            double& h = buffer.At(column + k, row);
            const std::uint32_t raw = h < kNoHeightBelow ? 0 : QuantiseHeight(h, q);
            const std::uint32_t value = NearestMarkValue(raw, PatternBit(k), q.floor, q.scale);
            if (value == 0)
                marked = false;
            else
                h = q.floor + (double(value) + 0.5) * double(q.scale);
        }
        return true;  // the first place only
    });
    return marked;
}

bool HasRouteCheckStamp(const TileWorkBuffer& heights, std::string_view tileName, float floor,
                        float scale) {
    if (!(scale > 0)) return false;
    bool marked = false;
    ForEachCandidate(heights.n(), tileName, [&](int column, int row) {
        bool pattern = true, usable = true;
        for (int k = 0; k < kStampRunLength; ++k) {
            const double h = heights.At(column + k, row);
            const double steps =
                h < kNoHeightBelow ? 0 : std::round((h - double(floor)) / double(scale));
            if (!(steps >= 0 && steps <= 65535)) return false;
            const auto raw = static_cast<std::uint32_t>(steps);
            if (raw == 0) return false;  // no height: the writer passed this place by
            pattern = pattern && bool(raw & 1u) == PatternBit(k);
            usable = usable && Usable(raw, floor, scale);
        }
        marked = pattern;
        return pattern || usable;
    });
    return marked;
}

}  // namespace ravok
