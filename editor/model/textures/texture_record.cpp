/*
 * Keeps the route's texture records, newest at the head, with a name map that points at the
 * head-most record of each name. Adding a record and renaming one both keep that map true, and
 * seasons without unsaved changes can drop their pictures.
 */
#include "editor/model/textures/texture_record.h"

namespace tilvane {

void CTextureRecord::ReleaseBitmaps() {
    for (int season = 0; season < 2; ++season) {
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
    records_.insert(records_.begin(), std::make_unique<CTextureRecord>(name));
    CTextureRecord* record = records_.front().get();
    byName_[name] = record;
    return record;
}

void CTextureList::RenameTexture(CTextureRecord& record, const std::string& newName) {
    const std::string oldName = record.name;
    record.name = newName;
    // Each name maps to the head-most record that has it.
    byName_.erase(oldName);
    bool newMapped = false;
    // Other records may still hold the old name: the walk from the head hands it to the first of
    // them. The new name goes to the first record holding it, which may not be the renamed one; a
    // later record renamed to a name a head-ward record already has leaves the map on that
    // head-ward record.
    for (const auto& r : records_) {
        if (r->name == oldName && !byName_.count(oldName)) byName_[oldName] = r.get();
        if (r->name == newName && !newMapped) {
            byName_[newName] = r.get();
            newMapped = true;
        }
    }
}

CTextureRecord* CTextureList::FindOrAddTexture(const std::string& name) {
    CTextureRecord* record = FindTexture(name);
    return record != nullptr ? record : AddTexture(name);
}

void CTextureList::FreeAll() {
    byName_.clear();
    records_.clear();
}

}  // namespace tilvane
