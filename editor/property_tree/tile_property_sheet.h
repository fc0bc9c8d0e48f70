// The texture editor's "Object" page: the properties of the selected patches and of the
// tiles they lie on, built on the property tree and filled from the patch selection. A
// row shows a value only when every selected patch (or its tile) agrees on it, else the
// mixed value. Rows that expose the terrain file's raw values are shown only with the
// program's hidden switch. Changed rows go back by id to the texture edit operations.
#pragma once

#include "editor/property_tree/unit_value.h"

namespace tilvane {

class CPatchSelection;
class CPropertyTreeCtrl;
class CTextureList;

// Row ids (also the ids the edit operations apply by).
enum TilePropertyId : int {
    kTilePropWater = 110,  // category of the four water rows
    kTilePropFilename = 111,
    kTilePropWorldX = 112,
    kTilePropWorldY = 113,
    kTilePropDelta = 114,
    kTilePropRecord89 = 115,
    kTilePropWaterSoutheast = 116,
    kTilePropWaterSouthwest = 117,
    kTilePropWaterNortheast = 118,
    kTilePropWaterNorthwest = 119,
    kTilePropRecord8A = 120,
    kTilePropGridcount = 121,
    kTilePropRecord8D = 122,
    kTilePropFloor = 123,
    kTilePropScale = 124,
    kTilePropCeiling = 125,
    kTilePropGridSpacing = 126,
    kTilePropTextureCount = 127,
    kTilePropRecord9E = 128,
    kTilePropRecordA0 = 129,
    kPatchPropWaterdraw = 130,
    kPatchPropColumn = 131,
    kPatchPropRow = 133,
    kPatchPropFloat1 = 134,
    kPatchPropFloat2 = 136,
    kPatchPropU = 138,
    kPatchPropV = 139,
    kPatchPropMatrix00 = 140,
    kPatchPropMatrix01 = 141,
    kPatchPropMatrix10 = 142,
    kPatchPropMatrix11 = 143,
    kPatchPropErrorBias = 144,
    kPatchPropSection0 = 145,  // the patch's shader
    kPatchPropSection1 = 146,  // its partner in a standard tile's second half
    kPatchPropTexture = 147,   // 147 + 2 section + slot
    kPatchPropUvCalcA = 178,   // 178 + 2 section + slot: the UvCalc's first value
    kPatchPropUvCalcB = 188,
    kPatchPropUvCalcC = 198,
    kPatchPropTiling = 208,  // the fourth value, a float
    kPatchPropDraw = 218,
    kPatchPropScaleX = 219,
    kPatchPropScaleY = 220,
    kPatchPropShearX = 221,
    kPatchPropShearY = 222,
    kPatchPropRotation = 223,
};

// What of the application's settings the page follows.
struct TilePropertyOptions {
    bool rawValues = false;          // the hidden switch ("qadri" on the command line)
    int distanceUnit = kUnitMetres;  // display unit of the length rows
    int angleUnit = kUnitDegrees;    // of the rotation row
};

// Builds the page's rows when the tree does not hold them yet (all hidden), then fills
// them from the selection: shown, hidden or read-only as the options say. Without
// selected patches every row is hidden.
void ShowTileProperties(const CPatchSelection& selection, const CTextureList& textures,
                        CPropertyTreeCtrl& tree, const TilePropertyOptions& options);

}  // namespace tilvane
