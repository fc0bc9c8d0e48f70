// Headers that claim more than a file holds, for the texture reader's hostile-file tests
// and its benchmark: the reader must refuse them, or read them at the cost of what the
// file holds, whatever size they declare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pellux_test {

// Puts `v` little-endian at `at`, growing `bytes` with zeros as needed.
inline void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A texture's header alone: the signature, two ignored words, width and height, 32 bytes;
// with a DXT1 format and channel count it is 40.
inline std::vector<std::uint8_t> AceHeaderOnly(std::uint32_t width, std::uint32_t height,
                                               bool dxt1) {
    std::vector<std::uint8_t> b(16);
    std::memcpy(b.data(), "SIMISA@@@@@@@@@@", 16);
    PutLe32(b, 16, 1);
    PutLe32(b, 20, 0);
    PutLe32(b, 24, width);
    PutLe32(b, 28, height);
    if (dxt1) {
        PutLe32(b, 32, 0x12);
        PutLe32(b, 36, 3);
    }
    return b;
}

// A colour BMP (54 bytes) or its grey twin with its palette (1078 bytes) of this size, as
// headers alone.
inline std::vector<std::uint8_t> BmpHeader(std::uint32_t side, bool grey) {
    std::vector<std::uint8_t> b(grey ? 1078 : 54, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLe32(b, 10, grey ? 1078 : 54);
    PutLe32(b, 14, 40);
    PutLe32(b, 18, side);
    PutLe32(b, 22, side);
    b[26] = 1;
    b[28] = grey ? 8 : 24;
    return b;
}

}  // namespace pellux_test
