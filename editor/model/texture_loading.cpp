// Loading a texture record's pictures: from an ACE file through the texture reader's
// decoder, or from a pasted bitmap. Kept apart from the records themselves so that the
// tile model does not depend on the decoder.
#include "editor/model/texture_record.h"

#include <cstring>
#include <new>

#include "platform/files.h"
#include "texture_reader/ace_image.h"

namespace tilvane {
namespace {

// The decoder's rows (R, G, B, top first) into the programs' pixel layout.
bool CopyIntoPixels(const pellux::AceImage& image, plat::PixelBuffer& out) {
    const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
    if (image.rgb.size() < pixels * 3) return false;
    if (!out.Reset(image.width, image.height)) return false;
    std::uint32_t* dst = out.Pixels32();
    const std::uint8_t* src = image.rgb.data();
    for (std::size_t i = 0; i < pixels; ++i, src += 3)
        dst[i] = plat::PixelFromColour(plat::Rgb(src[0], src[1], src[2]));
    return true;
}

}  // namespace

CTextureRecord* LoadAceTexture(const std::filesystem::path& folder, CTextureRecord& record,
                               int season) {
    if (season < 0 || season > 1) return &record;
    record.status[season] = kTextureMissing;
    record.cachedWidth[season] = record.cachedHeight[season] = 0;
    record.scaledBitmap[season] = plat::PixelBuffer();
    if (!IsSafeTextureName(record.name)) return &record;

    pellux::AceImage image;
    bool decoded = false;
    try {
        decoded = pellux::AceDecodeToPixels(plat::ResolvePath(folder, record.name).string(), image);
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    // The white stand-in for a compressed file that does not expand is not the texture:
    // drawing it, or saving a paste into it, would replace the route's real picture.
    if (!decoded || image.kind == pellux::AceKind::kUnreadable) return &record;

    plat::PixelBuffer pixels;
    if (!CopyIntoPixels(image, pixels)) return &record;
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
