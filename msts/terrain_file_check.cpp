/*
 * Decides whether the editor's reader would accept a tile's terrain file by walking the record
 * tree from the terrain record after the 32-byte header, building nothing. ReadTerrainRecordHead
 * bounds every record by its parent. Checker descends from the tile through samples, shaders and
 * patch sets, checking only the first of each known child and letting unknown or repeated ones
 * through. It keeps the number of shaders met and each patch's shader index, and Run compares them
 * only after the whole walk, so Shaders and PatchSets may come in either order.
 */
#include "msts/terrain_file_check.h"

#include <array>
#include <cstring>
#include <functional>

#include "msts/terrain_token_id.h"
#include "platform/byte_reader.h"

namespace msts {
namespace {

using Id = TerrainTokenId;

constexpr std::uint32_t V(Id id) {
    return TokenValue(id);
}

// The known ids met under one parent: the first of each counts, a repeat is kept as it
// is (and so never refuses the file).
class Seen {
public:
    // True the first time an id is met and false for a repeat, so callers write !seen.Insert(id)
    // || Check(...) to check only the first and accept repeats unchecked.
    bool Insert(std::uint32_t id) {
        for (std::size_t i = 0; i < count_; ++i)
            if (ids_[i] == id) return false;
        if (count_ < ids_.size()) ids_[count_++] = id;
        return true;
    }
    bool Contains(std::uint32_t id) const {
        for (std::size_t i = 0; i < count_; ++i)
            if (ids_[i] == id) return true;
        return false;
    }

private:
    // A parent knows at most a dozen ids; only known ids are inserted.
    std::array<std::uint32_t, 16> ids_{};
    std::size_t count_ = 0;
};

// Walks the record tree by the editor reader's rules, building nothing but the counts
// that later checks need.
class Checker {
public:
    // The span refers to the caller's bytes, which must outlive the Checker; IsReadableTerrainFile
    // uses it within one call.
    explicit Checker(std::span<const std::uint8_t> file) : f_(file) {}

    bool Run() {
        if (f_.size() < kTerrainFileHeaderSize) return false;
        // A file whose header begins "SIMISA@F" is refused outright; the rest of the 32 header
        // bytes are not compared.
        if (std::memcmp(f_.data(), "SIMISA@F", 8) == 0) return false;
        TerrainRecordHead top;
        // The first record must begin right after the header, be the terrain record, and end by
        // the file's end.
        if (!Head(kTerrainFileHeaderSize, f_.size(), top)) return false;
        if (top.id != V(Id::Terrain) || !Tile(top)) return false;
        // Records after the terrain record only need whole heads that fit in the file; their
        // contents are not looked at.
        for (std::size_t at = top.end; at < f_.size();) {
            // A few bytes too short for a record, as other tools leave them, are no record.
            if (f_.size() - at < kRecordHeadSize + 1) break;
            TerrainRecordHead r;
            if (!Head(at, f_.size(), r)) return false;
            at = r.end;
        }
        // Checked only after the whole walk because shaders and patches may come in either order;
        // with 3 Shader records counted, valid indices are 0 to 2.
        for (const std::int32_t s : shaderIndices_)
            if (s < 0 || s >= shaders_) return false;
        return true;
    }

private:
    using Child = std::function<bool(const TerrainRecordHead&)>;

    // Any problem kind counts as refusal; `limit` is the parent's end, so a child cannot run past
    // its parent.
    bool Head(std::size_t at, std::size_t limit, TerrainRecordHead& r) const {
        return ReadTerrainRecordHead(f_, at, limit, r) == TerrainRecordProblem::kNone;
    }
    // Children must fill [from, to) exactly: unlike at the top level, even a few stray bytes
    // before `to` make Head fail. Stops at the first child the callback refuses.
    bool ForEachChild(std::size_t from, std::size_t to, const Child& child) const {
        for (std::size_t at = from; at < to;) {
            TerrainRecordHead r;
            if (!Head(at, to, r) || !child(r)) return false;
            at = r.end;
        }
        return true;
    }
    static std::size_t BodySize(const TerrainRecordHead& r) { return r.end - r.body; }
    // A read outside the file yields 0 instead of failing; the callers here check the body size
    // before reading.
    std::uint32_t U32(std::size_t at) const { return plat::ReadU32At(f_, at).value_or(0); }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }

    // A leading int32 count at the body start, 0 or more.
    bool Count(const TerrainRecordHead& r, std::int32_t& count) const {
        if (BodySize(r) < 4) return false;
        count = I32(r.body);
        return count >= 0;
    }
    // A u16 count and that many UTF-16 units at `at`, inside the record.
    bool String(const TerrainRecordHead& r, std::size_t at, std::size_t& next) const {
        // Needs the count's two bytes, then units*2 bytes before the record's end; dividing the
        // remaining bytes avoids overflow. E.g. at = end - 7 leaves 5 bytes after the count, so 2
        // units fit and a count of 3 refuses. `next` is set only on success.
        if (r.end - at < 2) return false;
        const std::size_t units = plat::ReadU16At(f_, at).value_or(0);
        if ((r.end - at - 2) / 2 < units) return false;
        next = at + 2 + units * 2;
        return true;
    }

