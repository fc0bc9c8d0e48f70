/*
 * Keeps the route's texture records and fills their per-season pictures. The list owns each record
 * through a unique_ptr, newest at the head, with a name map pointing at the head-most record of
 * each name. An ACE decode or a pasted rectangle replaces a season's bitmap, and releasing drops
 * what no paste marked changed. Each of these paths also clears the season's stretched cache and
 * cached size, so the next draw rebuilds it from the current bitmap.
 */
#include "editor/model/texture_record.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "texture_reader/ace_image.h"

namespace tilvane {

void CTextureRecord::ReleaseBitmaps() {
    for (int season = 0; season < 2; ++season) {
        // A season marked changed (status 2 or 3) keeps its picture until saved; status 1 drops to
        // 0, and status 4 stays 4 because it has no loaded bit.
        if (status[season] & kTextureChanged) continue;
        bitmap[season] = plat::PixelBuffer();
        scaledBitmap[season] = plat::PixelBuffer();
        cachedWidth[season] = cachedHeight[season] = 0;
        status[season] = TextureStatus(status[season] & ~kTextureLoaded);
    }
}

bool IsSafeTextureName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char ch : name) {
        // The cast keeps bytes above 0x7F, as in UTF-8 names, from reading as negative and being
        // refused as control characters.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '"') return false;
    }
    return true;
}

CTextureRecord* CTextureList::FindTexture(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

CTextureRecord* CTextureList::AddTexture(const std::string& name) {
    // Inserting at the front moves only the owning pointers, so earlier records keep their
    // addresses; overwriting the map entry makes a repeated name resolve to this newest record.
    records_.insert(records_.begin(), std::make_unique<CTextureRecord>(name));
    CTextureRecord* record = records_.front().get();
    byName_[name] = record;
    return record;
}

CTextureRecord* CTextureList::FindOrAddTexture(const std::string& name) {
    CTextureRecord* record = FindTexture(name);
    return record != nullptr ? record : AddTexture(name);
}

void CTextureList::FreeAll() {
    byName_.clear();
    records_.clear();
}

namespace {

// The decoder's rows (R, G, B, top first) into the programs' pixel layout.
bool CopyIntoPixels(const pellux::AceImage& image, plat::PixelBuffer& out) {
    const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
    // The decoder must supply three bytes for every pixel: a 256 × 256 picture needs 196608.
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
    // Marked missing before anything can fail, so each early return below leaves status 4; an
    // allocation failure while decoding counts as a failed decode and ends the same way.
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
    // x1 and y1 are exclusive: x0 = 16 and x1 = 48 copy 32 pixels, 128 bytes taken from byte 64 of
    // each source row.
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
    // Status 3 makes ReleaseBitmaps keep this picture until it is written.
    record.status[season] = kTextureLoadedChanged;
    return &record;
}

}  // namespace tilvane
