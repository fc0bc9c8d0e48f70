#include "platform/pictures/bmp_structure.h"

#include <limits>
#include <span>

#include "platform/byte_reader.h"

namespace plat {
namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

bool KnownHeaderSize(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Walks the runs of a run-length picture from `at` to the end of the file: every run
// must land inside the picture's width x height, every absolute run's bytes inside the
// file, and the walk must end with the end-of-picture mark or after the last row.
bool RunsStayInside(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t width,
                    std::uint64_t height, bool fourBits) {
    std::uint64_t x = 0, y = 0;  // y counts rows from the bottom
    while (at + 2 <= bytes.size()) {
        const std::uint64_t count = bytes[at], code = bytes[at + 1];
        at += 2;
        if (count > 0) {  // a run of one value (two, alternating, at 4 bits)
            if (y >= height || x + count > width) return false;
            x += count;
            continue;
        }
        if (code == 0) {  // end of the row
            if (y >= height) return false;
            x = 0;
            ++y;
        } else if (code == 1) {  // end of the picture
            return true;
        } else if (code == 2) {  // a move right and up
            if (at + 2 > bytes.size()) return false;
            x += bytes[at];
            y += bytes[at + 1];
            at += 2;
            if (x > width || y > height) return false;
        } else {  // `code` pixels as they are, padded to an even number of bytes
            const std::uint64_t data = fourBits ? (code + 1) / 2 : code;
            const std::uint64_t padded = data + (data & 1);
            if (y >= height || x + code > width || at + data > bytes.size()) return false;
            x += code;
            at += padded;
        }
    }
    return y >= height;
}

}  // namespace

std::optional<BmpPictureSize> CheckBmpFile(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::uint64_t offset = *ReadU32At(bytes, 10);
    const std::uint32_t headerSize = *ReadU32At(bytes, 14);
    if (!KnownHeaderSize(headerSize) || kFileHeaderSize + headerSize > size) return std::nullopt;
    const std::int32_t width = *ReadIntegerAt<std::int32_t>(bytes, 18);
    const std::int32_t rawHeight = *ReadIntegerAt<std::int32_t>(bytes, 22);
    const std::uint32_t bits = *ReadU16At(bytes, 28);
    const std::uint32_t compression = *ReadU32At(bytes, 30);
    const std::uint32_t coloursUsed = *ReadU32At(bytes, 46);
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    const bool topDown = rawHeight < 0;
    const std::uint64_t w = std::uint64_t(width);
    const std::uint64_t h = topDown ? std::uint64_t(-std::int64_t(rawHeight)) : rawHeight;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    const bool rle = compression == kRle8 || compression == kRle4;
    if ((compression == kRle8 && bits != 8) || (compression == kRle4 && bits != 4) ||
        (compression == kBitFields && bits != 16 && bits != 32) || compression > kBitFields ||
        (rle && topDown))
        return std::nullopt;

    // What lies between the headers and the bits: the three colour masks after a
    // 40-byte header, and the palette of a picture of 8 bits or fewer.
    std::uint64_t before = kFileHeaderSize + headerSize;
    if (compression == kBitFields && headerSize == 40) before += 12;
    if (bits <= 8) {
        const std::uint64_t most = std::uint64_t(1) << bits;
        const std::uint64_t colours = coloursUsed == 0 ? most : coloursUsed;
        if (colours > most) return std::nullopt;
        before += 4 * colours;
    }
    if (offset < before || offset >= size) return std::nullopt;

    if (rle) {
        if (!RunsStayInside(bytes, offset, w, h, compression == kRle4)) return std::nullopt;
    } else {
        const std::uint64_t rowBits = w * bits;
        const std::uint64_t stride = (rowBits + 31) / 32 * 4;
        if (offset + stride * (h - 1) + (rowBits + 7) / 8 > size) return std::nullopt;
    }
    return BmpPictureSize{std::int64_t(w), std::int64_t(h)};
}

}  // namespace plat
