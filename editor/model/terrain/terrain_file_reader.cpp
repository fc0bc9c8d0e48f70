#include "editor/model/terrain/terrain_file_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "editor/model/log/log_file.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "msts/terrain_file_check.h"
#include "msts/terrain_token_id.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tilvane {
namespace {

using Id = msts::TerrainTokenId;

std::string Hex(std::uint32_t id) {
    return plat::FormatC("0x%X", unsigned(id));
}

// The known ids met under one parent, to tell a repeat from the first: only the dozen
// ids the parent knows enter it, so a short list does what a tree would without
// allocating for every record.
class SeenIds {
public:
    // False when `id` was there already.
    bool Insert(std::uint32_t id) {
        if (Contains(id)) return false;
        if (count_ < ids_.size())
            ids_[count_++] = id;
        else
            more_.push_back(id);
        return true;
    }
    bool Contains(std::uint32_t id) const {
        for (std::size_t i = 0; i < count_; ++i)
            if (ids_[i] == id) return true;
        return std::find(more_.begin(), more_.end(), id) != more_.end();
    }

private:
    std::array<std::uint32_t, 16> ids_{};
    std::size_t count_ = 0;
    std::vector<std::uint32_t> more_;
};

// What a patch's mapping decomposes into, kept for the next patch with the same mapping.
struct Decomposition {
    std::array<std::uint8_t, 24> key{};  // the file's bytes of U, V and the four entries
    float scaleX = 0, scaleY = 0, shearX = 0, shearY = 0, rotation = 0;
    int standardMapping = 0;
};

// One record as found in the file. [begin, end) is the whole record; the body starts
// after the label.
struct Record {
    std::uint32_t id = 0;
    std::size_t begin = 0;
    std::size_t body = 0;
    std::size_t end = 0;
    std::u16string label;
    std::size_t BodySize() const { return end - body; }
};

class Parser {
public:
    Parser(const std::uint8_t* data, std::size_t size, CTerrainTile& tile)
        : d_(data), size_(size), tile_(tile) {}

    bool Run();
    const std::string& Problem() const { return problem_; }

private:
    bool Fail(std::string why) {
        if (problem_.empty()) problem_ = std::move(why);
        return false;
    }

    // The records are checked against their lengths before their fields are read; the
    // reads check again, so a slip there reads zeros instead of past the file.
    std::span<const std::uint8_t> Span() const { return {d_, size_}; }
    std::uint32_t U32(std::size_t at) const { return plat::ReadU32At(Span(), at).value_or(0); }
    std::int32_t I32(std::size_t at) const { return std::int32_t(U32(at)); }
    float F32(std::size_t at) const { return plat::ReadFloatAt(Span(), at).value_or(0.0f); }
    std::u16string Units(std::size_t at, std::size_t count) const {
        plat::ByteReader reader(Span());
        std::u16string s;
        if (!reader.SetOffset(at) || !reader.ReadUtf16(count, s)) return {};
        return s;
    }
    std::vector<std::uint8_t> Bytes(std::size_t from, std::size_t to) const {
        return std::vector<std::uint8_t>(d_ + from, d_ + to);
    }

    // The record starting at `at`, which must end by `limit`.
    bool ReadRecord(std::size_t at, std::size_t limit, Record& r);
    // Walks the records of [from, to), calling child(record) for each.
    template <typename F>
    bool ForEachChild(std::size_t from, std::size_t to, std::uint32_t parent, F child);

    // Keeps a record as it is under its parent, to be written back after the parent's
    // known children: one with an unknown id, a known one out of its place, a repeat of
    // one already read, or a value record too short to hold its value.
    bool Keep(const Record& r, RecordExtras& extras);
    // True when the record's id was seen before under the same parent.
    bool Repeated(SeenIds& seen, const Record& r) { return !seen.Insert(r.id); }
    bool Require(const SeenIds& seen, std::initializer_list<Id> ids, std::uint32_t parent);
    void KeepLabel(const Record& r, SparseField<std::u16string>& label) {
        if (!r.label.empty()) label.Edit() = r.label;
    }
    void KeepLabel(const Record& r, SparseField<RecordExtras>& extras) {
        if (!r.label.empty()) extras.Edit().label = r.label;
    }
    void KeepTileLabel(const Record& r) {
        if (!r.label.empty()) tile_.extras[r.id].label = r.label;
    }
    // Made when first needed: almost every file has nothing to keep.
    RecordExtras& TileExtras(std::uint32_t id) { return tile_.extras[id]; }

