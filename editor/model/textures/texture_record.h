// The route's textures: one record per ACE file name that a tile's shader slot, the
// palette or the user brought in, holding per season (0 summer, 1 snow) the picture, a
// cache of it stretched to the last drawn patch size, and a status.
//
// Tiles share records through their slots and count their uses: loading a tile's
// samples adds one use per slot, unloading takes it back, and a record left with no use
// drops its pictures unless a season holds unsaved changes. While a texture is in the
// palette its count is lowered by kPaletteOffset, so it never reaches 0 and keeps its
// pictures.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pixel_buffer.h"

namespace tilvane {

// Per-season state; bit 0 loaded, bit 1 changed (to be written at the next save).
enum TextureStatus : int {
    kTextureNotLoaded = 0,
    kTextureLoaded = 1,
    kTextureChanged = 2,
    kTextureLoadedChanged = 3,  // pasted into, or given a new name
    kTextureMissing = 4,        // file missing or unreadable; not tried again
};

inline constexpr int kSeasonSummer = 0;
inline constexpr int kSeasonSnow = 1;
inline constexpr int kPaletteOffset = 100000;

class CTextureRecord {
public:
    explicit CTextureRecord(std::string textureName) : name(std::move(textureName)) {}

    std::string name;  // ACE file name without folder, compared exactly
    plat::PixelBuffer bitmap[2];
    plat::PixelBuffer scaledBitmap[2];
    TextureStatus status[2] = {kTextureNotLoaded, kTextureNotLoaded};
    int cachedWidth[2] = {0, 0};
    int cachedHeight[2] = {0, 0};
    int useCount = 0;
    int paletteSelected = 0;

    // Drops the pictures of every season without unsaved changes (status 4 stays 4).
    void ReleaseBitmaps();

    bool InPalette() const { return useCount < 0; }
    void PutInPalette() {
        if (useCount >= 0) useCount -= kPaletteOffset;
    }
    void TakeOutOfPalette() {
        if (useCount < 0) useCount += kPaletteOffset;
    }
};

// True when a texture name from a route file may become a file name in the route's
// texture folders: not empty, no separator, not "." or "..", no drive or stream colon,
// no quote and no control character. Other names are kept in the model (and in the
// ".t" file) but never opened or written.
bool IsSafeTextureName(std::string_view name);

// The route's records. New records go to the head, so a walk from the head sees the
// newest first; records live (at a fixed address) until FreeAll.
class CTextureList {
public:
    // The first record from the head whose name equals `name` exactly, or null.
    CTextureRecord* FindTexture(std::string_view name) const;
    // A new record for `name` at the head.
    CTextureRecord* AddTexture(const std::string& name);
    // FindTexture, else AddTexture.
    CTextureRecord* FindOrAddTexture(const std::string& name);
    // Gives a record of the list a new name, keeping the lookups by name right.
    void RenameTexture(CTextureRecord& record, const std::string& newName);

    // Head first.
    const std::vector<std::unique_ptr<CTextureRecord>>& Records() const { return records_; }
    std::size_t Count() const { return records_.size(); }
    void FreeAll();

private:
    std::vector<std::unique_ptr<CTextureRecord>> records_;     // head first
    std::unordered_map<std::string, CTextureRecord*> byName_;  // the head-most of each name
};

// Loads `folder`/name (name found without regard to case, as on Windows) into the
// record's picture for `season` through the texture reader library: status 1 when the
// texture decoded; 4 when it is missing, unreadable, refused by the library (as a header
// declaring far more picture than the file holds is), a compressed file that does not
// expand, or an unsafe name. Answers the record, or null with status 0 when memory for
// the picture cannot be had: the patch then shows a white cross and the next draw tries
// again.
CTextureRecord* LoadAceTexture(const std::filesystem::path& folder, CTextureRecord& record,
                               int season);

// Copies the rectangle (x0, y0)-(x1, y1) of `source` into the record's picture for the
// season and marks it loaded and changed (3). Null, with the record untouched, when the
// rectangle is empty or leaves the source.
CTextureRecord* SetTextureBitmap(int x0, int y0, int x1, int y1, const plat::PixelBuffer& source,
                                 CTextureRecord& record, int season);

}  // namespace tilvane
