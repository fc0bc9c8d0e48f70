/*
 * Turns MSTS tile names, a '-' or '_' followed by hex digits that each pick quarters of the tile
 * grid in turn, into tile coordinates, and recognises height files by their "_y.raw" ending and a
 * decodable stem.
 */
#include "msts/tile_name.h"

#include <cstddef>

#include "platform/text.h"

namespace msts {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Moves the corner into one quarter of the current square of side `step`.
void ApplyQuadrant(int code, int step, int& x, int& z) {
    switch (code) {
    case 0:
        z += step;
        break;  // north-west
    case 1:
        x += step;
        z += step;
        break;  // north-east
    case 2:
        x += step;
        break;  // south-east
    default:
        break;  // south-west
    }
}

}  // namespace

// Starts from the whole 32768-tile grid's south-west corner and halves the square per two-bit
// code, high pair first; a standard name drops its last digit's low pair. Answers the final side
// in tiles, or 0 with x and z untouched. E.g. "-1": code 0 moves z to 0, giving x -16384, z 0,
// answer 16384.
int DecodeTileName(int& x, int& z, std::string_view name) {
    if (name.empty()) return 0;
    const char prefix = name.front();
    const std::string_view digits = name.substr(1);
    const bool distant = prefix == '_';
    if (prefix != '-' && !distant) return 0;
    const std::size_t maxDigits = distant ? kMaxDistantMountainTileDigits : kMaxStandardTileDigits;
    if (digits.empty() || digits.size() > maxDigits) return 0;
    for (char c : digits)
        if (HexDigit(c) < 0) return 0;

    int tx = -16384, tz = -16384, step = 32768;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int v = HexDigit(digits[i]);
        step /= 2;
        ApplyQuadrant((v >> 2) & 3, step, tx, tz);
        if (i + 1 == digits.size() && !distant) break;
        step /= 2;
        ApplyQuadrant(v & 3, step, tx, tz);
    }
    x = tx;
    z = tz;
    return step;
}

// The suffix compares case-insensitively and the stem keeps its case: "-1_Y.RAW" gives "-1".
std::optional<std::string> TileNameOfHeightFile(std::string_view fileName) {
    static constexpr std::string_view kSuffix = "_y.raw";
    if (fileName.size() <= kSuffix.size()) return std::nullopt;
    const std::string_view tail = fileName.substr(fileName.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i)
        if (plat::AsciiLower(tail[i]) != kSuffix[i]) return std::nullopt;
    std::string name(fileName.substr(0, fileName.size() - kSuffix.size()));
    int x = 0, z = 0;
    if (DecodeTileName(x, z, name) == 0) return std::nullopt;
    return name;
}

}  // namespace msts