    // Records longer than their value are read from their start (the rest is not written
    // back); a record shorter than what must be read from it cannot be read.
    bool ExpectBody(const Record& r, std::size_t size) {
        if (r.BodySize() >= size) return true;
        return Fail("record " + Hex(r.id) + " has " + std::to_string(r.BodySize()) +
                    " bytes where " + std::to_string(size) + " belong");
    }
    // A single value: read when the record holds it, else the record is kept as it is
    // and the value stays unset. False (to keep) or true (read).
    bool HoldsValue(const Record& r) const { return r.BodySize() >= 4; }
    bool Float(const Record& r, float& out, std::uint32_t parent) {
        if (!HoldsValue(r)) return Keep(r, TileExtras(parent));
        out = F32(r.body);
        return true;
    }
    bool Int(const Record& r, std::int32_t& out, std::uint32_t parent) {
        if (!HoldsValue(r)) return Keep(r, TileExtras(parent));
        out = I32(r.body);
        return true;
    }
    // A u16 count and that many UTF-16 units at `at`; `next` is where it ends.
    bool String(const Record& r, std::size_t at, std::u16string& out, std::size_t& next);
    // A leading int32 count at the body start; the children follow it.
    bool Count(const Record& r, std::int32_t& count) {
        if (r.BodySize() < 4) return Fail("record " + Hex(r.id) + " has no count");
        count = I32(r.body);
        if (count < 0) return Fail("record " + Hex(r.id) + " has a negative count");
        return true;
    }

    // Room for the `count` children a list record declares, taken at once: the arrays
    // live in the tile list's arena, where each smaller array outgrown on the way would
    // stay unused. Only as many as the record's body can hold, whatever it declares.
    template <typename Array>
    static void ReserveDeclared(Array& array, const Record& r, std::int32_t count) {
        const std::size_t fit = (r.BodySize() - 4) / (msts::kRecordHeadSize + 1);
        array.reserve(std::min(std::size_t(count), fit));
    }

    bool Tile(const Record& r);
    bool SampleDescription(const Record& r);
    bool Shaders(const Record& r);
    bool Shader(const Record& r, TerrainShader& shader);
    bool Slots(const Record& r, TerrainShader& shader);
    bool UvCalcs(const Record& r, TerrainShader& shader);
    bool PatchSets(const Record& r);
    bool PatchSet(const Record& r);
    bool PatchSetBody(const Record& r);
    bool Patches(const Record& r);
    bool Patch(const Record& r, TerrainPatch& patch);
    bool CheckConsistency();

