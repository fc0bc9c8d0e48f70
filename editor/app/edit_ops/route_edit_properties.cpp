// Applying a changed row of the tile and patch page to the selected patches and their
// tiles, by row id.
//
// Shader indices and slot and UvCalc counts come from terrain files, and a distant-
// mountain tile has no partner half: every row checks that the shader, slot or UvCalc it
// writes exists and leaves the patch alone otherwise.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "editor/property_tree/tile_property_sheet.h"

namespace tilvane {

using namespace texture_edit;

namespace {

// A number, or none for the mixed value (at or below -199000) and anything not a number.
std::optional<double> Number(const PropertyValue& value) {
    double x;
    if (value.kind() == PropertyValue::Kind::Double)
        x = value.AsDouble();
    else if (value.kind() == PropertyValue::Kind::Integer)
        x = value.AsInt();
    else
        return std::nullopt;
    if (!std::isfinite(x) || x <= -199000) return std::nullopt;
    return x;
}

// A number that a float field can hold.
std::optional<float> Float(const PropertyValue& value) {
    const std::optional<double> x = Number(value);
    if (!x || std::fabs(*x) > FLT_MAX) return std::nullopt;
    return float(*x);
}

std::optional<std::int32_t> Int(const PropertyValue& value) {
    const std::optional<double> x = Number(value);
    if (!x || *x > 2147483647.0) return std::nullopt;
    return std::int32_t(*x);
}

// 0 or 1 from a check row; its indeterminate state (and anything else) is mixed.
std::optional<bool> Check(const PropertyValue& value) {
    const std::optional<double> x = Number(value);
    if (!x || (*x != 0 && *x != 1)) return std::nullopt;
    return *x == 1;
}

// A name, or none for the mixed value (empty, or one blank).
std::optional<std::string> Name(const PropertyValue& value) {
    if (value.kind() != PropertyValue::Kind::Text) return std::nullopt;
    const std::string& t = value.AsText();
    if (t.empty() || t == " ") return std::nullopt;
    return t;
}

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The patch's shader (section 0) or its partner in the second half of a standard tile
// (section 1); null when that shader does not exist.
TerrainShader* SectionShader(CTerrainTile& tile, const TerrainPatch& patch, int section) {
    const int own = patch.shaderIndex;
    if (own < 0 || own >= tile.PatchShaderCount()) return nullptr;
    if (section == 0) return &tile.shaders[std::size_t(own)];
    if (!tile.IsStandard()) return nullptr;
    const int partner = own + tile.ShaderCount() / 2;
    if (partner >= tile.ShaderCount()) return nullptr;
    return &tile.shaders[std::size_t(partner)];
}

}  // namespace

DRect CRouteEditOps::SetSelectedProperty(CTextureRecord* /*unused*/, int id,
                                         const PropertyValue& value) {
    CTerrainTile* tile = nullptr;
    int index = 0;
    for (parts_.selection.First(tile, index); tile != nullptr; parts_.selection.Next(tile, index)) {
        if (!tile->readable || index < 0 || std::size_t(index) >= tile->patches.size()) continue;
        ApplyProperty(*tile, index, id, value);
        // Marked whether or not the value applied: a mixed value still counts as an edit.
        tile->modified = true;
    }
    parts_.setModified(true);
    return parts_.selection.Bounds();
}

void CRouteEditOps::ApplyProperty(CTerrainTile& tile, int patchIndex, int id,
                                  const PropertyValue& value) {
    TerrainPatch& patch = tile.patches[std::size_t(patchIndex)];
    auto setFloat = [&](float& field) {
        if (const auto f = Float(value)) field = *f;
    };
    auto setOptional = [&](OptionalFloat& field) {
        if (const auto f = Float(value)) field = {true, *f};
    };
    auto setWater = [&](int corner) {
        if (const auto f = Float(value)) {
            tile.waterLevel[std::size_t(corner)] = *f;
            tile.hasWater = true;
        }
    };
    auto setMapping = [&](float& field, double factor) {
        if (const auto f = Float(value)) {
            field = float(*f * factor);
            Recompose(patch);
        }
    };
    auto setMatrixEntry = [&](int row, int col) {
        if (const auto f = Float(value)) {
            TexEntry(patch.matrix, row, col) = *f;
            Decompose(patch);
        }
    };

    switch (id) {
    case kTilePropRecord89:
        setOptional(tile.record89);
        return;
    // The water corners are stored south-west, south-east, north-east, north-west.
    case kTilePropWaterSoutheast:
        setWater(1);
        return;
    case kTilePropWaterSouthwest:
        setWater(0);
        return;
    case kTilePropWaterNortheast:
        setWater(2);
        return;
    case kTilePropWaterNorthwest:
        setWater(3);
        return;
    case kTilePropRecord8A:
        setOptional(tile.record8A);
        return;
    // The grid count is never applied: a loaded tile's height and shading grids were
    // made for the count it has, and the row is only ever shown read-only.
    case kTilePropGridcount:
        return;
    case kTilePropRecord8D:
        setOptional(tile.record8D);
        return;
    case kTilePropFloor:
        setFloat(tile.floor);
        return;
    case kTilePropScale:
        setFloat(tile.scale);
        return;
    case kTilePropCeiling:
        if (const auto f = Float(value)) tile.scale = float((*f - double(tile.floor)) / 65536);
        return;
    case kTilePropGridSpacing:
        setFloat(tile.gridSpacing);
        return;
    case kTilePropRecord9E:
        if (const auto i = Int(value)) tile.record9E = *i;
        return;
    case kTilePropRecordA0:
        if (const auto i = Int(value)) tile.recordA0 = *i;
        return;
    case kPatchPropWaterdraw:
        if (const auto on = Check(value)) {
            if (*on)
                patch.flags |= 0x010000C0u;
            else
                patch.flags &= ~0x010000C0u;
        }
        return;
    case kPatchPropFloat1:
        setFloat(patch.float1);
        return;
    case kPatchPropFloat2:
        setFloat(patch.float2);
        return;
    case kPatchPropU:
        if (const auto f = Float(value)) {
            patch.u = *f;
            Decompose(patch);
        }
        return;
    case kPatchPropV:
        if (const auto f = Float(value)) {
            patch.v = *f;
            Decompose(patch);
        }
        return;
    case kPatchPropMatrix00:
        setMatrixEntry(0, 0);
        return;
    case kPatchPropMatrix01:
        setMatrixEntry(0, 1);
        return;
    case kPatchPropMatrix10:
        setMatrixEntry(1, 0);
        return;
    case kPatchPropMatrix11:
        setMatrixEntry(1, 1);
        return;
    case kPatchPropErrorBias:
        setFloat(patch.errorBias);
        return;
    case kPatchPropSection0:
    case kPatchPropSection1: {
        const auto name = Name(value);
        TerrainShader* shader = SectionShader(tile, patch, id - kPatchPropSection0);
        if (name && shader && FitsTerrainString(*name))
            shader->name = TerrainString::FromUtf8(*name);
        return;
    }
    case kPatchPropTexture: {
        const auto name = Name(value);
        if (!name) return;
        if (CTextureRecord* record = parts_.textures.FindTexture(*name))
            AssignTexture(tile, patchIndex, record, !tile.IsStandard());
        return;
    }
    case kPatchPropTexture + 1:
    case kPatchPropTexture + 2:
    case kPatchPropTexture + 3: {
        const int k = id - kPatchPropTexture;
        const auto name = Name(value);
        if (!name) return;
        CTextureRecord* record = parts_.textures.FindTexture(*name);
        TerrainShader* shader = SectionShader(tile, patch, k / 2);
        const std::size_t slot = std::size_t(k % 2);
        if (record && shader && slot < shader->slots.size() && FitsTerrainString(record->name))
            PointSlotAt(tile, shader->slots[slot], *record);
        return;
    }
    case kPatchPropDraw:
        // A ticked "Draw" box is a drawn patch: bit 0 clear.
        if (const auto on = Check(value)) {
            if (*on)
                patch.flags &= ~1u;
            else
                patch.flags |= 1u;
        }
        return;
    case kPatchPropScaleX:
        setMapping(patch.scaleX, 0.0625);
        return;
    case kPatchPropScaleY:
        setMapping(patch.scaleY, 0.0625);
        return;
    case kPatchPropShearX:
        setMapping(patch.shearX, 1);
        return;
    case kPatchPropShearY:
        setMapping(patch.shearY, 1);
        return;
    case kPatchPropRotation:
        if (const auto f = Number(value)) {
            TurnOffsets(patch, *f - patch.rotation);
            patch.rotation = float(*f);
            Recompose(patch);
        }
        return;
    default:
        break;
    }
    // The UvCalc rows: 178 + 10 v + 2 s + t is value v of UvCalc t of section s.
    if (id >= kPatchPropUvCalcA && id < kPatchPropTiling + 4 && (id - kPatchPropUvCalcA) % 10 < 4) {
        const int which = (id - kPatchPropUvCalcA) / 10;
        const int k = (id - kPatchPropUvCalcA) % 10;
        TerrainShader* shader = SectionShader(tile, patch, k / 2);
        const std::size_t calc = std::size_t(k % 2);
        if (!shader || calc >= shader->uvCalcs.size()) return;
        std::uint32_t& field = shader->uvCalcs[calc].values[std::size_t(which)];
        if (which == 3) {
            if (const auto f = Float(value)) field = Bits(*f);
        } else if (const auto i = Int(value)) {
            field = std::uint32_t(*i);
        }
    }
}

}  // namespace tilvane
