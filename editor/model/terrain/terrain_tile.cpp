/*
 * Implements the tile's file-string type, the world and patch rectangles of a tile, and upkeep of
 * its shader list together with the texture use counts.
 */
#include "editor/model/terrain/terrain_tile.h"

#include <algorithm>

#include "editor/model/textures/texture_record.h"
#include "platform/text.h"

namespace tilvane {

// UTF-8 is always stored. A separate copy of the units is kept only when the text has surrogate
// units and converting it to UTF-8 and back would change it; well-formed pairs survive that round
// trip and need no copy.
TerrainString::TerrainString(std::u16string_view text) : utf8(plat::Utf16ToUtf8(text)) {
    const bool surrogates = std::any_of(text.begin(), text.end(),
                                        [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; });
    if (surrogates && plat::Utf8ToUtf16(utf8) != text)
        exactUnits_ = std::make_shared<const std::u16string>(text);
}

TerrainString TerrainString::FromUtf8(const std::string& text) {
    return TerrainString(plat::Utf8ToUtf16(text));
}

std::u16string TerrainString::Units() const {
    return exactUnits_ ? *exactUnits_ : plat::Utf8ToUtf16(utf8);
}

bool TerrainString::operator==(const TerrainString& other) const {
    // When neither string keeps exact units, comparing the UTF-8 forms is enough. Otherwise the
    // units are compared, since different unpaired surrogates can share one UTF-8 form.
    if (!exactUnits_ && !other.exactUnits_) return utf8 == other.utf8;
    return Units() == other.Units();
}

DRect CTerrainTile::GetWorldRect() const {
    DRect r;
    // A tile unit is 2048 in world units. For x = -3 and size 2, the span is -6144 to -2048.
    DRect::Set(r, x * 2048.0, z * 2048.0, (x + size) * 2048.0, (z + size) * 2048.0);
    return r;
}

DRect CTerrainTile::GetPatchRect(int index) const {
    // Treats a zero or negative patch count as 1, so the division below cannot be by zero.
    const int n = patchesPerSide > 0 ? patchesPerSide : 1;
    const double side = size * 2048.0 / n;
    const double x0 = x * 2048.0 + (index % n) * side;
    // Rows run north to south while z grows northward, so the row number is flipped. With n = 16,
    // index 0 lies in row 0 and gets z0 = z * 2048 + 15 * side, the northernmost strip.
    const double z0 = z * 2048.0 + (n - index / n - 1) * side;
    DRect r;
    DRect::Set(r, x0, z0, x0 + side, z0 + side);
    return r;
}

namespace {

// A loaded tile counts one use of every slot's record; a slot that goes away gives its
// use back, so the counts stay those of the slots that exist.
void GiveBackUses(const TerrainShader& shader) {
    for (const TextureSlot& slot : shader.slots) {
        if (slot.record == nullptr) continue;
        // When the last use of a record goes, its bitmaps are released.
        if (--slot.record->useCount == 0) slot.record->ReleaseBitmaps();
    }
}

}  // namespace

void CTerrainTile::DropUnusedShaders() {
    const bool standard = IsStandard();
    int half = PatchShaderCount();
    int i = 0;
    // half shrinks by one with each removal. i is not advanced after a removal because the next
    // shader has moved into place i.
    while (i < half) {
        // A patch pointing at the partner itself (files from elsewhere may) keeps the
        // pair alive too.
        const int partner = standard ? i + half : -1;
        bool used = false;
        for (const TerrainPatch& p : patches)
            if (p.shaderIndex == i || p.shaderIndex == partner) {
                used = true;
                break;
            }
        if (used) {
            ++i;
            continue;
        }
        // The partner first: it lies behind i, so removing it leaves i in place.
        if (partner >= 0 && partner < ShaderCount()) {
            // Uses are given back only for loaded tiles, which are the ones that counted them.
            if (loaded) GiveBackUses(shaders[std::size_t(partner)]);
            shaders.erase(shaders.begin() + partner);
            for (TerrainPatch& p : patches)
                if (p.shaderIndex > partner) --p.shaderIndex;
        }
        if (loaded) GiveBackUses(shaders[std::size_t(i)]);
        shaders.erase(shaders.begin() + i);
        for (TerrainPatch& p : patches)
            if (p.shaderIndex > i) --p.shaderIndex;
        --half;
    }
}

int CTerrainTile::CountTextureUses(const std::string& name) const {
    const int half = PatchShaderCount();
    int count = 0;
    for (const TerrainPatch& p : patches) {
        // Only first-half shaders count, and only a match on their first slot.
        if (p.shaderIndex < 0 || p.shaderIndex >= half) continue;
        const TerrainShader& s = shaders[std::size_t(p.shaderIndex)];
        if (!s.slots.empty() && s.slots[0].fileName.utf8 == name) ++count;
    }
    return count;
}

CTextureRecord* CTerrainTile::PatchTexture(int patchIndex) const {
    if (patchIndex < 0 || std::size_t(patchIndex) >= patches.size()) return nullptr;
    const int s = patches[std::size_t(patchIndex)].shaderIndex;
    // Checks against all shaders, not only the first half.
    if (s < 0 || s >= ShaderCount()) return nullptr;
    const TerrainShader& shader = shaders[std::size_t(s)];
    return shader.slots.empty() ? nullptr : shader.slots[0].record;
}

}  // namespace tilvane
