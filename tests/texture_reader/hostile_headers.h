// Headers that claim more than a file holds, for the texture reader's hostile-file tests
// and its benchmark: the reader must refuse them, or read them at the cost of what the
// file holds, whatever size they declare.
#pragma once

#include <zlib.h>

#include <algorithm>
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

// A zlib stream built by hand: its header, `emptyBlocks` empty stored blocks (five bytes
// each that expand to nothing), the payload deflated (or, with `stored`, in stored
// blocks), and the payload's Adler-32. zlib's own deflate never writes the empty blocks.
inline std::vector<std::uint8_t> HandMadeStream(const std::vector<std::uint8_t>& payload,
                                                std::size_t emptyBlocks, bool stored = false) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    for (std::size_t i = 0; i < emptyBlocks; ++i)
        out.insert(out.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
    if (stored) {
        std::size_t at = 0;
        do {
            const std::size_t n = std::min<std::size_t>(65535, payload.size() - at);
            const bool last = at + n == payload.size();
            out.insert(out.end(), {std::uint8_t(last ? 1 : 0), std::uint8_t(n),
                                   std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
            out.insert(out.end(), payload.begin() + at, payload.begin() + at + n);
            at += n;
        } while (at < payload.size());
    } else {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::vector<std::uint8_t> raw(deflateBound(&z, payload.size()) + 16);
        z.next_in = const_cast<Bytef*>(payload.data());
        z.avail_in = static_cast<uInt>(payload.size());
        z.next_out = raw.data();
        z.avail_out = static_cast<uInt>(raw.size());
        deflate(&z, Z_FINISH);
        raw.resize(z.total_out);
        deflateEnd(&z);
        out.insert(out.end(), raw.begin(), raw.end());
    }
    const uLong adler =
        adler32(adler32(0, nullptr, 0), payload.data(), static_cast<uInt>(payload.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
    return out;
}

// A compressed texture: the 16-byte compressed signature with `declared` as the expanded
// length, then `stream`.
inline std::vector<std::uint8_t> CompressedAce(std::uint32_t declared,
                                               const std::vector<std::uint8_t>& stream) {
    std::vector<std::uint8_t> file(16);
    std::memcpy(file.data(), "SIMISA@F", 8);
    PutLe32(file, 8, declared);
    std::memcpy(file.data() + 12, "@-@@", 4);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// The expanded bytes of a plain texture (what follows its 16-byte signature), with
// `extra` zero bytes after them.
inline std::vector<std::uint8_t> Payload(const std::vector<std::uint8_t>& plain,
                                         std::size_t extra = 0) {
    std::vector<std::uint8_t> payload(plain.begin() + 16, plain.end());
    payload.resize(payload.size() + extra, 0);
    return payload;
}

}  // namespace pellux_test
