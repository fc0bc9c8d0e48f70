// BMP files put together field by field for the tests of BMP reading: 24-bit and
// palette pictures, run-length pictures from their runs, and any header field set to
// what no writer would put there. Pillow reads the honest ones as the reference.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace test_support {

using BmpBytes = std::vector<std::uint8_t>;

struct BmpSpec {
    int width = 0, height = 0;  // a negative height: rows top-down
    int bits = 24;
    std::uint32_t compression = 0;  // 1: 8-bit runs, 2: 4-bit runs
    std::uint32_t headerSize = 40;
    BmpBytes palette;                     // blue, green, red, 0 for each colour
    BmpBytes data;                        // the pixel bits as the file holds them
    std::optional<std::uint32_t> offset;  // of the bits; else right after the palette
};

inline void PutLe(BmpBytes& b, std::size_t at, std::uint32_t v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

inline BmpBytes BmpFile(const BmpSpec& s) {
    const std::size_t header = s.headerSize < 40 ? 40 : s.headerSize;
    BmpBytes b(14 + header, 0);
    b[0] = 'B';
    b[1] = 'M';
    const std::uint32_t offset = s.offset.value_or(std::uint32_t(14 + header + s.palette.size()));
    PutLe(b, 10, offset);
    PutLe(b, 14, s.headerSize);
    PutLe(b, 18, std::uint32_t(s.width));
    PutLe(b, 22, std::uint32_t(s.height));
    PutLe(b, 26, 1, 2);
    PutLe(b, 28, std::uint32_t(s.bits), 2);
    PutLe(b, 30, s.compression);
    PutLe(b, 34, std::uint32_t(s.data.size()));
    PutLe(b, 38, 2835);
    PutLe(b, 42, 2835);
    PutLe(b, 46, std::uint32_t(s.palette.size() / 4));
    b.insert(b.end(), s.palette.begin(), s.palette.end());
    b.insert(b.end(), s.data.begin(), s.data.end());
    PutLe(b, 2, std::uint32_t(b.size()));
    return b;
}

// 24-bit rows bottom-up, padded to 4 bytes, from RGB bytes top row first.
inline BmpBytes Bgr24Rows(int width, int height, const std::vector<std::uint8_t>& rgb) {
    BmpBytes out;
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
        out.resize(out.size() + stride - std::size_t(width) * 3, 0);
    }
    return out;
}

// Sixteen colours, the first black (what a run-length picture's skipped pixels show).
inline BmpBytes SixteenColours() {
    BmpBytes p;
    for (int i = 0; i < 16; ++i)
        p.insert(p.end(),
                 {std::uint8_t(i * 16), std::uint8_t(255 - i * 15), std::uint8_t(i * 40 % 256), 0});
    p[0] = p[1] = p[2] = 0;
    return p;
}

// The runs of a 32 x 32 8-bit run-length picture that uses every kind of step inside
// the picture: each row a run, an absolute run, a move right and another run, ending on
// the row's right edge; after the last row but one a move up over the last row to the
// top edge, then the end of the picture. `row0Tail` replaces the bottom row's last run
// ({8, 2}), `ending` the move and the end mark ({0, 2, 0, 1, 0, 1}).
inline BmpBytes Rle8Runs(const BmpBytes& row0Tail = {8, 2},
                         const BmpBytes& ending = {0, 2, 0, 1, 0, 1}) {
    BmpBytes runs;
    for (int y = 0; y < 31; ++y) {
        runs.insert(runs.end(), {8, std::uint8_t(1 + y % 15)});
        runs.insert(runs.end(), {0, 8});
        for (int i = 0; i < 8; ++i) runs.push_back(std::uint8_t((y + i) % 16));
        runs.insert(runs.end(), {0, 2, 8, 0});
        if (y == 0)
            runs.insert(runs.end(), row0Tail.begin(), row0Tail.end());
        else
            runs.insert(runs.end(), {8, 2});
        runs.insert(runs.end(), {0, 0});
    }
    runs.insert(runs.end(), ending.begin(), ending.end());
    return runs;
}

// The picture those runs paint, as an uncompressed 8-bit file (the pixels a move skips
// are colour 0): a reference that any reader of plain BMPs reads. `row0Last8` are the
// bottom row's last eight pixels, as its last runs paint them.
inline BmpSpec Rle8AsPlain(const BmpBytes& row0Last8 = BmpBytes(8, 2)) {
    BmpSpec s;
    s.width = s.height = 32;
    s.bits = 8;
    s.palette = SixteenColours();
    s.data.assign(32 * 32, 0);
    for (int y = 0; y < 31; ++y) {
        std::uint8_t* row = &s.data[std::size_t(y) * 32];
        for (int x = 0; x < 8; ++x) row[x] = std::uint8_t(1 + y % 15);
        for (int i = 0; i < 8; ++i) row[8 + i] = std::uint8_t((y + i) % 16);
        for (int x = 24; x < 32; ++x) row[x] = y == 0 ? row0Last8[std::size_t(x - 24)] : 2;
    }
    return s;
}

inline BmpSpec Rle8Picture(const BmpBytes& runs) {
    BmpSpec s;
    s.width = s.height = 32;
    s.bits = 8;
    s.compression = 1;
    s.palette = SixteenColours();
    s.data = runs;
    return s;
}

}  // namespace test_support
