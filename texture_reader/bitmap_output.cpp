/*
 * Converts an AceImage to and from Windows bitmaps. There are three forms: a 24-bit colour BMP, an
 * 8-bit grey BMP whose palette index is the alpha value, and a packed DIB written into a caller's
 * buffer. Every form stores rows bottom-up, each padded to a multiple of four bytes, and colour as
 * BGR. ReadBmpPair accepts only bitmaps with the exact header this module writes. It reverses the
 * row order and channel order back into the image's top-first RGB.
 */
#include "texture_reader/bitmap_output.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/packed_dib.h"
#include "texture_reader/ace_limits.h"

namespace pellux {
namespace {

void PutLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

// File and information header. The file size field stays 0, as the library has always
// written it; readers take the size from the information header.
void PutHeader(std::uint8_t* p, int width, int height, int bits, std::uint32_t pixelOffset) {
    // Zeroing leaves compression, image size, resolution and colour count at 0.
    std::memset(p, 0, kBmpHeaderBytes);
    p[0] = 'B';
    p[1] = 'M';
    // This is 54 for colour. For grey it is the header plus the 256 four-byte palette entries that
    // PutAlphaBmp writes after it.
    PutLe32(p + 10, pixelOffset);
    PutLe32(p + 14, 40);
    PutLe32(p + 18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up.
    PutLe32(p + 22, static_cast<std::uint32_t>(height));
    PutLe16(p + 26, 1);
    PutLe16(p + 28, static_cast<std::uint32_t>(bits));
}

// Row y of the file (bottom row first) as BGR with zero padding.
void PutBgrRow(const AceImage& image, int fileRow, std::uint8_t* out) {
    const std::size_t w = static_cast<std::size_t>(image.width);
    // File row 0 is the picture's bottom row: for height 4, file row 0 takes image row 3.
    const std::uint8_t* src = &image.rgb[(image.height - 1 - fileRow) * w * 3];
    for (std::size_t x = 0; x < w; ++x) {
        out[3 * x] = src[3 * x + 2];
        out[3 * x + 1] = src[3 * x + 1];
        out[3 * x + 2] = src[3 * x];
    }
    // Width 5 has 15 colour bytes and a stride of 16, so one zero byte is added.
    std::memset(out + 3 * w, 0, BmpStride(image.width, 3) - 3 * w);
}

// Reads exactly the header and pixel rows that the header promises, once the file is
// known to hold them: a header alone never makes room for the picture it claims.
bool ReadBmp(const std::string& path, int bits, std::uint32_t pixelOffset,
             std::vector<std::uint8_t>& bytes, int& width, int& height) {
    const auto in = plat::RandomAccessFile::Open(path, plat::RandomAccessFile::Mode::Read);
    if (!in) return false;
    std::uint8_t head[kBmpHeaderBytes];
    if (!in->ReadAt(0, head)) return false;
    const auto w = static_cast<std::int32_t>(*plat::ReadU32At(head, 18));
    const auto h = static_cast<std::int32_t>(*plat::ReadU32At(head, 22));
    const unsigned depth = *plat::ReadU16At(head, 28);
    // Only the layout this module writes passes: the expected pixel offset, a 40-byte information
    // header, compression 0, the expected depth and allowed sides.
    if (head[0] != 'B' || head[1] != 'M' || *plat::ReadU32At(head, 10) != pixelOffset ||
        *plat::ReadU32At(head, 14) != 40 || *plat::ReadU32At(head, 30) != 0 ||
        depth != static_cast<unsigned>(bits) || !PictureSizeAllowed(w, h)) {
        return false;
    }
    // For a 5 × 2 colour file this is 54 + 16 × 2 = 86 bytes.
    const std::uint64_t needed =
        pixelOffset + BmpStride(w, bits / 8) * static_cast<std::uint64_t>(h);
    // The size is checked before the resize, so a short file never causes the allocation its
    // header claims.
    if (in->Size() < needed) return false;
    width = w;
    height = h;
    bytes.resize(static_cast<std::size_t>(needed));
    return in->ReadAt(0, bytes);
}

}  // namespace

std::size_t BmpStride(int width, int bytesPerPixel) {
    // This rounds up to whole four-byte units: width 5 at 3 bytes a pixel is 15, giving 16.
    return (static_cast<std::size_t>(width) * bytesPerPixel + 3) / 4 * 4;
}

std::size_t PackedDibSize(int width, int height) {
    return plat::PackedDibSize(width, height);
}

void PutPackedDibHeader(std::uint8_t* buffer, int width, int height) {
    // Only the header is written; the caller fills the rows after it.
    PutHeader(buffer, width, height, 24, kBmpHeaderBytes);
}

void FillPackedDib(const AceImage& image, std::uint8_t* buffer) {
    // The buffer must hold the header plus stride × height bytes.
    PutHeader(buffer, image.width, image.height, 24, kBmpHeaderBytes);
    const std::size_t stride = BmpStride(image.width, 3);
    for (int y = 0; y < image.height; ++y)
        PutBgrRow(image, y, buffer + kBmpHeaderBytes + stride * y);
}

namespace {

bool PutColourBmp(const AceImage& image, plat::OutputFile& file) {
    // The buffer is at least header-sized because it carries the header first and then each row;
    // width 4 has a stride of 12, well under 54.
    std::vector<std::uint8_t> row(std::max(BmpStride(image.width, 3), kBmpHeaderBytes));
    PutHeader(row.data(), image.width, image.height, 24, kBmpHeaderBytes);
    bool ok = file.Write(row.data(), kBmpHeaderBytes);
    // The loop stops at the first failed write, and that failure becomes the result.
    for (int y = 0; ok && y < image.height; ++y) {
        PutBgrRow(image, y, row.data());
        ok = file.Write(row.data(), BmpStride(image.width, 3));
    }
    return ok;
}

bool PutAlphaBmp(const AceImage& image, plat::OutputFile& file) {
    std::vector<std::uint8_t> head(kGreyBmpPixelOffset);
    PutHeader(head.data(), image.width, image.height, 8, kGreyBmpPixelOffset);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* entry = &head[kBmpHeaderBytes + 4 * i];
        // A grey ramp: index i shows as (i, i, i), so each pixel byte reads directly as its alpha.
        entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
        entry[3] = 0;
    }
    bool ok = file.Write(head.data(), head.size());
    const std::size_t w = static_cast<std::size_t>(image.width);
    std::vector<std::uint8_t> row(BmpStride(image.width, 1), 0);
    // The bottom row goes first. The row buffer starts zeroed and memcpy covers only w bytes, so
    // the padding stays zero.
    for (int y = image.height - 1; ok && y >= 0; --y) {
        std::memcpy(row.data(), &image.alpha[w * y], w);
        ok = file.Write(row.data(), row.size());
    }
    return ok;
}

}  // namespace

bool WriteColourBmp(const AceImage& image, const std::string& path) {
    plat::OutputFile file;
    // Short-circuiting means Commit runs only after every write has succeeded.
    return file.Open(path, "pellux") && PutColourBmp(image, file) && file.Commit();
}

bool WriteBmpPair(const AceImage& image, const std::string& colourPath,
                  const std::string& alphaPath) {
    plat::OutputFile colour, alpha;
    // Both files are opened before either is written, and any failed step skips the joint commit.
    return colour.Open(colourPath, "pellux") && alpha.Open(alphaPath, "pellux") &&
           PutColourBmp(image, colour) && PutAlphaBmp(image, alpha) &&
           plat::OutputFile::CommitBoth(colour, alpha);
}

bool ReadBmpPair(const std::string& colourPath, const std::string& alphaPath, AceImage& out) {
    std::vector<std::uint8_t> colour, grey;
    int w = 0, h = 0, gw = 0, gh = 0;
    // The grey file must match the colour file's sides. On any failure, out is left untouched.
    if (!ReadBmp(colourPath, 24, kBmpHeaderBytes, colour, w, h) ||
        !ReadBmp(alphaPath, 8, kGreyBmpPixelOffset, grey, gw, gh) || gw != w || gh != h) {
        return false;
    }
    // Reset so kind and description return to their defaults; neither is known from bitmaps.
    out = AceImage{};
    out.width = w;
    out.height = h;
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    out.rgb.resize(pixels * 3);
    out.alpha.resize(pixels);
    const std::size_t colourStride = BmpStride(w, 3), greyStride = BmpStride(w, 1);
    for (int y = 0; y < h; ++y) {
        // File rows run bottom-up; the picture is kept top row first.
        const std::uint8_t* bgr = &colour[kBmpHeaderBytes + colourStride * (h - 1 - y)];
        std::uint8_t* rgb = &out.rgb[static_cast<std::size_t>(w) * 3 * y];
        for (int x = 0; x < w; ++x) {
            rgb[3 * x] = bgr[3 * x + 2];
            rgb[3 * x + 1] = bgr[3 * x + 1];
            rgb[3 * x + 2] = bgr[3 * x];
        }
        std::memcpy(&out.alpha[static_cast<std::size_t>(w) * y],
                    &grey[kGreyBmpPixelOffset + greyStride * (h - 1 - y)],
                    static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace pellux
