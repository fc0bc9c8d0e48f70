// A gzip member of any number of MiB of zeros, made in a few milliseconds: the shape of a
// file built to cost (a megabyte that expands to a gigabyte), for the hostile-file tests
// and benchmarks of the .gz road.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zero_bomb {

// Raw DEFLATE is compressed a MiB at a time with a full flush after each: the flush
// empties the compressor's history, so every MiB after the first compresses to the same
// bytes, which are repeated instead of compressed again. The check value and size come
// from zlib's CRC combination. `mebibytes` must be at least 2.
inline std::string GzipOfZeros(std::uint32_t mebibytes) {
    constexpr uInt kMiB = 1u << 20;
    const std::vector<unsigned char> zeros(kMiB, 0);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> buffer(deflateBound(&z, kMiB) + 64);
    auto run = [&](uInt in, int flush) {
        z.next_in = const_cast<unsigned char*>(zeros.data());
        z.avail_in = in;
        std::string out;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        return out;
    };
    const std::string first = run(kMiB, Z_FULL_FLUSH);
    const std::string next = run(kMiB, Z_FULL_FLUSH);
    const std::string end = run(0, Z_FINISH);
    deflateEnd(&z);

    std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gz += first;
    for (std::uint32_t i = 1; i < mebibytes; ++i) gz += next;
    gz += end;
    const uLong one = crc32(0, zeros.data(), kMiB);
    uLong crc = one;
    for (std::uint32_t i = 1; i < mebibytes; ++i) crc = crc32_combine(crc, one, kMiB);
    const std::uint32_t size = mebibytes << 20;  // modulo 2^32, as the trailer counts
    for (std::uint32_t v : {static_cast<std::uint32_t>(crc), size})
        for (int b = 0; b < 4; ++b) gz.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
    return gz;
}

}  // namespace zero_bomb