    // Only the first Samples, Shaders and PatchSets are checked; the optional float and water
    // records are merely noted, and a tile without PatchSets is refused.
    bool Tile(const TerrainRecordHead& r) {
        Seen seen;
        const bool ok = ForEachChild(r.body, r.end, [&](const TerrainRecordHead& c) {
            switch (Id(c.id)) {
            case Id::Record89:
            case Id::Record8A:
            case Id::WaterLevel:
                seen.Insert(c.id);
                return true;
            case Id::Samples:
                return !seen.Insert(c.id) || SampleDescription(c);
            case Id::Shaders:
                return !seen.Insert(c.id) || Shaders(c);
            case Id::PatchSets:
                return !seen.Insert(c.id) || PatchSets(c);
            default:
                return true;
            }
        });
        return ok && seen.Contains(V(Id::PatchSets));
    }

    bool SampleDescription(const TerrainRecordHead& r) const {
        Seen seen;
        return ForEachChild(r.body, r.end, [&](const TerrainRecordHead& c) {
            // Known ids are GridCount, the range Record8D through SampleFile3, and the two kept
            // blocks; each is checked only at its first occurrence.
            const bool known = c.id == V(Id::GridCount) ||
                               (c.id >= V(Id::Record8D) && c.id <= V(Id::SampleFile3)) ||
                               c.id == V(Id::Block119) || c.id == V(Id::Block11A);
            if (!known || !seen.Insert(c.id)) return true;
            if (c.id == V(Id::GridCount)) {
                // A grid count too short for its int32 is accepted, like other short value
                // records.
                if (BodySize(c) < 4) return true;
                std::int32_t n = I32(c.body);
                if (n == 0) n = 256;  // what MSTS takes a 0 to mean
                // E.g. a stored 0 becomes 256 and passes; 1 or 5000 refuses.
                return n >= kMinTerrainGridCount && n <= kMaxTerrainGridCount;
            }
            if (c.id >= V(Id::SampleFile0) && c.id <= V(Id::SampleFile3)) {
                std::size_t next = 0;
                return String(c, c.body, next);
            }
            return true;
        });
    }

    // A Shader child beyond the stored count refuses the file; fewer are accepted. shaders_ ends
    // as the number of Shader records met, against which Run checks patch indices.
    bool Shaders(const TerrainRecordHead& r) {
        std::int32_t count = 0;
        if (!Count(r, count)) return false;
        return ForEachChild(r.body + 4, r.end, [&](const TerrainRecordHead& c) {
            if (c.id != V(Id::Shader)) return true;
            if (shaders_ >= count) return false;
            ++shaders_;
            return Shader(c);
        });
    }

    bool Shader(const TerrainRecordHead& r) const {
        std::size_t next = 0;
        // The name must fit; TextureSlots and UvCalcs follow it directly and are checked only at
        // their first occurrence.
        if (!String(r, r.body, next)) return false;
        Seen seen;
        return ForEachChild(next, r.end, [&](const TerrainRecordHead& c) {
            const bool slots = c.id == V(Id::TextureSlots), calcs = c.id == V(Id::UvCalcs);
            if (!(slots || calcs) || !seen.Insert(c.id)) return true;
            return slots ? Slots(c) : UvCalcs(c);
        });
    }

    // As in Shaders, a TextureSlot past the count refuses; each needs a whole name followed by at
    // least 8 bytes.
    bool Slots(const TerrainRecordHead& r) const {
        std::int32_t count = 0, slots = 0;
        if (!Count(r, count)) return false;
        return ForEachChild(r.body + 4, r.end, [&](const TerrainRecordHead& c) {
            if (c.id != V(Id::TextureSlot)) return true;
            if (slots >= count) return false;
            ++slots;
            std::size_t next = 0;
            return String(c, c.body, next) && c.end - next >= 8;  // the two int32 after the name
        });
    }

    bool UvCalcs(const TerrainRecordHead& r) const {
        std::int32_t count = 0, calcs = 0;
        if (!Count(r, count)) return false;
        return ForEachChild(r.body + 4, r.end, [&](const TerrainRecordHead& c) {
            if (c.id != V(Id::UvCalc)) return true;
            if (calcs >= count) return false;
            ++calcs;
            // Each UvCalc must hold its four 32-bit values, 16 bytes.
            return BodySize(c) >= 16;
        });
    }