    const std::uint8_t* d_;
    std::size_t size_;
    CTerrainTile& tile_;
    std::string problem_;
    int declaredPatchesPerSide_ = 0;
    // The decompositions of the last few mappings: a tile's patches share a handful of
    // mappings, and decomposing costs more than reading the rest of the patch.
    std::array<Decomposition, 8> decompositions_{};
    std::size_t decompositionCount_ = 0, nextDecomposition_ = 0;
};

bool Parser::ReadRecord(std::size_t at, std::size_t limit, Record& r) {
    // The head rules are shared with the terrain generator (msts/terrain_file_check.h),
    // which must refuse the same files.
    msts::TerrainRecordHead head;
    switch (msts::ReadTerrainRecordHead(Span(), at, limit, head)) {
    case msts::TerrainRecordProblem::kNone:
        break;
    case msts::TerrainRecordProblem::kStrayBytes:
        return Fail(plat::FormatC("%zu stray bytes at offset %zu", limit - at, at));
    case msts::TerrainRecordProblem::kLengthPast:
        return Fail("record " + Hex(U32(at)) + " at offset " + std::to_string(at) + " claims " +
                    std::to_string(U32(at + 4)) + " bytes, more than its place holds");
    case msts::TerrainRecordProblem::kLabelTooLong:
        return Fail("the label of record " + Hex(U32(at)) + " is longer than the record");
    }
    r.id = head.id;
    r.begin = head.begin;
    r.end = head.end;
    r.label = Units(at + msts::kRecordHeadSize + 1, head.labelUnits);
    r.body = head.body;
    return true;
}

template <typename F>
bool Parser::ForEachChild(std::size_t from, std::size_t to, std::uint32_t parent, F child) {
    std::size_t at = from;
    while (at < to) {
        Record r;
        if (!ReadRecord(at, to, r)) {
            problem_ += " inside record " + Hex(parent);
            return false;
        }
        if (!child(r)) return false;
        at = r.end;
    }
    return true;
}

bool Parser::Keep(const Record& r, RecordExtras& extras) {
    extras.unknownChildren.push_back(Bytes(r.begin, r.end));
    return true;
}

bool Parser::Require(const SeenIds& seen, std::initializer_list<Id> ids, std::uint32_t parent) {
    for (Id id : ids)
        if (!seen.Contains(msts::TokenValue(id)))
            return Fail("record " + Hex(parent) + " has no record " + Hex(msts::TokenValue(id)));
    return true;
}

bool Parser::String(const Record& r, std::size_t at, std::u16string& out, std::size_t& next) {
    if (r.end - at < 2) return Fail("the string of record " + Hex(r.id) + " is cut short");
    const std::size_t units = plat::ReadU16At(Span(), at).value_or(0);
    if ((r.end - at - 2) / 2 < units)
        return Fail("the string of record " + Hex(r.id) + " claims " + std::to_string(units) +
                    " characters, more than the record holds");
    out = Units(at + 2, units);
    next = at + 2 + units * 2;
    return true;
}

bool Parser::Run() {
    if (size_ < msts::kTerrainFileHeaderSize) return Fail("the file is shorter than its header");
    if (std::memcmp(d_, "SIMISA@F", 8) == 0) return Fail("the file is compressed");
    Record top;
    if (!ReadRecord(msts::kTerrainFileHeaderSize, size_, top)) return false;
    if (top.id != msts::TokenValue(Id::Terrain))
        return Fail("the file does not start with a terrain record");
    if (!Tile(top)) return false;
    for (std::size_t at = top.end; at < size_;) {
        // A few bytes too short for a record, as other tools may leave them: no record
        // to read or to write back.
        if (size_ - at < msts::kRecordHeadSize + 1) break;
        Record r;
        if (!ReadRecord(at, size_, r)) {
            problem_ += " after the terrain record";
            return false;
        }
        tile_.trailingRecords.push_back(Bytes(r.begin, r.end));
        at = r.end;
    }
    return CheckConsistency();
}

bool Parser::Tile(const Record& r) {
    KeepTileLabel(r);
    const std::uint32_t parent = r.id;
    SeenIds seen;
    bool ok = ForEachChild(r.body, r.end, r.id, [&](const Record& c) {
        switch (Id(c.id)) {
        case Id::Record89:
        case Id::Record8A: {
            if (Repeated(seen, c) || !HoldsValue(c)) return Keep(c, TileExtras(parent));
            OptionalFloat& f =
                c.id == msts::TokenValue(Id::Record89) ? tile_.record89 : tile_.record8A;
            f.present = true;
            KeepTileLabel(c);
            f.value = F32(c.body);
            return true;
        }
        case Id::WaterLevel:
            if (Repeated(seen, c) || !HoldsValue(c)) return Keep(c, TileExtras(parent));
            KeepTileLabel(c);
            tile_.hasWater = true;
            // Four corners; a shorter record gives one level for all of them.
            if (c.BodySize() < 16) {
                tile_.waterLevel.fill(F32(c.body));
                return true;
            }
            for (int i = 0; i < 4; ++i) tile_.waterLevel[std::size_t(i)] = F32(c.body + 4 * i);
            return true;
        case Id::Samples:
            return Repeated(seen, c) ? Keep(c, TileExtras(parent)) : SampleDescription(c);
        case Id::Shaders:
            return Repeated(seen, c) ? Keep(c, TileExtras(parent)) : Shaders(c);
        case Id::PatchSets:
            return Repeated(seen, c) ? Keep(c, TileExtras(parent)) : PatchSets(c);
        default:
            return Keep(c, TileExtras(parent));
        }
    });
    return ok && Require(seen, {Id::PatchSets}, r.id);
}

bool Parser::SampleDescription(const Record& r) {
    KeepTileLabel(r);
    const std::uint32_t parent = r.id;
    SeenIds seen;
    bool ok = ForEachChild(r.body, r.end, r.id, [&](const Record& c) {
        const bool known =
            c.id == msts::TokenValue(Id::GridCount) ||
            (c.id >= msts::TokenValue(Id::Record8D) && c.id <= msts::TokenValue(Id::SampleFile3)) ||
            c.id == msts::TokenValue(Id::Block119) || c.id == msts::TokenValue(Id::Block11A);
        if (!known || Repeated(seen, c)) return Keep(c, TileExtras(parent));
        switch (Id(c.id)) {
        case Id::GridCount: {
            if (!HoldsValue(c)) return Keep(c, TileExtras(parent));
            KeepTileLabel(c);
            std::int32_t n = I32(c.body);
            if (n == 0) n = 256;  // what MSTS takes a 0 to mean
            if (n < kMinGridCount || n > kMaxGridCount)
                return Fail("the tile's grid count " + std::to_string(n) + " is out of range");
            tile_.gridCount = n;
            return true;
        }
        case Id::Record8D:
            if (!HoldsValue(c)) return Keep(c, TileExtras(parent));
            KeepTileLabel(c);
            tile_.record8D.present = true;
            tile_.record8D.value = F32(c.body);
            return true;
        case Id::Floor:
            KeepTileLabel(c);
            return Float(c, tile_.floor, parent);
        case Id::Scale:
            KeepTileLabel(c);
            return Float(c, tile_.scale, parent);
        case Id::GridSpacing:
            KeepTileLabel(c);
            return Float(c, tile_.gridSpacing, parent);
        case Id::Block119:
        case Id::Block11A: {
            // Kept whole from the label-length byte on, so the label comes back too.
            auto& block = c.id == msts::TokenValue(Id::Block119) ? tile_.block119 : tile_.block11A;
            block = Bytes(c.begin + msts::kRecordHeadSize, c.end);
            return true;
        }
        case Id::SampleFile0:
        case Id::SampleFile1:
        case Id::SampleFile2:
        case Id::SampleFile3: {
            KeepTileLabel(c);
            std::u16string text;
            std::size_t next = 0;
            if (!String(c, c.body, text, next)) return false;
            tile_.sampleFiles[c.id - msts::TokenValue(Id::SampleFile0)] =
                TerrainString(std::move(text));
            return true;
        }
        default:
            return Keep(c, TileExtras(parent));
        }
    });
    return ok;
}

bool Parser::Shaders(const Record& r) {
    KeepTileLabel(r);
    std::int32_t count = 0;
    if (!Count(r, count)) return false;
    ReserveDeclared(tile_.shaders, r, count);
    // The count sizes the list: more shaders than it says cannot be read, fewer are
    // what the file has.
    bool ok = ForEachChild(r.body + 4, r.end, r.id, [&](const Record& c) {
        if (c.id != msts::TokenValue(Id::Shader)) return Keep(c, TileExtras(r.id));
        if (tile_.shaders.size() >= std::size_t(count))
            return Fail("the tile has more shaders than the " + std::to_string(count) +
                        " it declares");
        tile_.shaders.emplace_back(tile_.shaders.get_allocator());
        return Shader(c, tile_.shaders.back());
    });
    return ok;
}

bool Parser::Shader(const Record& r, TerrainShader& shader) {
    KeepLabel(r, shader.extras);
    std::u16string name;
    std::size_t next = 0;
    if (!String(r, r.body, name, next)) return false;
    shader.name = TerrainString(std::move(name));
    SeenIds seen;
    return ForEachChild(next, r.end, r.id, [&](const Record& c) {
        const bool slots = c.id == msts::TokenValue(Id::TextureSlots),
                   calcs = c.id == msts::TokenValue(Id::UvCalcs);
        if (!(slots || calcs) || Repeated(seen, c)) return Keep(c, shader.extras.Edit());
        return slots ? Slots(c, shader) : UvCalcs(c, shader);
    });
}

bool Parser::Slots(const Record& r, TerrainShader& shader) {
    KeepLabel(r, shader.slotsExtras);
    std::int32_t count = 0;
    if (!Count(r, count)) return false;
    ReserveDeclared(shader.slots, r, count);
    return ForEachChild(r.body + 4, r.end, r.id, [&](const Record& c) {
        if (c.id != msts::TokenValue(Id::TextureSlot)) return Keep(c, shader.slotsExtras.Edit());
        if (shader.slots.size() >= std::size_t(count))
            return Fail("a shader has more texture slots than it declares");
        TextureSlot slot;
        KeepLabel(c, slot.label);
        std::u16string name;
        std::size_t next = 0;
        if (!String(c, c.body, name, next)) return false;
        if (c.end - next < 8) return ExpectBody(c, next - c.body + 8);
        slot.fileName = TerrainString(std::move(name));
        slot.value0 = I32(next);
        slot.value1 = I32(next + 4);
        shader.slots.push_back(std::move(slot));
        return true;
    });
}

bool Parser::UvCalcs(const Record& r, TerrainShader& shader) {
    KeepLabel(r, shader.uvCalcsExtras);
    std::int32_t count = 0;
    if (!Count(r, count)) return false;
    ReserveDeclared(shader.uvCalcs, r, count);
    return ForEachChild(r.body + 4, r.end, r.id, [&](const Record& c) {
        if (c.id != msts::TokenValue(Id::UvCalc)) return Keep(c, shader.uvCalcsExtras.Edit());
        if (shader.uvCalcs.size() >= std::size_t(count))
            return Fail("a shader has more texture calculations than it declares");
        if (!ExpectBody(c, 16)) return false;
        UvCalc calc;
        KeepLabel(c, calc.label);
        for (int i = 0; i < 4; ++i) calc.values[std::size_t(i)] = U32(c.body + 4 * i);
        shader.uvCalcs.push_back(std::move(calc));
        return true;
    });
}

bool Parser::PatchSets(const Record& r) {
    KeepTileLabel(r);
    SeenIds seen;
    bool ok = ForEachChild(r.body, r.end, r.id, [&](const Record& c) {
        if (c.id != msts::TokenValue(Id::PatchSet) || Repeated(seen, c))
            return Keep(c, TileExtras(r.id));
        return PatchSet(c);
    });
    return ok && Require(seen, {Id::PatchSet}, r.id);
}

bool Parser::PatchSet(const Record& r) {
    KeepTileLabel(r);
    if (r.BodySize() < 4) return Fail("record " + Hex(r.id) + " has no value");
    tile_.record9E = I32(r.body);
    SeenIds seen;
    bool ok = ForEachChild(r.body + 4, r.end, r.id, [&](const Record& c) {
        if (c.id != msts::TokenValue(Id::PatchSetBody) || Repeated(seen, c))
            return Keep(c, TileExtras(r.id));
        return PatchSetBody(c);
    });
    return ok && Require(seen, {Id::PatchSetBody}, r.id);
}

bool Parser::PatchSetBody(const Record& r) {
    KeepTileLabel(r);
    const std::uint32_t parent = r.id;
    SeenIds seen;
    bool ok = ForEachChild(r.body, r.end, r.id, [&](const Record& c) {
        const bool known = c.id == msts::TokenValue(Id::RecordA0) ||
                           c.id == msts::TokenValue(Id::PatchesPerSide) ||
                           c.id == msts::TokenValue(Id::PatchArray);
        if (!known || Repeated(seen, c)) return Keep(c, TileExtras(parent));
        switch (Id(c.id)) {
        case Id::RecordA0:
            KeepTileLabel(c);
            return Int(c, tile_.recordA0, parent);
        case Id::PatchesPerSide: {
            if (!HoldsValue(c)) return Fail("record " + Hex(c.id) + " has no value");
            KeepTileLabel(c);
            const std::int32_t n = I32(c.body);
            if (n < 1 || n > kMaxPatchesPerSide)
                return Fail("the tile's " + std::to_string(n) + " patches a side are out of range");
            if (!tile_.patches.empty()) return Fail("the patch count comes after the patches");
            declaredPatchesPerSide_ = n;
            return true;
        }
        default:  // the patch array
            if (declaredPatchesPerSide_ == 0) return Fail("the patches come before their count");
            return Patches(c);
        }
    });
    return ok && Require(seen, {Id::PatchesPerSide, Id::PatchArray}, r.id);
}

bool Parser::Patches(const Record& r) {
    KeepTileLabel(r);
    const std::size_t expected =
        std::size_t(declaredPatchesPerSide_) * std::size_t(declaredPatchesPerSide_);
    // The whole grid at once: grown patch by patch, the array is copied again at every
    // doubling, and a route's first load spends most of its time touching that memory.
    // Reserved only when the record is long enough to hold that many patches.
    if (r.BodySize() / (msts::kRecordHeadSize + 1 + 60) >= expected)
        tile_.patches.reserve(expected);
    const auto patch = [&](const Record& c) {
        if (c.id != msts::TokenValue(Id::Patch)) return Keep(c, TileExtras(r.id));
        if (tile_.patches.size() >= expected)
            return Fail("the tile has more than the " + std::to_string(expected) +
                        " patches of its grid");
        tile_.patches.emplace_back();
        if (!c.label.empty()) tile_.patchLabels[int(tile_.patches.size() - 1)] = c.label;
        return Patch(c, tile_.patches.back());
    };
    // Nearly every child is a plain patch record (no label, the patch's 60 bytes): its
    // head is taken as it is, which is what ReadRecord would make of it; anything else
    // goes through ReadRecord and its checks.
    constexpr std::size_t kPlainPatch = msts::kRecordHeadSize + 1 + 60;
    for (std::size_t at = r.body; at < r.end;) {
        Record c;
        if (r.end - at >= kPlainPatch && U32(at) == msts::TokenValue(Id::Patch) &&
            U32(at + 4) == 61 && d_[at + msts::kRecordHeadSize] == 0) {
            c.id = msts::TokenValue(Id::Patch);
            c.begin = at;
            c.body = at + msts::kRecordHeadSize + 1;
            c.end = at + kPlainPatch;
        } else if (!ReadRecord(at, r.end, c)) {
            problem_ += " inside record " + Hex(r.id);
            return false;
        }
        if (!patch(c)) return false;
        at = c.end;
    }
    // Every patch of the grid is drawn, selected and written: a grid with patches missing
    // has no patch to show there.
    if (tile_.patches.size() != expected)
        return Fail("the tile has " + std::to_string(tile_.patches.size()) + " of the " +
                    std::to_string(expected) + " patches of its grid");
    tile_.patchesPerSide = declaredPatchesPerSide_;
    return true;
}

bool Parser::Patch(const Record& r, TerrainPatch& p) {
    if (!ExpectBody(r, 60)) return false;
    const std::size_t b = r.body;
    // The patch's fifteen 32-bit fields, read in one pass over its 60 bytes.
    std::array<std::uint32_t, 15> w{};
    plat::ByteReader in(Span().subspan(b, 60));
    for (std::uint32_t& word : w) in.ReadInteger(word);
    const auto f = [&](std::size_t i) { return std::bit_cast<float>(w[i]); };
    p.flags = w[0];
    p.column = f(1);
    p.kept1 = w[2];
    p.row = f(3);
    p.float1 = f(4);
    p.kept2 = w[5];
    p.float2 = f(6);
    p.shaderIndex = std::int32_t(w[7]);
    p.u = f(8);
    p.v = f(9);
    p.matrix = TextureMatrix(f(10), f(11), f(12), f(13));
    p.errorBias = f(14);
    // The decomposition depends on nothing but these bytes, so one made from the same
    // bytes is the same to the last bit.
    std::array<std::uint8_t, 24> key;
    std::memcpy(key.data(), d_ + b + 32, key.size());
    for (std::size_t i = 0; i < decompositionCount_; ++i) {
        const Decomposition& known = decompositions_[i];
        if (known.key != key) continue;
        p.scaleX = known.scaleX;
        p.scaleY = known.scaleY;
        p.shearX = known.shearX;
        p.shearY = known.shearY;
        p.rotation = known.rotation;
        p.standardMapping = known.standardMapping;
        return true;
    }
    const float uv[2] = {p.u, p.v};
    DecomposeTextureMatrix(p.matrix, uv, &p.scaleX, &p.scaleY, &p.shearX, &p.shearY, &p.rotation,
                           &p.standardMapping);
    Decomposition& made = decompositions_[nextDecomposition_];
    nextDecomposition_ = (nextDecomposition_ + 1) % decompositions_.size();
    decompositionCount_ = std::min(decompositionCount_ + 1, decompositions_.size());
    made = {key, p.scaleX, p.scaleY, p.shearX, p.shearY, p.rotation, p.standardMapping};
    return true;
}

bool Parser::CheckConsistency() {
    // A standard tile with an odd number of shaders is read as it is: its patches may
    // use any shader, and edits pair the first half with the second as far as it goes.
    const int shaders = tile_.ShaderCount();
    for (std::size_t i = 0; i < tile_.patches.size(); ++i) {
        const int s = tile_.patches[i].shaderIndex;
        if (s < 0 || s >= shaders)
            return Fail("patch " + std::to_string(i) + " uses shader " + std::to_string(s) +
                        " of " + std::to_string(shaders));
    }
    return true;
}

// Drops everything a failed or earlier read left in the ".t" part of the tile.
void ClearTerrainPart(CTerrainTile& tile) {
    CTerrainTile fresh;
    fresh.fileName = std::move(tile.fileName);
    fresh.tileName = std::move(tile.tileName);
    fresh.heightFile = std::move(tile.heightFile);
    fresh.terrainFile = std::move(tile.terrainFile);
    fresh.x = tile.x;
    fresh.z = tile.z;
    fresh.size = tile.size;
    // Where the arrays go.
    fresh.patches = PatchArray(tile.patches.get_allocator());
    fresh.shaders = TileArray<TerrainShader>(tile.shaders.get_allocator());
    tile = std::move(fresh);
}

}  // namespace

