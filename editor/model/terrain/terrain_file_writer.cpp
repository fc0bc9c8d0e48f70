/*
 * Encodes a CTerrainTile as the little-endian record tree of a ".t" file and writes it to disk.
 * RecordWriter appends primitive values to one byte buffer that starts with the file header. Its
 * Begin writes a record's id, a zero length and the label, and End later patches in the length, so
 * every Begin must be closed by its own End, innermost first. TileEncoder walks the tile in one
 * fixed order, putting each container's kept unknown children after its known ones and the
 * trailing records after the tile record. WriteTerrainFileTo refuses unreadable tiles before
 * anything is encoded.
 */
#include "editor/model/terrain/terrain_file_writer.h"

#include <cerrno>
#include <cstring>

#include "editor/model/textures/texture_mapping.h"
#include "msts/terrain_token_id.h"
#include "platform/files.h"

namespace tilvane {
namespace {

using Id = msts::TerrainTokenId;

class RecordWriter {
public:
    RecordWriter() {
        // Every file opens with the fixed header, so all records follow it.
        out_.insert(out_.end(), msts::kTerrainFileHeader,
                    msts::kTerrainFileHeader + msts::kTerrainFileHeaderSize);
    }

    void U8(std::uint8_t v) { out_.push_back(v); }
    // Little-endian, low byte first: 0x1234 is written as 0x34, 0x12.
    void U16(std::uint16_t v) {
        U8(std::uint8_t(v));
        U8(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(std::uint8_t(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(std::uint32_t(v)); }
    // memcpy copies the float's bit pattern without type punning, and those bits are written
    // little-endian like any u32.
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Units(const std::u16string& s) {
        for (char16_t c : s) U16(std::uint16_t(c));
    }
    // A u16 count and the units. The count field cannot say more than 65535; the
    // reader never produces longer strings, and edits refuse them.
    void String(const std::u16string& s) {
        const std::size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
        U16(std::uint16_t(n));
        Units(s.substr(0, n));
    }
    void Raw(const std::vector<std::uint8_t>& bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

    // Starts a record; its length is filled in by End.
    std::size_t Begin(Id id, const std::u16string& label) {
        U32(msts::TokenValue(id));
        const std::size_t lengthAt = out_.size();
        U32(0);
        // The label's unit count is a single byte, so a label longer than 255 units is cut to its
        // first 255.
        const std::size_t units = label.size() > 0xFF ? 0xFF : label.size();
        U8(std::uint8_t(units));
        Units(label.substr(0, units));
        return lengthAt;
    }
    void End(std::size_t lengthAt) {
        // The length counts everything after the length field itself: the label-length byte, the
        // label, the body and any children. For an unlabelled record holding one float, that is 1
        // + 4 = 5.
        const std::uint32_t length = std::uint32_t(out_.size() - lengthAt - 4);
        for (int i = 0; i < 4; ++i)
            out_[lengthAt + std::size_t(i)] = std::uint8_t(length >> (8 * i));
    }
    // Each unknown record already holds its own id, length and body, so it is copied byte for
    // byte.
    void Unknown(const RecordExtras* extras) {
        if (extras == nullptr) return;
        for (const auto& record : extras->unknownChildren) Raw(record);
    }

    std::vector<std::uint8_t>& Bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

class TileEncoder {
public:
    explicit TileEncoder(const CTerrainTile& tile) : t_(tile) {}

    std::vector<std::uint8_t> Encode() {
        const std::size_t tileAt = Open(Id::Terrain);
        if (t_.record89.present) FloatRecord(Id::Record89, t_.record89.value);
        if (t_.hasWater) {
            const std::size_t at = Open(Id::WaterLevel);
            for (float level : t_.waterLevel) w_.F32(level);
            w_.End(at);
        }
        if (t_.record8A.present) FloatRecord(Id::Record8A, t_.record8A.value);
        SampleDescription();
        Shaders();
        PatchSets();
        Close(Id::Terrain, tileAt);
        for (const auto& record : t_.trailingRecords) w_.Raw(record);
        // Moves the buffer out, so each encoder gives its bytes only once.
        return std::move(w_.Bytes());
    }

private:
    // The map holds records that occur once per file, keyed by token value. Shaders, slots and
    // patches keep their extras elsewhere.
    const RecordExtras* ExtrasOf(Id id) const {
        auto it = t_.extras.find(msts::TokenValue(id));
        return it == t_.extras.end() ? nullptr : &it->second;
    }
    const std::u16string& LabelOf(Id id) const {
        const RecordExtras* e = ExtrasOf(id);
        // Returns the static empty string when there are no extras, so a reference can always be
        // handed back.
        return e != nullptr ? e->label : kNoLabel;
    }
    std::size_t Open(Id id) { return w_.Begin(id, LabelOf(id)); }
    // Closes a tile-level container after its unknown children.
    void Close(Id id, std::size_t at) {
        w_.Unknown(ExtrasOf(id));
        w_.End(at);
    }
    void FloatRecord(Id id, float value) {
        const std::size_t at = Open(id);
        w_.F32(value);
        w_.End(at);
    }
    void IntRecord(Id id, std::int32_t value) {
        const std::size_t at = Open(id);
        w_.I32(value);
        w_.End(at);
    }

    void SampleDescription() {
        const std::size_t at = Open(Id::Samples);
        IntRecord(Id::GridCount, t_.gridCount);
        if (t_.record8D.present) FloatRecord(Id::Record8D, t_.record8D.value);
        FloatRecord(Id::Floor, t_.floor);
        FloatRecord(Id::Scale, t_.scale);
        FloatRecord(Id::GridSpacing, t_.gridSpacing);
        KeptBlock(Id::Block119, t_.block119);
        KeptBlock(Id::Block11A, t_.block11A);
        for (int i = 0; i < 4; ++i) {
            const auto& text = t_.sampleFiles[std::size_t(i)];
            if (!text) continue;
            // Sample file ids follow SampleFile0 consecutively: i = 2 gives SampleFile0 + 2.
            // Absent ones are skipped, not written empty.
            const Id id = Id(msts::TokenValue(Id::SampleFile0) + std::uint32_t(i));
            const std::size_t s = Open(id);
            w_.String(text->Units());
            w_.End(s);
        }
        Close(Id::Samples, at);
    }

    // Written without Begin and End because the kept body already starts with its label-length
    // byte. The length written is exactly the body's size.
    void KeptBlock(Id id, const std::optional<std::vector<std::uint8_t>>& block) {
        if (!block) return;
        w_.U32(msts::TokenValue(id));
        w_.U32(std::uint32_t(block->size()));
        w_.Raw(*block);
    }

    void Shaders() {
        const std::size_t at = Open(Id::Shaders);
        // The shader count comes first in the container, ahead of the shader records.
        w_.I32(std::int32_t(t_.shaders.size()));
        for (const TerrainShader& shader : t_.shaders) Shader(shader);
        Close(Id::Shaders, at);
    }

    void Shader(const TerrainShader& shader) {
        // A shader's label comes from its own extras. An unset SparseField reads as empty, so
        // shaders without extras still get an empty label.
        const std::size_t at = w_.Begin(Id::Shader, shader.extras->label);
        w_.String(shader.name.Units());

        const std::size_t slotsAt = w_.Begin(Id::TextureSlots, shader.slotsExtras->label);
        w_.I32(std::int32_t(shader.slots.size()));
        for (const TextureSlot& slot : shader.slots) {
            const std::size_t s = w_.Begin(Id::TextureSlot, *slot.label);
            w_.String(slot.fileName.Units());
            w_.I32(slot.value0);
            w_.I32(slot.value1);
            w_.End(s);
        }
        // &* takes the address of the stored value or of the shared empty one, so Unknown gets a
        // valid pointer either way.
        w_.Unknown(&*shader.slotsExtras);
        w_.End(slotsAt);

        const std::size_t calcsAt = w_.Begin(Id::UvCalcs, shader.uvCalcsExtras->label);
        w_.I32(std::int32_t(shader.uvCalcs.size()));
        for (const UvCalc& calc : shader.uvCalcs) {
            const std::size_t c = w_.Begin(Id::UvCalc, *calc.label);
            for (std::uint32_t v : calc.values) w_.U32(v);
            w_.End(c);
        }
        w_.Unknown(&*shader.uvCalcsExtras);
        w_.End(calcsAt);

        w_.Unknown(&*shader.extras);
        w_.End(at);
    }

    void PatchSets() {
        const std::size_t setsAt = Open(Id::PatchSets);
        const std::size_t setAt = Open(Id::PatchSet);
        // record9E is a bare int at the start of the patch set, ahead of its body record.
        w_.I32(t_.record9E);
        const std::size_t bodyAt = Open(Id::PatchSetBody);
        IntRecord(Id::RecordA0, t_.recordA0);
        IntRecord(Id::PatchesPerSide, t_.patchesPerSide);
        const std::size_t arrayAt = Open(Id::PatchArray);
        // Patches are written in index order, and a patch's label is looked up by that index.
        // Patches without one get an empty label.
        for (std::size_t i = 0; i < t_.patches.size(); ++i) {
            const auto label = t_.patchLabels.find(int(i));
            Patch(t_.patches[i], label == t_.patchLabels.end() ? kNoLabel : label->second);
        }
        // Closed innermost first, so each End measures a subtree that is already complete.
        Close(Id::PatchArray, arrayAt);
        Close(Id::PatchSetBody, bodyAt);
        Close(Id::PatchSet, setAt);
        Close(Id::PatchSets, setsAt);
    }

    void Patch(const TerrainPatch& p, const std::u16string& label) {
        const std::size_t at = w_.Begin(Id::Patch, label);
        // The field order here is the on-disk layout of a patch record.
        w_.U32(p.flags);
        w_.F32(p.column);
        w_.U32(p.kept1);
        w_.F32(p.row);
        w_.F32(p.float1);
        w_.U32(p.kept2);
        w_.F32(p.float2);
        w_.I32(p.shaderIndex);
        w_.F32(p.u);
        w_.F32(p.v);
        // Scales, shears and rotation follow from the matrix; only it is stored.
        w_.F32(float(TexEntry(p.matrix, 0, 0)));
        w_.F32(float(TexEntry(p.matrix, 0, 1)));
        w_.F32(float(TexEntry(p.matrix, 1, 0)));
        w_.F32(float(TexEntry(p.matrix, 1, 1)));
        w_.F32(p.errorBias);
        w_.End(at);
    }

    // A single shared empty string, so label lookups can return references.
    static inline const std::u16string kNoLabel;
    const CTerrainTile& t_;
    RecordWriter w_;
};

}  // namespace

std::vector<std::uint8_t> EncodeTerrainFile(const CTerrainTile& tile) {
    return TileEncoder(tile).Encode();
}

bool WriteTerrainFileTo(const std::filesystem::path& file, const CTerrainTile& tile,
                        std::string& error) {
    // An unreadable tile is refused before encoding, so a misread file is never saved over the one
    // on disk.
    if (!tile.readable) {
        error = "the terrain file of tile " + tile.tileName + " was not read (" + tile.problem +
                "), so it is not written";
        return false;
    }
    const std::vector<std::uint8_t> bytes = EncodeTerrainFile(tile);
    // errno is read right after the failed call, before any other call can change it.
    if (!plat::WriteFileAtomic(file, bytes.data(), bytes.size())) {
        // The caller names the file. It is replaced whole or not at all.
        error = "the file cannot be written (" + plat::SystemErrorText(errno) +
                "); the tile was kept as it was";
        return false;
    }
    return true;
}

bool WriteTerrainFile(const std::filesystem::path& folder, const CTerrainTile& tile,
                      std::string& error) {
    // With no name there is no file name to build.
    if (tile.tileName.empty()) {
        error = "the tile has no name, so its terrain file cannot be named";
        return false;
    }
    // Per the header, the existing ".t" name in the folder is matched without regard to case.
    return WriteTerrainFileTo(plat::ResolvePath(folder, tile.tileName + ".t"), tile, error);
}

}  // namespace tilvane
