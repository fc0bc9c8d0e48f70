// A GeoTIFF of a few kilobytes that claims a raster far larger than the data it holds,
// for the hostile-file tests and benchmarks of the GeoTIFF reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tiny_tiff {

// A classic little-endian TIFF written by hand: `side` x `side` float32 samples whose
// one strip (or every 256 x 256 tile) points at the same `dataBytes` bytes of data in
// the file, with the pixel scale and tie point of a NED tile.
inline std::string TinyTiffClaiming(std::uint32_t side, std::uint16_t compression, bool tiled,
                                    std::uint32_t dataBytes) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const std::uint32_t tileSide = 256;
    const std::uint32_t pieces = tiled ? (side / tileSide) * (side / tileSide) : 1;
    std::string out(8, '\0');
    auto put16 = [&](std::string& s, std::size_t at, std::uint16_t v) {
        s[at] = char(v & 0xFF);
        s[at + 1] = char(v >> 8);
    };
    auto put32 = [&](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    auto append32 = [&](std::uint32_t v) {
        out.resize(out.size() + 4);
        put32(out, out.size() - 4, v);
    };
    auto appendDouble = [&](double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        append32(std::uint32_t(bits));
        append32(std::uint32_t(bits >> 32));
    };
    out[0] = out[1] = 'I';
    put16(out, 2, 42);
    const std::uint32_t data = std::uint32_t(out.size());
    out.append(dataBytes, '\x5A');
    const std::uint32_t offsets = std::uint32_t(out.size());
    for (std::uint32_t i = 0; i < pieces; ++i) append32(data);
    const std::uint32_t counts = std::uint32_t(out.size());
    // Uncompressed pieces claim the bytes their samples need; compressed ones the data.
    const std::uint32_t claimed = compression != 1 ? dataBytes
                                  : tiled          ? tileSide * tileSide * 4
                                                   : side * side * 4;
    for (std::uint32_t i = 0; i < pieces; ++i) append32(claimed);
    const std::uint32_t scale = std::uint32_t(out.size());
    for (double d : {1.0 / 3600, 1.0 / 3600, 0.0}) appendDouble(d);
    const std::uint32_t tie = std::uint32_t(out.size());
    for (double d : {0.0, 0.0, 0.0, -106.0, 40.0, 0.0}) appendDouble(d);
    std::vector<Entry> entries = {{256, 4, 1, side},
                                  {257, 4, 1, side},
                                  {258, 3, 1, 32},
                                  {259, 3, 1, compression},
                                  {262, 3, 1, 1}};
    if (tiled) {
        entries.push_back({277, 3, 1, 1});
        entries.push_back({322, 4, 1, tileSide});
        entries.push_back({323, 4, 1, tileSide});
        entries.push_back({324, 4, pieces, pieces == 1 ? data : offsets});
        entries.push_back({325, 4, pieces, pieces == 1 ? claimed : counts});
    } else {
        entries.insert(
            entries.end(),
            {{273, 4, 1, data}, {277, 3, 1, 1}, {278, 4, 1, side}, {279, 4, 1, claimed}});
    }
    entries.push_back({339, 3, 1, 3});
    entries.push_back({33550, 12, 3, scale});
    entries.push_back({33922, 12, 6, tie});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    const std::uint32_t ifd = std::uint32_t(out.size());
    put32(out, 4, ifd);
    out.resize(out.size() + 2 + 12 * entries.size() + 4, '\0');
    put16(out, ifd, std::uint16_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = ifd + 2 + 12 * i;
        put16(out, at, entries[i].tag);
        put16(out, at + 2, entries[i].type);
        put32(out, at + 4, entries[i].count);
        if (entries[i].type == 3 && entries[i].count == 1)
            put16(out, at + 8, std::uint16_t(entries[i].value));
        else
            put32(out, at + 8, entries[i].value);
    }
    return out;
}

}  // namespace tiny_tiff
