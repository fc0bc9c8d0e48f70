// The texture edit operations: assigning textures to patches, resetting, turning,
// mirroring and randomizing their mappings, the texture drags and the pastes.
#include "editor/app/edit_ops/route_edit_ops.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "editor/app/state/tilvane_app.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "platform/text.h"

namespace tilvane {

namespace texture_edit {

double Wrap(double value) {
    double r = std::fmod(value, 1.0);
    if (r < 0) r += 1;
    return r;
}

// Rebuilds the matrix from the patch's offset, scales, shears and rotation. Every edit below that
// changes those fields calls this last, so the matrix follows them.
void Recompose(TerrainPatch& patch) {
    const float uv[2] = {patch.u, patch.v};
    ComposeTextureMatrix(&patch.matrix, uv, patch.scaleX, patch.scaleY, patch.shearX, patch.shearY,
                         patch.rotation, &patch.standardMapping);
}

// The reverse direction: after the matrix is set directly (reset, paste), this recovers scales,
// shears and rotation from it, so later turns and mirrors start from the matrix's values.
void Decompose(TerrainPatch& patch) {
    const float uv[2] = {patch.u, patch.v};
    DecomposeTextureMatrix(patch.matrix, uv, &patch.scaleX, &patch.scaleY, &patch.shearX,
                           &patch.shearY, &patch.rotation, &patch.standardMapping);
}

namespace {

// M·(x, y) with the patch's texture matrix.
void Apply(const TextureMatrix& m, double x, double y, double& outX, double& outY) {
    outX = TexEntry(m, 0, 0) * x + TexEntry(m, 0, 1) * y;
    outY = TexEntry(m, 1, 0) * x + TexEntry(m, 1, 1) * y;
}

}  // namespace

// Turns the offset about the patch centre rather than the texture origin. Example: with the matrix
// at 1/16 and u = v = 0, the centre is at (0.5, 0.5) and the corner at (-0.5, -0.5) from it. A
// quarter turn puts the corner at (1, 0), which wraps to (0, 0).
void TurnOffsets(TerrainPatch& patch, double radians) {
    double mx, my;
    Apply(patch.matrix, 8, 8, mx, my);
    const double cx = Wrap(patch.u + mx), cy = Wrap(patch.v + my);  // the centre's texture point
    Apply(patch.matrix, -8, -8, mx, my);
    const double sx = mx, sy = my;  // the patch corner, relative to the centre
    const double c = std::cos(radians), s = std::sin(radians);
    patch.u = float(Wrap(cx + sx * c - sy * s));
    patch.v = float(Wrap(cy + sx * s + sy * c));
}

// Use counts are kept only for loaded tiles; a null record counts nothing.
void CountSlotUse(const CTerrainTile& tile, CTextureRecord* record) {
    if (tile.loaded && record != nullptr) ++record->useCount;
}

void PointSlotAt(const CTerrainTile& tile, TextureSlot& slot, CTextureRecord& record) {
    CTextureRecord* old = slot.record;
    slot.fileName = TerrainString::FromUtf8(record.name);
    slot.record = &record;
    // The new use first, so a slot that keeps its record never passes through 0.
    CountSlotUse(tile, &record);
    // When the old record loses its last use, its bitmaps are freed.
    if (tile.loaded && old != nullptr && --old->useCount == 0) old->ReleaseBitmaps();
}

}  // namespace texture_edit

using namespace texture_edit;

namespace {

// Every per-patch operation checks this first. An unreadable tile, or an index outside its
// patches, is skipped without change.
bool IsEditablePatch(const CTerrainTile& tile, int index) {
    return tile.readable && index >= 0 && std::size_t(index) < tile.patches.size();
}

// True when any patch of the tile refers to either shader. Used to find a shader, or a pair, that
// can be repointed without touching other patches.
bool PatchUsesShader(const CTerrainTile& tile, int shader, int partner) {
    for (const TerrainPatch& p : tile.patches)
        if (p.shaderIndex == shader || p.shaderIndex == partner) return true;
    return false;
}

TextureSlot MakeSlot(const std::string& name, std::int32_t v0, std::int32_t v1,
                     CTextureRecord* record) {
    TextureSlot slot;
    slot.fileName = TerrainString::FromUtf8(name);
    slot.value0 = v0;
    slot.value1 = v1;
    slot.record = record;
    return slot;
}

UvCalc MakeUvCalc(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    UvCalc calc;
    calc.values = {a, b, c, d};
    return calc;
}

// The uv calc holds raw 32-bit words, so the float's bit pattern is copied unchanged rather than
// converted.
std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Inserts a shader at `at`, keeping every patch on the shader it referred to.
void InsertShader(CTerrainTile& tile, int at, TerrainShader shader) {
    tile.shaders.insert(tile.shaders.begin() + at, std::move(shader));
    // Example: inserting at 2 moves a patch on shader 3 to 4 and leaves a patch on shader 1 alone.
    for (TerrainPatch& p : tile.patches)
        if (p.shaderIndex >= at) ++p.shaderIndex;
}

// Rotation is folded back once it passes π + 0.1 either way, by one full turn (2π as a float).
constexpr double kDegree = 0.0174532925199;
constexpr double kTurnLimit = 3.241592653589793;
constexpr double kFullTurn = 6.2831855;

}  // namespace

// The limit counts UTF-16 units, not UTF-8 bytes: ten accented letters are 20 bytes but 10 units.
bool FitsTerrainString(const std::string& name) {
    return plat::Utf8ToUtf16(name).size() <= std::size_t(kMaxTerrainNameLength);
}

CRouteEditOps::CRouteEditOps(RouteEditParts parts)
    : parts_(std::move(parts)), randomState_(std::uint32_t(std::time(nullptr))) {}

// A linear congruential step. The answer is bits 16 to 30 of the state, so it lies in 0..32767.
// The seed comes from the clock, so each run gives a different sequence.
int CRouteEditOps::NextRandom() {
    randomState_ = randomState_ * 214013u + 2531011u;
    return int((randomState_ >> 16) & 0x7FFF);
}

template <class F>
DRect CRouteEditOps::ForEachSelected(F&& f) {
    DRect result{};
    CTerrainTile* tile = nullptr;
    int index = 0;
    for (DRect r = parts_.selection.First(tile, index); tile != nullptr;
         r = parts_.selection.Next(tile, index)) {
        DRect::Union(result, result, r);
        if (!IsEditablePatch(*tile, index)) continue;
        f(*tile, index);
        tile->modified = true;
    }
    parts_.setModified(true);
    return result;
}

DRect CRouteEditOps::AssignTexture(CTerrainTile& tile, int patchIndex, CTextureRecord* record,
                                   int /*distantStyle*/) {
    // A null record, a name too long for a terrain string, or a patch that cannot be edited
    // changes nothing and answers an empty rectangle.
    if (!IsEditablePatch(tile, patchIndex) || record == nullptr || !FitsTerrainString(record->name))
        return {};
    TerrainPatch& patch = tile.patches[std::size_t(patchIndex)];
    const DRect rect = tile.GetPatchRect(patchIndex);
    const bool standard = tile.IsStandard();
    const int g = tile.ShaderCount();
    const int h = g / 2;
    // Standard tiles keep shaders in pairs, i with i + h, and their patches point only into the
    // first half. Other tiles let a patch use any shader. Example: with 6 shaders, h is 3, patches
    // use 0..2, and the partners are 3..5.
    const int patchShaders = standard ? h : g;
    auto finish = [&] {
        tile.DropUnusedShaders();
        tile.modified = true;
        parts_.setModified(true);
        return rect;
    };

    // 1. A shader that already has the texture.
    for (int i = 0; i < patchShaders; ++i) {
        const TerrainShader& s = tile.shaders[std::size_t(i)];
        if (!s.slots.empty() && s.slots[0].record == record) {
            patch.shaderIndex = i;
            return finish();
        }
    }
    // 2. A shader (pair) that no patch uses takes the texture.
    for (int i = 0; i < patchShaders; ++i) {
        const int partner = standard ? i + h : -1;
        if (PatchUsesShader(tile, i, partner)) continue;
        TerrainShader& s = tile.shaders[std::size_t(i)];
        // A shader with no slots cannot take the texture, nor can a pair whose partner has none.
        if (s.slots.empty()) continue;
        if (standard && tile.shaders[std::size_t(partner)].slots.empty()) continue;
        PointSlotAt(tile, s.slots[0], *record);
        if (standard) PointSlotAt(tile, tile.shaders[std::size_t(partner)].slots[0], *record);
        patch.shaderIndex = i;
        return finish();
    }
    if (!standard) {
        // 3. A new "TexDiff" at the end.
        TerrainShader s;
        s.name = TerrainString::FromUtf8("TexDiff");
        s.slots.push_back(MakeSlot(record->name, 1, 0, record));
        s.uvCalcs.push_back(MakeUvCalc(1, 0, 0, 0));
        tile.shaders.push_back(std::move(s));
        CountSlotUse(tile, record);
        // The new shader sits at the old count, g.
        patch.shaderIndex = g;
        return finish();
    }
    // 4. A new pair: "DetailTerrain" closes the first half and "AlphaTerrain" the second,
    // so shader i still pairs with shader i + half the count. (A file with an odd count
    // keeps its odd shader last, outside both halves.)
    CTextureRecord* microtex = parts_.textures.FindTexture("microtex.ace");
    // Without a loaded microtex.ace, the detail slot points at the assigned record, though its
    // file name still says microtex.ace.
    if (microtex == nullptr) microtex = record;
    TerrainShader detail;
    detail.name = TerrainString::FromUtf8("DetailTerrain");
    detail.slots.push_back(MakeSlot(record->name, 1, 0, record));
    detail.slots.push_back(MakeSlot("microtex.ace", 1, 1, microtex));
    detail.uvCalcs.push_back(MakeUvCalc(1, 0, 0, 0));
    detail.uvCalcs.push_back(MakeUvCalc(2, 0, 1, FloatBits(32.0f)));
    TerrainShader alpha;
    alpha.name = TerrainString::FromUtf8("AlphaTerrain");
    alpha.slots.push_back(MakeSlot(record->name, 1, 0, record));
    alpha.uvCalcs.push_back(MakeUvCalc(1, 0, 0, 0));
    // The detail shader goes to the end of the first half. Alpha goes at 2h + 1 because this
    // insert shifts the old second half up by one. Example: with 6 shaders, detail lands at 3, the
    // old 3..5 move to 4..6, and alpha lands at 7. The new half is 4, so 3 pairs with 7.
    InsertShader(tile, h, std::move(detail));
    InsertShader(tile, 2 * h + 1, std::move(alpha));
    // Three slots were added: two name the record and one names microtex, so the record is counted
    // twice.
    CountSlotUse(tile, record);
    CountSlotUse(tile, microtex);
    CountSlotUse(tile, record);
    patch.shaderIndex = h;
    return finish();
}

DRect CRouteEditOps::AssignSelected(CTextureRecord* record, int distantStyle) {
    return ForEachSelected([&](CTerrainTile& tile, int index) {
        // Reset first, so the new texture starts with the default mapping; the KeepOrientation
        // form below keeps the current one.
        ResetTransform(tile, index);
        AssignTexture(tile, index, record, distantStyle);
    });
}

DRect CRouteEditOps::AssignSelectedKeepOrientation(CTextureRecord* record, int distantStyle) {
    return ForEachSelected(
        [&](CTerrainTile& tile, int index) { AssignTexture(tile, index, record, distantStyle); });
}

DRect CRouteEditOps::ResetTransform(CTerrainTile& tile, int patchIndex) {
    if (!IsEditablePatch(tile, patchIndex)) return {};
    TerrainPatch& patch = tile.patches[std::size_t(patchIndex)];
    const double d = TheApp().settings.defaultScale;
    Matrix4 scaled;
    // The scale is defaultScale/16. With d = 1 the offset is 0; with d = 2 the scale is 1/8 and
    // the offset is -0.5, left unwrapped.
    scaled.Scale(d * 0.0625, d * 0.0625, 1);
    patch.matrix = TextureMatrix(scaled);
    patch.v = float((1 - d) * 0.5);
    patch.u = patch.v;
    Decompose(patch);
    tile.modified = true;
    parts_.setModified(true);
    return tile.GetPatchRect(patchIndex);
}

DRect CRouteEditOps::ResetSelected() {
    return ForEachSelected([&](CTerrainTile& tile, int index) { ResetTransform(tile, index); });
}

DRect CRouteEditOps::RotateSelected(int /*distantStyle*/, int degrees) {
    return ForEachSelected([&](CTerrainTile& tile, int index) {
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        // A patch with one mirrored axis (scaleX·scaleY < 0) turns by the negated angle.
        const int a = patch.scaleX * patch.scaleY < 0 ? -degrees : degrees;
        const double theta = a * kDegree;
        TurnOffsets(patch, theta);
        patch.rotation = float(patch.rotation + theta);
        // Example: a rotation of 3.0 plus 15° (0.2618) is 3.2618, which is above the limit, so it
        // becomes -3.0214.
        if (patch.rotation > kTurnLimit)
            patch.rotation = float(patch.rotation - kFullTurn);
        else if (patch.rotation < -kTurnLimit)
            patch.rotation = float(patch.rotation + kFullTurn);
        Recompose(patch);
    });
}

DRect CRouteEditOps::MirrorSelected(int /*distantStyle*/, int axis) {
    return ForEachSelected([&](CTerrainTile& tile, int index) {
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        // Axis 0 flips X and axis 1 flips Y. Any other value only recomposes.
        if (axis == 0)
            patch.scaleX = -patch.scaleX;
        else if (axis == 1)
            patch.scaleY = -patch.scaleY;
        Recompose(patch);
    });
}

DRect CRouteEditOps::RandomizeSelected() {
    return ForEachSelected([&](CTerrainTile& tile, int index) {
        ResetTransform(tile, index);
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        const int r1 = NextRandom(), r2 = NextRandom(), r3 = NextRandom();
        // After the reset, each axis flips with an even chance. The rotation is one of four
        // quarter turns: r3 = 20000 gives 2.44, truncated to 2, which is π.
        if (r1 / 32767.0 > 0.5) patch.scaleY = -patch.scaleY;
        if (r2 / 32767.0 > 0.5) patch.scaleX = -patch.scaleX;
        patch.rotation = float(std::trunc(r3 / 32768.0 * 4) * 1.5707964);
        Recompose(patch);
    });
}

DRect CRouteEditOps::DragOffset(const Vec3& displacement) {
    CTerrainTile* first = nullptr;
    int firstIndex = 0;
    parts_.selection.First(first, firstIndex);
    // With no selection, or a first tile with no patches per side, nothing moves, but the document
    // is still marked modified.
    if (first == nullptr || first->patchesPerSide <= 0) {
        parts_.setModified(true);
        return {};
    }
    // k is one over the first tile's patch width, size·2048/patchesPerSide. Size 1 with 16 patches
    // per side gives 128, so k = 1/128. All selected patches use this k.
    const double k = 1.0 / (first->size * 2048.0 / first->patchesPerSide);
    // The cursor's x is negated, and both axes are scaled by 16.
    const double dx = -16 * displacement.x, dy = 16 * displacement.z;
    const Vec3 previous = anchor;
    const DRect result = ForEachSelected([&](CTerrainTile& tile, int index) {
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        const TextureMatrix& m = patch.matrix;
        // Back to where the drag started, then to the cursor's displacement.
        double ox = TexEntry(m, 0, 0) * previous.x + TexEntry(m, 0, 1) * previous.y;
        double oy = TexEntry(m, 1, 0) * previous.x + TexEntry(m, 1, 1) * previous.y;
        patch.u = float(Wrap(patch.u - k * ox));
        patch.v = float(Wrap(patch.v - k * oy));
        ox = TexEntry(m, 0, 0) * dx + TexEntry(m, 0, 1) * dy;
        oy = TexEntry(m, 1, 0) * dx + TexEntry(m, 1, 1) * dy;
        patch.u = float(Wrap(patch.u + k * ox));
        patch.v = float(Wrap(patch.v + k * oy));
        Recompose(patch);
    });
    // Each call takes back the shift that anchor recorded and applies the new one. The value
    // passed is therefore the total since the drag began, not a step.
    anchor = Vec3{dx, dy, displacement.z};
    return result;
}

DRect CRouteEditOps::DragRotate(const Vec3& pixels) {
    // 0.1° per pixel, so 100 pixels turn 10°. Unlike the anchored drags, each call adds its own
    // angle. There is no mirror sign check and no folding of the rotation.
    const double theta = pixels.z * 0.0017453292519900002;
    return ForEachSelected([&](CTerrainTile& tile, int index) {
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        TurnOffsets(patch, theta);
        patch.rotation = float(patch.rotation + theta);
        Recompose(patch);
    });
}

DRect CRouteEditOps::DragScale(const Vec3& pixels) {
    const Vec3 previous = anchor;
    const DRect result = ForEachSelected([&](CTerrainTile& tile, int index) {
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        // A factor of 0 (exactly 100 pixels) cannot be undone; it is left as it is.
        if (previous.x != 100) patch.scaleX = float(patch.scaleX / (1 - previous.x / 100));
        if (previous.z != 100) patch.scaleY = float(patch.scaleY / (1 - previous.z / 100));
        // The last factor is divided out and the new one applied. With anchor x 20 and pixels x
        // 50, scaleX goes ×1/0.8, then ×0.5. At 200 pixels the factor is -1, which mirrors the
        // axis.
        patch.scaleX = float(patch.scaleX * (1 - pixels.x / 100));
        patch.scaleY = float(patch.scaleY * (1 - pixels.z / 100));
        Recompose(patch);
    });
    anchor = pixels;
    return result;
}

DRect CRouteEditOps::DragShear(const Vec3& pixels) {
    const Vec3 previous = anchor;
    const DRect result = ForEachSelected([&](CTerrainTile& tile, int index) {
        TerrainPatch& patch = tile.patches[std::size_t(index)];
        // 0.01 shear per pixel, also measured from the drag's start through anchor.
        patch.shearX = float(patch.shearX - previous.x * 0.01 + pixels.x * 0.01);
        patch.shearY = float(patch.shearY - previous.z * 0.01 + pixels.z * 0.01);
        Recompose(patch);
    });
    anchor = pixels;
    return result;
}

CTextureRecord* CRouteEditOps::PasteBitmapIntoTexture(int x0, int y0, int x1, int y1,
                                                      const plat::PixelBuffer& source,
                                                      CTextureRecord& record) {
    // The document is marked modified before the paste, and the paste changes the shown season's
    // picture of the record.
    parts_.setModified(true);
    return SetTextureBitmap(x0, y0, x1, y1, source, record, parts_.season);
}

void CRouteEditOps::PastePatchState(CTerrainTile& tile, int patchIndex,
                                    const PatchTextureState& state) {
    if (!IsEditablePatch(tile, patchIndex)) return;
    // The texture goes in first, since assigning may move the patch to another shader. The matrix
    // and offset then replace the patch's mapping. A null texture keeps the shader and copies only
    // the mapping.
    if (state.texture != nullptr)
        AssignTexture(tile, patchIndex, state.texture, tile.patchesPerSide == 4);
    TerrainPatch& patch = tile.patches[std::size_t(patchIndex)];
    patch.matrix = state.matrix;
    patch.u = state.u;
    patch.v = state.v;
    Decompose(patch);
    tile.modified = true;
    parts_.setModified(true);
}

}  // namespace tilvane
