/*
 * Writes a decoded picture as an uncompressed true-colour TGA through an output file that is
 * committed only after every row is written. WriteTga builds an 18-byte header, then writes rows
 * bottom first, turning RGB into BGR and adding alpha at 32 bits. With square set,
 * SquareCanvasSide picks the canvas and the white row buffer covers the area outside the picture.
 */
#include "texture_reader/tga_output.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "texture_reader/ace_limits.h"

namespace pellux {

int SquareCanvasSide(int width, int height) {
    const int larger = width > height ? width : height;
    // Doubles from 64: a 100 × 300 picture gives 64, 128, 256, then 512.
    int side = 64;
    while (side < larger) side *= 2;
    return side;
}

bool WriteTga(const AceImage& image, int bits, bool square, const std::string& path) {
    const int w = image.width, h = image.height;
    // A picture wider or taller than the largest canvas is refused, not put on a canvas
    // of gigabytes.
    if (square && SquareCanvasSide(w, h) > kMaxSquareSide) return false;
    const int outW = square ? SquareCanvasSide(w, h) : w;
    const int outH = square ? outW : h;
    const std::size_t bytesPerPixel = bits == 32 ? 4 : 3;

    plat::OutputFile file;
    if (!file.Open(path, "pellux")) return false;
    std::uint8_t header[18] = {};
    header[2] = 2;  // uncompressed true colour
    // Width and height are stored low byte first.
    header[12] = static_cast<std::uint8_t>(outW);
    header[13] = static_cast<std::uint8_t>(outW >> 8);
    header[14] = static_cast<std::uint8_t>(outH);
    header[15] = static_cast<std::uint8_t>(outH >> 8);
    header[16] = static_cast<std::uint8_t>(bits);
    header[17] = 8;
    bool ok = file.Write(header, sizeof header);

    // Starting at 255 leaves every column right of the picture white, since the loop only
    // overwrites the first w pixels.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(outW) * bytesPerPixel, 255);
    for (int i = 0; ok && i < outH; ++i) {
        // File row i counts from the bottom; the canvas rows below the picture stay white.
        const int y = outH - 1 - i;
        if (y < h) {
            const std::uint8_t* rgb = &image.rgb[static_cast<std::size_t>(w) * 3 * y];
            const std::uint8_t* alpha = &image.alpha[static_cast<std::size_t>(w) * y];
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &row[x * bytesPerPixel];
                p[0] = rgb[3 * x + 2];
                p[1] = rgb[3 * x + 1];
                p[2] = rgb[3 * x];
                if (bytesPerPixel == 4) p[3] = alpha[x];
            }
        } else {
            std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(w * bytesPerPixel),
                      255);
        }
        ok = file.Write(row.data(), row.size());
    }
    // Commit runs only when the header and every row were written.
    return ok && file.Commit();
}

}  // namespace pellux
