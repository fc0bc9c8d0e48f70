// Loading a texture record's pictures: from an ACE file through the texture reader
// library's two exports (the size of the packed bitmap, then the bitmap into a buffer of
// that size), or from a pasted bitmap. Kept apart from the records themselves so that the
// tile model does not depend on the library.
#include <cstring>
#include <memory>
#include <new>

#include "editor/model/textures/texture_record.h"
#include "platform/files.h"
#include "platform/packed_dib.h"
#include "texture_reader/pellux.h"

namespace tilvane {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

CTextureRecord* LoadAceTexture(const std::filesystem::path& folder, CTextureRecord& record,
                               int season) {
    if (season < 0 || season > 1) return &record;
    record.cachedWidth[season] = record.cachedHeight[season] = 0;
    record.scaledBitmap[season] = plat::PixelBuffer();
    if (!IsSafeTextureName(record.name)) {
        record.status[season] = kTextureMissing;
        return &record;
    }

    const std::string path = plat::ResolvePath(folder, record.name).string();
    const int size = _AceInitLoad(path.c_str());
    // Missing, unreadable, or refused by the library (a size it does not accept, a header
    // that declares far more picture than the file holds): not tried again.
    if (size <= 0) {
        record.status[season] = kTextureMissing;
        return &record;
    }
    // Memory for the picture: when it cannot be had, the texture stays not loaded, the
    // patch shows a white cross and the next draw tries again.
    const std::size_t bytes = std::size_t(size);
    const auto fail = [&]() -> CTextureRecord* {
        record.status[season] = kTextureNotLoaded;
        return nullptr;
    };
    // A packed bitmap this large holds more pixels than a picture buffer may: known from
    // the size alone (rows of at least 3 bytes a pixel, at most 3 padding bytes a row).
    const std::int64_t leastPixels = (std::int64_t(bytes) - 54) / 3 - 32768;
    if (leastPixels * plat::PixelBuffer::kBytesPerPixel > plat::PixelBuffer::kMaxBytes)
        return fail();
    std::unique_ptr<std::uint8_t[]> dib(new (std::nothrow) std::uint8_t[bytes]);
    if (!dib) return fail();
    // The library answers 0 also when what it wrote is its white stand-in for a file it
    // could not read (a compressed stream that does not expand): that is not the texture,
    // and drawing it, or saving a paste into it, would replace the route's real picture.
    if (_AceLoadBitmap(path.c_str(), dib.get()) != 1) {
        record.status[season] = kTextureMissing;
        return &record;
    }
    const std::int64_t width = Le32(dib.get() + 18), height = Le32(dib.get() + 22);
    if (width * height * plat::PixelBuffer::kBytesPerPixel > plat::PixelBuffer::kMaxBytes)
        return fail();
    plat::PixelBuffer pixels;
    if (!plat::PixelsFromPackedDib(dib.get(), bytes, pixels)) return fail();
    record.bitmap[season] = std::move(pixels);
    record.status[season] = kTextureLoaded;
    return &record;
}

CTextureRecord* SetTextureBitmap(int x0, int y0, int x1, int y1, const plat::PixelBuffer& source,
                                 CTextureRecord& record, int season) {
    if (season < 0 || season > 1) return nullptr;
    if (x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0 || x1 > source.Width() || y1 > source.Height())
        return nullptr;
    plat::PixelBuffer copy(x1 - x0, y1 - y0);
    if (copy.Empty()) return nullptr;
    for (int y = y0; y < y1; ++y)
        std::memcpy(copy.Row(y - y0), source.Row(y) + std::size_t(x0) * 4,
                    std::size_t(x1 - x0) * 4);
    record.bitmap[season] = std::move(copy);
    record.scaledBitmap[season] = plat::PixelBuffer();
    record.cachedWidth[season] = record.cachedHeight[season] = 0;
    record.status[season] = kTextureLoadedChanged;
    return &record;
}

}  // namespace tilvane