    // Only the first PatchSet is checked, and one must be present.
    bool PatchSets(const TerrainRecordHead& r) {
        Seen seen;
        const bool ok = ForEachChild(r.body, r.end, [&](const TerrainRecordHead& c) {
            if (c.id != V(Id::PatchSet) || !seen.Insert(c.id)) return true;
            return PatchSet(c);
        });
        return ok && seen.Contains(V(Id::PatchSet));
    }

    bool PatchSet(const TerrainRecordHead& r) {
        // The leading int32 value is required but not read; children start after it.
        if (BodySize(r) < 4) return false;
        Seen seen;
        const bool ok = ForEachChild(r.body + 4, r.end, [&](const TerrainRecordHead& c) {
            if (c.id != V(Id::PatchSetBody) || !seen.Insert(c.id)) return true;
            return PatchSetBody(c);
        });
        return ok && seen.Contains(V(Id::PatchSetBody));
    }

    // Requires both PatchesPerSide and PatchArray; the count must come first, as Patches needs
    // patchesPerSide_ to know how many patches make the grid.
    bool PatchSetBody(const TerrainRecordHead& r) {
        Seen seen;
        const bool ok = ForEachChild(r.body, r.end, [&](const TerrainRecordHead& c) {
            const bool known = c.id == V(Id::RecordA0) || c.id == V(Id::PatchesPerSide) ||
                               c.id == V(Id::PatchArray);
            if (!known || !seen.Insert(c.id)) return true;
            if (c.id == V(Id::RecordA0)) return true;
            if (c.id == V(Id::PatchesPerSide)) {
                if (BodySize(c) < 4) return false;
                const std::int32_t n = I32(c.body);
                // 1 to 64 patches per side; a short record refuses here, unlike the grid count.
                if (n < 1 || n > kMaxTerrainPatchesPerSide) return false;
                if (!shaderIndices_.empty()) return false;  // the count after the patches
                patchesPerSide_ = n;
                return true;
            }
            if (patchesPerSide_ == 0) return false;  // the patches before their count
            return Patches(c);
        });
        return ok && seen.Contains(V(Id::PatchesPerSide)) && seen.Contains(V(Id::PatchArray));
    }

    // E.g. 16 patches per side expects 256 Patch records. Each needs at least 60 bytes, its shader
    // index is the int32 28 bytes into the body, and a patch beyond n*n refuses at once.
    bool Patches(const TerrainRecordHead& r) {
        const std::size_t expected =
            static_cast<std::size_t>(patchesPerSide_) * static_cast<std::size_t>(patchesPerSide_);
        const bool ok = ForEachChild(r.body, r.end, [&](const TerrainRecordHead& c) {
            if (c.id != V(Id::Patch)) return true;
            if (shaderIndices_.size() >= expected || BodySize(c) < 60) return false;
            shaderIndices_.push_back(I32(c.body + 28));
            return true;
        });
        // Every patch of the grid is there.
        return ok && shaderIndices_.size() == expected;
    }

    std::span<const std::uint8_t> f_;
    // Shader records counted in the first Shaders record.
    std::int32_t shaders_ = 0;
    // 0 until a valid PatchesPerSide is read.
    std::int32_t patchesPerSide_ = 0;
    // One shader index per patch in file order, filled by Patches and checked by Run.
    std::vector<std::int32_t> shaderIndices_;
};

}  // namespace

// A head needs the 8-byte id and length plus the label-length byte; the length counts from that
// byte to the record's end, so it must be at least 1 and fit before limit. E.g. at 32 with length
// 5 and no label: body 41, end 45, a 4-byte body. `head` is written only on success.
TerrainRecordProblem ReadTerrainRecordHead(std::span<const std::uint8_t> file, std::size_t at,
                                           std::size_t limit, TerrainRecordHead& head) {
    // Clamping to the file's size keeps every later read within the span whatever limit the caller
    // passes.
    limit = std::min(limit, file.size());
    if (limit < at || limit - at < kRecordHeadSize + 1) return TerrainRecordProblem::kStrayBytes;
    const std::uint32_t length = plat::ReadU32At(file, at + 4).value_or(0);
    if (length < 1 || length > limit - at - kRecordHeadSize)
        return TerrainRecordProblem::kLengthPast;
    const std::size_t labelUnits = file[at + kRecordHeadSize];
    // The label's units plus its length byte must fit in length; length - 1 cannot underflow since
    // length is at least 1.
    if (labelUnits * 2 > length - 1) return TerrainRecordProblem::kLabelTooLong;
    head.id = plat::ReadU32At(file, at).value_or(0);
    head.begin = at;
    head.end = at + kRecordHeadSize + length;
    head.labelUnits = labelUnits;
    head.body = at + kRecordHeadSize + 1 + labelUnits * 2;
    return TerrainRecordProblem::kNone;
}

// The size cap comes first, so an oversized file is refused without being walked.
bool IsReadableTerrainFile(std::span<const std::uint8_t> file) {
    if (file.size() > kMaxTerrainFileBytes) return false;
    return Checker(file).Run();
}

}  // namespace msts
