// One MSTS terrain tile as the editor holds it: what its ".t" file says (sample grid
// description, shaders, patches), where its files are, and its loaded height and
// shading grids.
//
// Everything the editor does not understand is kept so that a save writes it back:
// records with unknown ids (under the record they appeared in) and record labels.
// Strings keep their original UTF-16 so that no character is lost on a save.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/geometry/drect.h"
#include "editor/model/terrain/patch_arena.h"
#include "editor/model/textures/texture_mapping.h"

namespace tilvane {

class CTextureRecord;

// A string of the file: its UTF-8 form for paths, display and the model's comparisons,
// and the UTF-16 units exactly as read (written back unchanged). The units are kept
// apart only when the UTF-8 form cannot give them back (an unpaired surrogate, which
// UTF-8 has no form for); every tile names its shaders and textures, so a second copy
// of each string in every tile would be a large part of a route's memory.
struct TerrainString {
    std::string utf8;

    TerrainString() = default;
    explicit TerrainString(std::u16string_view text);
    static TerrainString FromUtf8(const std::string& text);
    std::u16string Units() const;
    bool operator==(const TerrainString& other) const;

private:
    std::shared_ptr<const std::u16string> exactUnits_;  // null: the UTF-8 form gives them
};

// What a record carried beyond what the model knows: its label, and the raw records
// (id, length and body, exactly as in the file) with ids unknown in that place. The
// writer puts the unknown records after the known children of the same record.
struct RecordExtras {
    std::u16string label;
    std::vector<std::vector<std::uint8_t>> unknownChildren;
    bool Empty() const { return label.empty() && unknownChildren.empty(); }
    bool operator==(const RecordExtras&) const = default;
};

// A field that nearly every record of a file leaves empty (labels, kept records), held
// behind a pointer: a route has thousands of tiles with a dozen shaders and slots each,
// and an empty field then costs one pointer instead of a string or a list. Reads as the
// empty value when unset; copies copy the value.
template <typename T>
class SparseField {
public:
    SparseField() = default;
    SparseField(const SparseField& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    SparseField(SparseField&&) noexcept = default;
    SparseField& operator=(const SparseField& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    SparseField& operator=(SparseField&&) noexcept = default;

    const T& operator*() const { return value_ ? *value_ : Empty(); }
    const T* operator->() const { return &**this; }
    // The value, made empty first when unset.
    T& Edit() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }
    bool operator==(const SparseField& other) const { return **this == *other; }

private:
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    std::unique_ptr<T> value_;
};

struct TextureSlot {
    TerrainString fileName;
    std::int32_t value0 = 0;  // kept from the file (the editor writes 1)
    std::int32_t value1 = 0;  // kept from the file (0 for the main texture, 1 for microtex)
    CTextureRecord* record = nullptr;  // shared texture of this name; set after reading
    SparseField<std::u16string> label;
};

struct UvCalc {
    std::array<std::uint32_t, 4> values{};
    SparseField<std::u16string> label;
    bool operator==(const UvCalc&) const = default;
};

// A tile's arrays in its list's arena (see patch_arena.h): the shaders, their slots and
// calculations are a dozen small arrays in every tile, and from the heap they would be
// thousands of pages touched one by one when a route loads.
template <typename T>
using TileArray = std::vector<T, PatchAllocator<T>>;

struct TerrainShader {
    TerrainShader() = default;
    // A shader whose slots and calculations go where `place` puts its memory.
    template <typename T>
    explicit TerrainShader(const PatchAllocator<T>& place) : slots(place), uvCalcs(place) {}

