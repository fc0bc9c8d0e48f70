/*
 * Holds the steps both tile writers share on a TileWorkBuffer. ReadExistingTileHeights loads the
 * old heights in the file's row order. FillTileSeams patches gaps through FillFromNeighbours.
 * QuantisationForRange derives the floor and scale from the valid range. EncodeHeightFile then
 * turns each sample into 16 bits through QuantiseHeight, in the same row order as the read.
 */
#include "terrain_generator/app/tile_writing/tile_work_buffer.h"

#include <cmath>
#include <fstream>

#include "platform/files.h"

namespace ravok {

bool IsWritableTileLayout(std::int32_t n, std::int32_t p) {
    // For example, n = 128 with p = 16 is accepted, while n = 100 is refused because 256 % 100 is
    // not 0.
    return n >= 1 && n <= kMaxTileGridCount && kMaxTileGridCount % n == 0 && p >= 1 && n % p == 0;
}

void ReadExistingTileHeights(const std::filesystem::path& heightFile, float floor, float scale,
                             TileWorkBuffer& buffer) {
    const int n = buffer.n();
    std::vector<std::uint8_t> raw(std::size_t(n) * std::size_t(n) * 2, 0);
    std::size_t got = 0;
    if (std::FILE* in = plat::OpenRegularFileForReading(heightFile)) {
        got = std::fread(raw.data(), 1, raw.size(), in);
        std::fclose(in);
    }
    std::size_t k = 0;
    // The file starts with row n, so rows are walked downward while k counts samples in file
    // order.
    for (int row = n; row >= 1; --row) {
        for (int column = 1; column <= n; ++column, ++k) {
            double h = kMissingHeight;
            // Only samples whose two bytes both arrived from the file are decoded. The rest stay
            // missing.
            if (2 * k + 2 <= got) {
                const unsigned value = unsigned(raw[2 * k]) | unsigned(raw[2 * k + 1]) << 8;
                const double metres = double(value) * double(scale) + double(floor);
                // A raw 0, or a decoded height of 0.8 to 1.2 m, is kept as missing.
                if (value != 0 && !(std::fabs(metres - 1.0) < 0.2)) h = metres;
            }
            buffer.At(column, row) = h;
        }
    }
}

HeightQuantisation QuantisationForRange(double min, double max) {
    HeightQuantisation q;
    // Worked example: min 100.7 and max 350.2 give floor 80, top 370 and scale 290 / 65536, about
    // 0.004425.
    q.floor = std::trunc(min - 20.0);
    q.top = std::trunc(max + 20.0);
    q.scale = (static_cast<float>(q.top) - static_cast<float>(q.floor)) * (1.0f / 65536.0f);
    return q;
}

std::uint16_t QuantiseHeight(double height, const HeightQuantisation& q) {
    if (height < kNoHeightBelow) return 0;
    // The stored value is trunc(steps); a height outside the tile's range (or a scale of
    // 0) must not wrap around. trunc(steps) > 0 exactly when steps >= 1, and > 65535
    // exactly when steps >= 65536; in between the conversion truncates by itself.
    const double steps = (height - q.floor) / double(q.scale);
    // Also catches a NaN step count, such as 0 / 0 from a height equal to the floor with scale 0.
    if (!(steps >= 1)) return 0;
    if (steps >= 65536) return 65535;
    return static_cast<std::uint16_t>(steps);
}

double FillMissingTileSample(int n, const TileWorkBuffer& buffer, int column, int row) {
    return FillFromNeighbours(column, row, 1, n, 1, n, [&](std::int64_t c, std::int64_t r) {
        // The bounds 1..n keep the fill from reading the margin cells.
        return buffer.At(int(c), int(r));
    });
}

void FillTileSeams(TileWorkBuffer& buffer) {
    const int n = buffer.n();
    // The visiting order matters, because a sample filled earlier feeds the estimates of later
    // ones.
    for (int row = n; row >= 1; --row)
        for (int column = 1; column <= n; ++column)
            if (buffer.At(column, row) < kNoHeightBelow)
                buffer.At(column, row) = FillMissingTileSample(n, buffer, column, row);
}

std::vector<std::uint8_t> EncodeHeightFile(const TileWorkBuffer& buffer,
                                           const HeightQuantisation& q) {
    const int n = buffer.n();
    std::vector<std::uint8_t> bytes(std::size_t(n) * std::size_t(n) * 2);
    std::size_t k = 0;
    for (int row = n; row >= 1; --row) {
        for (int column = 1; column <= n; ++column, k += 2) {
            const std::uint16_t v = QuantiseHeight(buffer.At(column, row), q);
            // Low byte first.
            bytes[k] = std::uint8_t(v & 0xFF);
            bytes[k + 1] = std::uint8_t(v >> 8);
        }
    }
    return bytes;
}

}  // namespace ravok
