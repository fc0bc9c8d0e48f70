#include "platform/pictures/png_picture.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>

namespace plat {
namespace {

// The seven passes of an interlaced picture: where each starts and how far it steps.
constexpr int kPassStartRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr int kPassStartColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

// The library is handed the bytes in pieces, so that it stops reading soon after the
// last row, well inside the stream's first chunk that holds it.
constexpr std::size_t kFeedBytes = 64 * 1024;

int PassCount(int size, int start, int step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

struct Decoding {
    PixelBuffer picture;
    bool interlaced = false;
    // Rows the header announces, over all passes (the library skips an empty pass), and
    // rows delivered so far.
    long rowsExpected = 0;
    long rowsSeen = 0;
    bool Done() const { return rowsExpected > 0 && rowsSeen >= rowsExpected; }
};

void QuietWarning(png_structp, png_const_charp) {}

void FailDecode(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnHeader(png_structp png, png_infop info) {
    auto* d = static_cast<Decoding*>(png_get_progressive_ptr(png));
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > png_uint_32(PixelBuffer::kMaxSide) ||
        height > png_uint_32(PixelBuffer::kMaxSide))
        png_error(png, "size");
    if (!d->picture.Reset(int(width), int(height))) png_error(png, "memory");
    d->interlaced = interlace != PNG_INTERLACE_NONE;
    d->rowsExpected = 0;
    for (int pass = 0; pass < (d->interlaced ? 7 : 1); ++pass) {
        const int step = d->interlaced ? kPassColumnStep[pass] : 1;
        const int start = d->interlaced ? kPassStartColumn[pass] : 0;
        if (PassCount(int(width), start, step) == 0) continue;
        d->rowsExpected += d->interlaced
                               ? PassCount(int(height), kPassStartRow[pass], kPassRowStep[pass])
                               : long(height);
    }
    // Every layout becomes 8-bit blue, green, red and a zero byte, the pixel buffer's own
    // order; the passes of an interlaced picture arrive as they are and are placed here.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
}

void OnRow(png_structp png, png_bytep row, png_uint_32 rowInPass, int pass) {
    auto* d = static_cast<Decoding*>(png_get_progressive_ptr(png));
    if (row == nullptr || d->Done()) return;
    ++d->rowsSeen;
    PixelBuffer& p = d->picture;
    if (!d->interlaced) {
        if (std::uint8_t* out = p.Row(int(rowInPass)))
            std::memcpy(out, row, std::size_t(p.Width()) * PixelBuffer::kBytesPerPixel);
        return;
    }
    if (pass < 0 || pass > 6) return;
    const long y = kPassStartRow[pass] + long(rowInPass) * kPassRowStep[pass];
    std::uint8_t* out = y < p.Height() ? p.Row(int(y)) : nullptr;
    if (!out) return;
    const int columns = PassCount(p.Width(), kPassStartColumn[pass], kPassColumnStep[pass]);
    for (int i = 0; i < columns; ++i) {
        const int x = kPassStartColumn[pass] + i * kPassColumnStep[pass];
        std::memcpy(out + std::size_t(x) * PixelBuffer::kBytesPerPixel,
                    row + std::size_t(i) * PixelBuffer::kBytesPerPixel,
                    PixelBuffer::kBytesPerPixel);
    }
}

// The decode itself, apart from any object with a destructor: the library leaves it by
// a long jump on every error.
bool Decode(png_structp png, png_infop info, const std::uint8_t* data, std::size_t size,
            Decoding& d) {
    if (setjmp(png_jmpbuf(png))) return false;
    std::size_t at = 0;
    while (at < size && !d.Done()) {
        const std::size_t n = std::min(kFeedBytes, size - at);
        png_process_data(png, info, const_cast<png_bytep>(data + at), n);
        at += n;
    }
    return d.Done();
}

}  // namespace

bool PixelsFromPng(const std::uint8_t* data, std::size_t size, PixelBuffer& out) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &FailDecode, &QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    Decoding d;
    bool ok = false;
    if (info) {
        png_set_user_limits(png, PixelBuffer::kMaxSide, PixelBuffer::kMaxSide);
        // Only the chunks that make the picture are read: text, colour profiles and the
        // like are passed over (transparency stays, to be dropped with the alpha).
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_progressive_read_fn(png, &d, &OnHeader, &OnRow, nullptr);
        ok = Decode(png, info, data, size, d);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return false;
    out = std::move(d.picture);
    return true;
}

}  // namespace plat
