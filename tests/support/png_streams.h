// PNG files put together chunk by chunk for the tests of PNG reading, with what no
// ordinary writer makes: a compressed stream that goes on after the picture's rows (a
// few hundred kilobytes that expand to hundreds of megabytes of zeros), rows split over
// many chunks, interlaced rows, a text chunk that expands without end. Independent
// decoders (Pillow) read the honest ones as the reference.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_support {

using PngBytes = std::vector<std::uint8_t>;

// An 8-bit RGB picture, rows top-down, 3 bytes a pixel.
struct RgbPicture {
    int width = 0, height = 0;
    PngBytes rgb;
};

// Colours that differ from pixel to pixel and do not compress away.
inline RgbPicture NoisyPicture(int width, int height, std::uint32_t seed = 7) {
    RgbPicture p{width, height, {}};
    p.rgb.resize(std::size_t(width) * std::size_t(height) * 3);
    std::uint32_t s = seed;
    for (std::size_t i = 0; i < p.rgb.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        p.rgb[i] = std::uint8_t((s >> 24) ^ (i / 3 % std::size_t(width)));
    }
    return p;
}

inline void PutBe32(PngBytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
}

inline PngBytes PngChunk(const char* type, const PngBytes& data) {
    PngBytes c;
    PutBe32(c, std::uint32_t(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // (zlib answers its initial value for no buffer at all, not the running one)
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    PutBe32(c, std::uint32_t(crc));
    return c;
}

inline PngBytes IhdrData(int width, int height, int depth = 8, int colourType = 2,
                         bool interlaced = false) {
    PngBytes d;
    PutBe32(d, std::uint32_t(width));
    PutBe32(d, std::uint32_t(height));
    d.insert(d.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0,
                       std::uint8_t(interlaced ? 1 : 0)});
    return d;
}

// The rows as the compressed stream holds them, each behind filter byte 0; an
// interlaced picture's seven passes one after the other.
inline PngBytes FilteredRows(const RgbPicture& p, bool interlaced = false) {
    static const int startRow[7] = {0, 0, 4, 0, 2, 0, 1}, rowStep[7] = {8, 8, 8, 4, 4, 2, 2};
    static const int startCol[7] = {0, 4, 0, 2, 0, 1, 0}, colStep[7] = {8, 8, 4, 4, 2, 2, 1};
    PngBytes out;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int r0 = interlaced ? startRow[pass] : 0, dr = interlaced ? rowStep[pass] : 1;
        const int c0 = interlaced ? startCol[pass] : 0, dc = interlaced ? colStep[pass] : 1;
        if (c0 >= p.width) continue;  // an empty pass has no rows at all
        for (int y = r0; y < p.height; y += dr) {
            out.push_back(0);
            for (int x = c0; x < p.width; x += dc) {
                const std::uint8_t* px = &p.rgb[(std::size_t(y) * p.width + x) * 3];
                out.insert(out.end(), px, px + 3);
            }
        }
    }
    return out;
}

inline PngBytes Zlib(const PngBytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    PngBytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// A zlib stream of `raw` followed, in the same stream, by `zeroMiB` MiB of zeros: the
// deflated block of one MiB of zeros repeats (it refers only to the zeros before it), so
// 600 MiB take about 600 KB and no time to make.
inline PngBytes ZlibWithZerosAfter(const PngBytes& raw, int zeroMiB) {
    const std::size_t mib = std::size_t(1) << 20;
    const PngBytes zeros(mib, 0);
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    auto run = [&](const PngBytes* in, int flush) {
        PngBytes out(deflateBound(&s, in ? uLong(in->size()) : 0) + 64);
        s.next_in = in ? const_cast<Bytef*>(in->data()) : nullptr;
        s.avail_in = in ? uInt(in->size()) : 0;
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        deflate(&s, flush);
        out.resize(out.size() - s.avail_out);
        return out;
    };
    const PngBytes rows = run(&raw, Z_SYNC_FLUSH);
    const PngBytes first = run(&zeros, Z_SYNC_FLUSH);     // starts with a literal zero
    const PngBytes repeated = run(&zeros, Z_SYNC_FLUSH);  // only matches among zeros
    const PngBytes end = run(nullptr, Z_FINISH);
    deflateEnd(&s);
    PngBytes out = {0x78, 0xDA};
    out.insert(out.end(), rows.begin(), rows.end());
    if (zeroMiB > 0) out.insert(out.end(), first.begin(), first.end());
    for (int i = 1; i < zeroMiB; ++i) out.insert(out.end(), repeated.begin(), repeated.end());
    out.insert(out.end(), end.begin(), end.end());
    uLong adler = adler32(1, raw.data(), uInt(raw.size()));
    const uLong zerosAdler = adler32(1, zeros.data(), uInt(zeros.size()));
    for (int i = 0; i < zeroMiB; ++i) adler = adler32_combine(adler, zerosAdler, z_off_t(mib));
    PutBe32(out, std::uint32_t(adler));
    return out;
}

// Signature, IHDR, the chunks given (PLTE, tRNS, text ...), the stream in IDAT chunks
// of at most `idatBytes` each (0: one chunk), IEND unless left out.
inline PngBytes PngFile(const PngBytes& ihdr, const PngBytes& stream,
                        const std::vector<PngBytes>& before = {}, std::size_t idatBytes = 0,
                        bool iend = true) {
    PngBytes f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const PngBytes head = PngChunk("IHDR", ihdr);
    f.insert(f.end(), head.begin(), head.end());
    for (const PngBytes& c : before) f.insert(f.end(), c.begin(), c.end());
    const std::size_t step = idatBytes == 0 ? stream.size() : idatBytes;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        const PngBytes part(stream.begin() + std::ptrdiff_t(at),
                            stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + step)));
        const PngBytes idat = PngChunk("IDAT", part);
        f.insert(f.end(), idat.begin(), idat.end());
    }
    if (iend) {
        const PngBytes e = PngChunk("IEND", {});
        f.insert(f.end(), e.begin(), e.end());
    }
    return f;
}

// An RGB picture as an ordinary PNG.
inline PngBytes RgbPng(const RgbPicture& p, bool interlaced = false) {
    return PngFile(IhdrData(p.width, p.height, 8, 2, interlaced),
                   Zlib(FilteredRows(p, interlaced)));
}

}  // namespace test_support