bool ParseTerrainFile(const std::uint8_t* data, std::size_t size, CTerrainTile& tile) {
    ClearTerrainPart(tile);
    Parser parser(data, size, tile);
    if (parser.Run()) {
        tile.readable = true;
        return true;
    }
    const std::string problem = parser.Problem();
    ClearTerrainPart(tile);
    tile.readable = false;
    tile.problem = problem;
    return false;
}

bool ReadTerrainFile(const std::filesystem::path& file, CTerrainTile& tile) {
    plat::FileBytes bytes = plat::ReadWholeFile(file, kMaxTerrainFileSize);
    bool ok = false;
    if (bytes.status == plat::ReadStatus::Ok) {
        ok = ParseTerrainFile(bytes.bytes.data(), bytes.bytes.size(), tile);
    } else {
        ClearTerrainPart(tile);
        tile.readable = false;
        tile.problem = bytes.status == plat::ReadStatus::Missing    ? "the file is missing"
                       : bytes.status == plat::ReadStatus::TooLarge ? "the file is too large"
                                                                    : "the file cannot be read";
    }
    if (!ok)
        WriteLogMessage("Terrain file " + file.string() + " not read: " + tile.problem +
                        "; the tile is shown as missing and is not saved\n");
    return ok;
}

void BindTextureRecords(CTerrainTile& tile, CTextureList& textures) {
    for (TerrainShader& shader : tile.shaders)
        for (TextureSlot& slot : shader.slots)
            slot.record = textures.FindOrAddTexture(slot.fileName.utf8);
}

}  // namespace tilvane
