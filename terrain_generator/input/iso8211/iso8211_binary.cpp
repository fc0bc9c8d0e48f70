// Byte-order helpers for the binary values of ISO 8211 fields.
#include <bit>
#include <cstring>
#include <utility>

#include "terrain_generator/input/iso8211/iso8211_reader.h"

namespace ravok {

// Sets order to 0 on little-endian hosts, 1 on big-endian and 2 otherwise; always answers 1.
int GetHostByteOrder(std::int32_t& order) {
    if constexpr (std::endian::native == std::endian::little)
        order = 0;
    else if constexpr (std::endian::native == std::endian::big)
        order = 1;
    else
        order = 2;
    return 1;
}

// Copies the first four bytes into value in host order, reversed first when swap is nonzero: 00 00
// 00 01 swapped on a little-endian host gives 1.
int DecodeIso8211Binary(std::span<const unsigned char> bytes, std::int32_t& value,
                        std::int32_t swap) {
    // Fewer than four bytes answer 0 and leave value unchanged.
    if (bytes.size() < 4) return 0;
    unsigned char b[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    if (swap) {
        std::swap(b[0], b[3]);
        std::swap(b[1], b[2]);
    }
    std::memcpy(&value, b, 4);
    return 1;
}

}  // namespace ravok