    TerrainString name;
    TileArray<TextureSlot> slots;
    TileArray<UvCalc> uvCalcs;
    SparseField<RecordExtras> extras;       // of the shader record itself
    SparseField<RecordExtras> slotsExtras;  // of its slot list
    SparseField<RecordExtras> uvCalcsExtras;
};

struct TerrainPatch {
    std::uint32_t flags = 0;  // bit 0 "Draw"; any bit of the top byte: water overlay
    float column = 0;
    std::uint32_t kept1 = 0;  // written back as read
    float row = 0;
    float float1 = 0;
    std::uint32_t kept2 = 0;  // written back as read
    float float2 = 0;
    std::int32_t shaderIndex = 0;
    float u = 0;
    float v = 0;
    TextureMatrix matrix;  // [0][0], [0][1], [1][0], [1][1], as the file has them
    float errorBias = 0;
    // The matrix decomposed; not stored in the file.
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0, rotation = 0;
    int standardMapping = 0;
    // A patch record's label lives in the tile's patchLabels: almost no file has one, and
    // a string in each of a route's patches would cost more than the patch's own fields.

    bool DrawsWater() const { return (flags & 0xFF000000u) != 0; }
};

// A tile's patches; a tile list keeps them in its arena.
using PatchArray = TileArray<TerrainPatch>;

// Optional single values: present or not.
struct OptionalFloat {
    bool present = false;
    float value = 0;
    bool operator==(const OptionalFloat&) const = default;
};

class CTerrainTile {
public:
    // Identity and files, set by the route scan.
    std::string fileName;               // height file name as found ("<tile name>_y.raw", any case)
    std::string tileName;               // fileName without its "_y.raw"
    // Resolved paths of the "_y.raw" file and of the ".t" file (which may not exist), as
    // text: a path object keeps a list of its components on the heap, some 700 bytes a
    // path, and a route's thousands of tiles are written into memory fresh as it loads.
    std::string heightFile;
    std::string terrainFile;
    int x = 0, z = 0;                   // south-west corner, tiles
    int size = 1;                       // tiles a side

    // A tile whose ".t" file is missing or malformed is kept in the list so that the
    // route's extent is right, but it is never drawn, edited or written.
    bool readable = false;
    std::string problem;  // why it is not readable

    bool modified = false;

    // Loaded samples (see height_samples.h).
    bool loaded = false;
    std::vector<std::uint16_t> heights;  // gridCount² samples, north row first
    std::vector<std::uint8_t> normals;   // gridCount² shading-palette indices
    std::string sampleProblem;           // why the last sample load failed

    // The ".t" file's contents.
    OptionalFloat record89;
    bool hasWater = false;
    std::array<float, 4> waterLevel{};  // south-west, south-east, north-east, north-west
    OptionalFloat record8A;
    int gridCount = 256;
    OptionalFloat record8D;
    float floor = 0;
    float scale = 1;
    float gridSpacing = 8;
    // Bodies of the kept records (label-length byte included), written back unchanged.
    std::optional<std::vector<std::uint8_t>> block119, block11A;
    std::array<std::optional<TerrainString>, 4> sampleFiles;
    TileArray<TerrainShader> shaders;
    std::int32_t record9E = 0;
    std::int32_t recordA0 = 0;
    int patchesPerSide = 16;
    PatchArray patches;  // n * n, north-west first, row by row
    // The labels of the patch records that have one, by patch index; written back with
    // their patches.
    std::map<int, std::u16string> patchLabels;

    // Labels and unknown children of the records that occur once per file, by id.
    std::map<std::uint32_t, RecordExtras> extras;
    // Records after the end of the tile record, kept as they were.
    std::vector<std::vector<std::uint8_t>> trailingRecords;

    // A standard tile has 16 patches a side and keeps its shaders in two halves.
    bool IsStandard() const { return patchesPerSide == 16; }
    int ShaderCount() const { return int(shaders.size()); }
    // Shaders that patches refer to: the first half on a standard tile, all otherwise.
    int PatchShaderCount() const { return IsStandard() ? ShaderCount() / 2 : ShaderCount(); }

    DRect GetWorldRect() const;
    // Patch 0 is the north-west patch; west to east in a row, rows north to south.
    DRect GetPatchRect(int index) const;

    // Removes the shaders (and on a standard tile their partners) that no patch uses,
    // renumbering the patches' shader indices.
    void DropUnusedShaders();

    // Patches whose shader's first slot names `name` (exact comparison).
    int CountTextureUses(const std::string& name) const;

    // The patch's main texture record, or null when it has none.
    CTextureRecord* PatchTexture(int patchIndex) const;
};

}  // namespace tilvane
