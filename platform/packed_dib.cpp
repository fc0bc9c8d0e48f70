/*
 * Converts between the pixel buffer's 4-byte blue, green, red pixels and 24-bit bitmaps.
 * PackedDibFromPixels lays out the headers and rows, bottom row first. BmpFileFromPixels fills in
 * the file-size and image-size fields that PackedDibFromPixels leaves zero. ClipboardDibFromPixels
 * cuts the 14-byte file header off that result. PixelsFromPackedDib checks a bitmap's headers and
 * extent against its length before copying its rows back.
 */
#include "platform/packed_dib.h"

#include <cstring>
#include <limits>
#include <utility>

#include "platform/byte_reader.h"

namespace plat {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

void PutU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
// Little-endian: 54 is written as the bytes 36 00 00 00, low half at p.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

}  // namespace

std::size_t PackedDibSize(int width, int height) {
    if (width < 0 || height < 0) return 0;
    // A width of 3 has 9 pixel bytes padded to 12, so a 3 x 2 picture takes 54 + 24 = 78 bytes;
    // the sum is taken in 64 bits so that the 32-bit check sees the true size.
    const std::uint64_t size =
        kPackedDibHeaderSize + std::uint64_t(PackedDibRowBytes(width)) * std::uint64_t(height);
    if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    return std::size_t(size);
}

std::vector<std::uint8_t> PackedDibFromPixels(const PixelBuffer& pixels) {
    const int w = pixels.Width(), h = pixels.Height();
    const std::size_t size = PackedDibSize(w, h);
    if (pixels.Empty() || size == 0) return {};
    // Zero-filled, so the row padding and every header field not set below read 0.
    std::vector<std::uint8_t> dib(size, 0);
    std::uint8_t* p = dib.data();
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 10, std::uint32_t(kPackedDibHeaderSize));
    PutU32(p + 14, kInfoHeaderSize);
    PutU32(p + 18, std::uint32_t(w));
    PutU32(p + 22, std::uint32_t(h));
    PutU16(p + 26, 1);   // planes
    PutU16(p + 28, 24);  // bits per pixel
    const std::size_t stride = PackedDibRowBytes(w);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = pixels.Row(y);
        // Buffer row y goes to stored row h - 1 - y: with h = 2, row 0 lands at 54 + stride, the
        // last stored row.
        std::uint8_t* out = p + kPackedDibHeaderSize + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x, in += 4, out += 3) {
            out[0] = in[0];  // blue
            out[1] = in[1];  // green
            out[2] = in[2];  // red
        }
    }
    return dib;
}

std::vector<std::uint8_t> ClipboardDibFromPixels(const PixelBuffer& pixels) {
    std::vector<std::uint8_t> file = BmpFileFromPixels(pixels);
    if (file.empty()) return file;
    // Built from the BMP file so that the image-size field is filled in; the copy starts at the
    // information header.
    return std::vector<std::uint8_t>(file.begin() + kFileHeaderSize, file.end());
}

std::vector<std::uint8_t> BmpFileFromPixels(const PixelBuffer& pixels) {
    std::vector<std::uint8_t> file = PackedDibFromPixels(pixels);
    if (file.empty()) return file;
    PutU32(file.data() + 2, std::uint32_t(file.size()));
    // The image-size field, 34 bytes in: for a 3 x 2 picture it is 12 * 2 = 24.
    PutU32(file.data() + kFileHeaderSize + 20,
           std::uint32_t(PackedDibRowBytes(pixels.Width()) * std::size_t(pixels.Height())));
    return file;
}

bool PixelsFromPackedDib(const std::uint8_t* data, std::size_t size, PixelBuffer& out) {
    // At least 54 bytes, so the header reads below, all at fixed offsets ending by byte 34, find
    // their bytes.
    if (!data || size < kFileHeaderSize + kInfoHeaderSize) return false;
    if (data[0] != 'B' || data[1] != 'M') return false;
    const std::span<const std::uint8_t> head(data, kFileHeaderSize + kInfoHeaderSize);
    const std::uint32_t offset = *ReadU32At(head, 10);
    const std::uint32_t infoSize = *ReadU32At(head, 14);
    if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return false;
    const std::int32_t width = *ReadIntegerAt<std::int32_t>(head, 18);
    const std::int32_t rawHeight = *ReadIntegerAt<std::int32_t>(head, 22);
    const std::uint32_t bits = *ReadU16At(head, 28);
    const std::uint32_t compression = *ReadU32At(head, 30);
    if (bits != 24 || compression != 0) return false;
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min())
        return false;
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t(rawHeight) : rawHeight;
    if (width > PixelBuffer::kMaxSide || height > PixelBuffer::kMaxSide) return false;
    // The pixels start at the stated offset, which must lie past both headers, and all
    // rows must lie inside the bytes given.
    if (offset < kFileHeaderSize + infoSize || offset > size) return false;
    const std::uint64_t stride = PackedDibRowBytes(width);
    // The product is taken in 64 bits and compared with the bytes from the offset to the end.
    if (stride * std::uint64_t(height) > size - offset) return false;
    PixelBuffer pixels(width, int(height));
    if (pixels.Empty()) return false;
    for (int y = 0; y < int(height); ++y) {
        // Bottom-up files store the buffer's first row last; top-down ones store it first.
        const int fileRow = topDown ? y : int(height) - 1 - y;
        const std::uint8_t* in = data + offset + std::size_t(fileRow) * stride;
        std::uint8_t* o = pixels.Row(y);
        for (int x = 0; x < width; ++x, in += 3, o += 4) {
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
            o[3] = 0;
        }
    }
    out = std::move(pixels);
    return true;
}

}  // namespace plat
