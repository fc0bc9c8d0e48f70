// The tile and patch page: its rows, and their values from the selected patches.
#include "editor/property_tree/tile_property_sheet.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "editor/property_tree/property_items.h"
#include "platform/text.h"

namespace tilvane {

namespace {

// When a row is shown.
enum class Shown {
    // Always rows are unhidden on every fill; the two switch kinds follow the filler's rawValues
    // option, hidden while it is off.
    Always,
    Switch,          // only with the hidden switch
    ReadOnlySwitch,  // read-only with the switch, else hidden
};

// One row of the page as Builder creates it; ids find rows again later through FindItem.
struct RowSpec {
    int id;
    const char* label;
    const char* info;  // null: the label
    enum Kind {
        Category,
        Static,
        Check,
        EditInt,
        EditFloat,
        EditText,
        UnitLength,
        UnitAngle,
        Combo
    } kind;
    Shown shown;
};

// One value that every selected pair must agree on; absent counts as disagreeing.
template <class T>
struct Agreed {
    // Whether any value has been added yet; with no input Agrees() is false, so an empty selection
    // reads as mixed.
    bool seen = false;
    // Sticky: once a pair disagrees or lacks the value, later agreeing values do not clear it.
    bool mixed = false;
    T value{};
    // Example: adding 2.0, 2.0, then 3.0 keeps value 2.0 and sets mixed; adding 2.0 then an absent
    // value also sets mixed.
    void Add(const std::optional<T>& v) {
        if (!v) {
            mixed = true;
        } else if (!seen) {
            value = *v;
            seen = true;
        } else if (!(value == *v)) {
            mixed = true;
        }
    }
    // Only a non-empty run of equal, present values agrees; every Set* helper falls back to its
    // mixed marker otherwise.
    bool Agrees() const { return seen && !mixed; }
};

// Resolves a patch's shader for a texture section: section 0 is the patch's own shader, section 1
// its partner in the second half of the tile's shader list. Answers null when the patch's index is
// outside the patch shaders or there is no partner.
const TerrainShader* SectionShader(const CTerrainTile& tile, const TerrainPatch& patch,
                                   int section) {
    const int own = patch.shaderIndex;
    if (own < 0 || own >= tile.PatchShaderCount()) return nullptr;
    if (section == 0) return &tile.shaders[std::size_t(own)];
    // Only standard tiles split their shaders into halves, so others have no section 1.
    if (!tile.IsStandard()) return nullptr;
    // Example: with 8 shaders and own index 2 the partner is 2 + 4 = 6; an index that lands at 8
    // or beyond gives null.
    const int partner = own + tile.ShaderCount() / 2;
    return partner < tile.ShaderCount() ? &tile.shaders[std::size_t(partner)] : nullptr;
}

// Turns the tile's present-flag float into an optional, so an unset record counts as disagreeing
// in Agreed.
std::optional<float> Present(const OptionalFloat& f) {
    return f.present ? std::optional<float>(f.value) : std::nullopt;
}

// Reads a stored 32-bit pattern as a float; memcpy copies the bytes without breaking aliasing
// rules.
float FromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Labels carry leading spaces; the info texts are the same words without them.
const char* const kUvLabels[4] = {"     9C_a", "     9C_b", "     9C_c", "     Subtexture tiling"};
const char* const kUvInfos[4] = {"9C_a", "9C_b", "9C_c", "Subtexture tiling"};

// Creates the page's full row set once; every row starts hidden and Filler decides later what
// shows.
class Builder {
public:
    explicit Builder(CPropertyTreeCtrl& tree) : tree_(tree) {}

    // Picks the item class from the row kind, inserts it under parent and answers the inserted
    // item.
    CPropertyItem* Add(const RowSpec& spec, CPropertyItem* parent) {
        std::unique_ptr<CPropertyItem> item;
        switch (spec.kind) {
        case RowSpec::Category:
            item = std::make_unique<CPropertyItem>();
            break;
        case RowSpec::Static:
        case RowSpec::Check:
            item = std::make_unique<CStaticPropertyItem>();
            break;
        case RowSpec::EditInt:
        case RowSpec::EditFloat:
        case RowSpec::EditText: {
            auto edit = std::make_unique<CEditPropertyItem>();
            edit->SetValueFormat(spec.kind == RowSpec::EditInt     ? CEditPropertyItem::kInteger
                                 : spec.kind == RowSpec::EditFloat ? CEditPropertyItem::kFloat
                                                                   : CEditPropertyItem::kText);
            item = std::move(edit);
            break;
        }
        case RowSpec::UnitLength:
        case RowSpec::UnitAngle:
            item = std::make_unique<CUnitValuePropertyItem>();
            break;
        case RowSpec::Combo:
            item = std::make_unique<CComboPropertyItem>();
            break;
        }
        item->SetLabelText(spec.label);
        item->SetInfoText(spec.info ? spec.info : spec.label);
        // Hidden from birth, so a row the filler never reaches stays off the page.
        item->Hide();
        if (spec.kind == RowSpec::Check) item->SetCheckBox();
        if (spec.kind == RowSpec::Static) item->SetReadOnly();
        CPropertyItem* inserted = tree_.InsertItem(std::move(item), parent);
        // Replaces the id InsertItem handed out, so FindItem answers by the spec's id.
        inserted->SetID(spec.id);  // categories 0, apart from the rows' ids
        // The combo boxes are created on the inserted item, after the tree owns it.
        if (spec.kind == RowSpec::Combo)
            static_cast<CComboPropertyItem*>(inserted)->CreateComboBox(kComboDropDownList);
        if (spec.kind == RowSpec::UnitLength || spec.kind == RowSpec::UnitAngle)
            static_cast<CUnitValuePropertyItem*>(inserted)->CreateComboBox();
        return inserted;
    }

    void Build() {
        // Clears any earlier rows so a second build does not duplicate ids.
        tree_.DeleteAllItems();
        CPropertyItem* tile =
            Add({0, "Tile Properties", nullptr, RowSpec::Category, Shown::Always}, nullptr);
        // Categories start expanded; their visibility is restored later by ShowCategories.
        tile->Expand();
        const RowSpec tileRows[] = {
            {111, "Filename", "Tile Filename", RowSpec::Static, Shown::Always},
            {112, "World X", "Tile World X", RowSpec::Static, Shown::Always},
            {113, "World Y", "Tile World Y", RowSpec::Static, Shown::Always},
            {114, "Delta", "Merged Tile Size", RowSpec::Static, Shown::Always},
            {115, "Rec89", "Record 89", RowSpec::EditFloat, Shown::Switch},
        };
        for (const RowSpec& r : tileRows) Add(r, tile);
        // The water category is a child of the tile category and, unlike the other categories, has
        // a non-zero id.
        CPropertyItem* water = Add(
            {110, "Water Elevation", "Water Elevation Levels", RowSpec::Category, Shown::Always},
            tile);
        water->Expand();
        // Display order is the table order, not id order: 117 comes before 116 here, and 125
        // before 124 below.
        const RowSpec waterRows[] = {
            {117, "Southwest", "Water Elevation Southwest", RowSpec::UnitLength, Shown::Always},
            {116, "Southeast", "Water Elevation Southeast", RowSpec::UnitLength, Shown::Always},
            {118, "Northeast", "Water Elevation Northeast", RowSpec::UnitLength, Shown::Always},
            {119, "Northwest", "Water Elevation Northwest", RowSpec::UnitLength, Shown::Always},
        };
        for (const RowSpec& r : waterRows) Add(r, water);
        const RowSpec moreTileRows[] = {
            {120, "Rec8A", "Record 8A", RowSpec::EditFloat, Shown::Switch},
            {121, "Gridcount", nullptr, RowSpec::EditInt, Shown::ReadOnlySwitch},
            {122, "Rec8D", "Record 8D", RowSpec::EditFloat, Shown::Switch},
            {123, "Floor", "Tile Floor Elevation", RowSpec::UnitLength, Shown::Always},
            {125, "Ceiling", "Tile Ceiling Elevation", RowSpec::UnitLength, Shown::Always},
            {124, "Scale", "Tile Floor/Ceiling Scale", RowSpec::EditFloat, Shown::Always},
            {126, "Grid Spacing", nullptr, RowSpec::EditFloat, Shown::ReadOnlySwitch},
            {128, "Rec9E", "Record 9E", RowSpec::EditInt, Shown::Switch},
            {129, "RecA0", "Record A0", RowSpec::EditInt, Shown::Switch},
            {127, "Texture Count", nullptr, RowSpec::Static, Shown::Always},
        };
        for (const RowSpec& r : moreTileRows) Add(r, tile);

        CPropertyItem* patch =
            Add({0, "Patch Properties", nullptr, RowSpec::Category, Shown::Always}, nullptr);
        patch->Expand();
        const RowSpec patchRows[] = {
            {130, "Waterdraw", nullptr, RowSpec::Check, Shown::Always},
            {218, "Draw", nullptr, RowSpec::Check, Shown::Always},
            {131, "Column", nullptr, RowSpec::Static, Shown::ReadOnlySwitch},
            {133, "Row", nullptr, RowSpec::Static, Shown::ReadOnlySwitch},
            {134, "Float1", nullptr, RowSpec::EditFloat, Shown::Switch},
            {136, "Float2", nullptr, RowSpec::EditFloat, Shown::Switch},
            {144, "Error Bias", nullptr, RowSpec::EditFloat, Shown::Always},
        };
        for (const RowSpec& r : patchRows) Add(r, patch);
        CPropertyItem* matrix =
            Add({0, "Texture Matrix", nullptr, RowSpec::Category, Shown::Always}, patch);
        matrix->Expand();
        const RowSpec matrixRows[] = {
            {138, "Texture U parameter", nullptr, RowSpec::EditFloat, Shown::Always},
            {139, "Texture V parameter", nullptr, RowSpec::EditFloat, Shown::Always},
            {140, "Matrix3", nullptr, RowSpec::EditFloat, Shown::Switch},
            {141, "Matrix4", nullptr, RowSpec::EditFloat, Shown::Switch},
            {142, "Matrix5", nullptr, RowSpec::EditFloat, Shown::Switch},
            {143, "Matrix6", nullptr, RowSpec::EditFloat, Shown::Switch},
            {219, "Scale X", nullptr, RowSpec::EditFloat, Shown::Always},
            {220, "Scale Y", nullptr, RowSpec::EditFloat, Shown::Always},
            {221, "Shear X", nullptr, RowSpec::EditFloat, Shown::Always},
            {222, "Shear Y", nullptr, RowSpec::EditFloat, Shown::Always},
            {223, "Rotation", "Texture Rotation", RowSpec::UnitAngle, Shown::Always},
        };
        for (const RowSpec& r : matrixRows) Add(r, matrix);
        // Two texture sections, each an editable text row that is also the parent of its slots'
        // rows.
        for (int s = 0; s < 2; ++s) {
            CPropertyItem* section = Add({kPatchPropSection0 + s, "Texture Section", nullptr,
                                          RowSpec::EditText, Shown::Always},
                                         patch);
            section->Expand();
            for (int t = 0; t < 2; ++t) {
                // Slot index k over both sections: section 0 gives 0 and 1, section 1 gives 2 and
                // 3.
                const int k = 2 * s + t;
                Add({kPatchPropTexture + k, t == 0 ? "Texture Main" : "Texture Detail",
                     t == 0 ? "Main Texture filename" : "Detail Texture filename", RowSpec::Combo,
                     Shown::Always},
                    section);
                // Four UvCalc rows per slot, id base + 10·v + k; e.g. v = 2 in slot k = 3 gives
                // base + 23. The fourth (v = 3) is a float, the others integers.
                for (int v = 0; v < 4; ++v)
                    Add({kPatchPropUvCalcA + 10 * v + k, kUvLabels[v], kUvInfos[v],
                         v == 3 ? RowSpec::EditFloat : RowSpec::EditInt, Shown::Switch},
                        section);
            }
        }
    }

private:
    CPropertyTreeCtrl& tree_;
};

// Fills the rows from the selected pairs.
class Filler {
public:
    // Collects one (tile, patch index) pair per selection entry, skipping entries with no tile or
    // an index past the tile's patch list, so Patch() never reads out of range.
    Filler(const CPatchSelection& selection, const CTextureList& textures, CPropertyTreeCtrl& tree,
           const TilePropertyOptions& options)
        : textures_(textures), tree_(tree), options_(options) {
        for (const PatchSelectionTile& t : selection.Tiles())
            for (const PatchSelectionEntry& e : t.entries)
                if (t.tile && e.patchIndex >= 0 &&
                    std::size_t(e.patchIndex) < t.tile->patches.size())
                    pairs_.push_back({t.tile, e.patchIndex});
        // Stays true only if every pair's tile is standard, and stays true when there are no
        // pairs; it decides whether partner sections are offered.
        for (const Pair& p : pairs_) allStandard_ = allStandard_ && p.tile->IsStandard();
    }

    bool Empty() const { return pairs_.empty(); }

    // Writes each row's value from the agreement of all pairs, then unhides rows per their Shown
    // rule; ShowCategories runs last because Builder hid the categories too.
    void Fill() {
        TileText(111, [](const CTerrainTile& t) { return t.fileName; });
        TileText(112, [](const CTerrainTile& t) { return std::to_string(t.x); });
        TileText(113, [](const CTerrainTile& t) { return std::to_string(t.z); });
        TileText(114, [](const CTerrainTile& t) { return std::to_string(t.size); });
        TileFloat(115, [](const CTerrainTile& t) { return Present(t.record89); });
        // Row id to waterLevel index: ids are not in corner order, e.g. Southeast (116) reads
        // index 1.
        const int corners[4][2] = {{117, 0}, {116, 1}, {118, 2}, {119, 3}};
        for (const auto& [id, corner] : corners)
            TileFloat(id, [corner](const CTerrainTile& t) {
                // A tile without water counts as absent, so any dry tile in the selection makes
                // the corner rows mixed.
                return t.hasWater ? std::optional<double>(t.waterLevel[std::size_t(corner)])
                                  : std::nullopt;
            });
        TileFloat(120, [](const CTerrainTile& t) { return Present(t.record8A); });
        TileInt(121, [](const CTerrainTile& t) { return t.gridCount; });
        TileFloat(122, [](const CTerrainTile& t) { return Present(t.record8D); });
        TileFloat(123, [](const CTerrainTile& t) { return double(t.floor); });
        // 65536 sample steps above the floor, the inverse of what the Ceiling row applies.
        TileFloat(125,
                  [](const CTerrainTile& t) { return double(t.scale) * 65536 + double(t.floor); });
        TileFloat(124, [](const CTerrainTile& t) { return double(t.scale); });
        TileFloat(126, [](const CTerrainTile& t) { return double(t.gridSpacing); });
        TileInt(128, [](const CTerrainTile& t) { return t.record9E; });
        TileInt(129, [](const CTerrainTile& t) { return t.recordA0; });
        TileText(127, [](const CTerrainTile& t) {
            // On standard tiles each texture uses a shader pair, so 8 shaders count as 4 textures.
            return std::to_string(t.ShaderCount() / (t.IsStandard() ? 2 : 1));
        });

        PatchCheck(130, [](const TerrainPatch& p) { return p.DrawsWater(); });
        // The applier clears bit 0 for a ticked box, so a ticked box shows a clear bit.
        PatchCheck(218, [](const TerrainPatch& p) { return (p.flags & 1u) == 0; });
        // Column and row are shown as %f-formatted text, e.g. 3 becomes "3.000000".
        PatchText(131, [](const TerrainPatch& p) { return plat::FormatC("%f", double(p.column)); });
        PatchText(133, [](const TerrainPatch& p) { return plat::FormatC("%f", double(p.row)); });
        PatchFloat(134, [](const TerrainPatch& p) { return double(p.float1); });
        PatchFloat(136, [](const TerrainPatch& p) { return double(p.float2); });
        PatchFloat(144, [](const TerrainPatch& p) { return double(p.errorBias); });
        PatchFloat(138, [](const TerrainPatch& p) { return double(p.u); });
        PatchFloat(139, [](const TerrainPatch& p) { return double(p.v); });
        PatchFloat(140, [](const TerrainPatch& p) { return TexEntry(p.matrix, 0, 0); });
        PatchFloat(141, [](const TerrainPatch& p) { return TexEntry(p.matrix, 0, 1); });
        PatchFloat(142, [](const TerrainPatch& p) { return TexEntry(p.matrix, 1, 0); });
        PatchFloat(143, [](const TerrainPatch& p) { return TexEntry(p.matrix, 1, 1); });
        // Shown 16 times the stored value, e.g. 0.25 shows as 4.
        PatchFloat(219, [](const TerrainPatch& p) { return double(p.scaleX) * 16; });
        PatchFloat(220, [](const TerrainPatch& p) { return double(p.scaleY) * 16; });
        PatchFloat(221, [](const TerrainPatch& p) { return double(p.shearX); });
        PatchFloat(222, [](const TerrainPatch& p) { return double(p.shearY); });
        PatchFloat(223, [](const TerrainPatch& p) { return double(p.rotation); });

        // Sections after the plain rows; each handles its own visibility instead of going through
        // Show.
        for (int s = 0; s < 2; ++s) Section(s);

        ShowCategories();
    }

private:
    struct Pair {
        const CTerrainTile* tile;
        int index;
    };

    CPropertyItem* Row(int id) const { return tree_.FindItem(id); }

    // Always rows are unhidden; switch rows follow rawValues, and ReadOnlySwitch forces read-only.
    // This only ever sets read-only, never clears it.
    void Show(CPropertyItem* item, Shown shown, bool readOnly = false) {
        if (!item) return;
        if (shown == Shown::Always) {
            item->Hide(false);
        } else {
            item->Hide(!options_.rawValues);
            if (shown == Shown::ReadOnlySwitch) readOnly = true;
        }
        if (readOnly) item->SetReadOnly();
    }

    // Mirrors the Shown column of Build's tables; a switch row added there needs a case here, or
    // it is shown always.
    static Shown ShownOf(int id) {
        switch (id) {
        case 115:
        case 120:
        case 122:
        case 128:
        case 129:
        case 134:
        case 136:
        case 140:
        case 141:
        case 142:
        case 143:
            return Shown::Switch;
        case 121:
        case 126:
        case 131:
        case 133:
            return Shown::ReadOnlySwitch;
        default:
            return Shown::Always;
        }
    }

    template <class F>
    void TileText(int id, F get) {
        Agreed<std::string> a;
        for (const Pair& p : pairs_) a.Add(get(*p.tile));
        SetText(id, a);
    }
    template <class F>
    void PatchText(int id, F get) {
        Agreed<std::string> a;
        for (const Pair& p : pairs_) a.Add(get(Patch(p)));
        SetText(id, a);
    }
    // A mixed text shows as an empty string.
    void SetText(int id, const Agreed<std::string>& a) {
        CPropertyItem* item = Row(id);
        if (!item) return;
        item->SetValue(PropertyValue::Text(a.Agrees() ? a.value : std::string()));
        Show(item, ShownOf(id));
    }

    template <class F>
    void TileFloat(int id, F get) {
        Agreed<double> a;
        // Getters answering optional<float> or optional<double> keep an empty result through the
        // conversion, so it still counts as absent.
        for (const Pair& p : pairs_) a.Add(std::optional<double>(get(*p.tile)));
        SetFloat(id, a);
    }
    template <class F>
    void PatchFloat(int id, F get) {
        Agreed<double> a;
        for (const Pair& p : pairs_) a.Add(std::optional<double>(get(Patch(p))));
        SetFloat(id, a);
    }
    void SetFloat(int id, const Agreed<double>& a) {
        CPropertyItem* item = Row(id);
        if (!item) return;
        // Unit rows are told their quantity and the user's unit on every fill; only the rotation
        // row is an angle, every other unit row a length.
        if (auto* unit = dynamic_cast<CUnitValuePropertyItem*>(item)) {
            const bool angle = id == kPatchPropRotation;
            unit->SetQuantity(angle ? kQuantityAngle : kQuantityLength,
                              angle ? options_.angleUnit : options_.distanceUnit);
        }
        // Mixed shows as kPropMixedValueF, the marker for disagreeing or unset properties.
        item->SetValue(PropertyValue::Double(a.Agrees() ? a.value : kPropMixedValueF));
        Show(item, ShownOf(id));
    }

    template <class F>
    void TileInt(int id, F get) {
        Agreed<int> a;
        for (const Pair& p : pairs_) a.Add(std::optional<int>(get(*p.tile)));
        SetInt(id, a, ShownOf(id));
    }
    // Takes its Shown from the caller rather than looking it up by id.
    void SetInt(int id, const Agreed<int>& a, Shown shown) {
        CPropertyItem* item = Row(id);
        if (!item) return;
        item->SetValue(PropertyValue::Int(a.Agrees() ? a.value : kPropMixedValue));
        Show(item, shown);
    }

    template <class F>
    void PatchCheck(int id, F get) {
        Agreed<bool> a;
        for (const Pair& p : pairs_) a.Add(std::optional<bool>(get(Patch(p))));
        CPropertyItem* item = Row(id);
        if (!item) return;
        // Three states: disagreement shows the indeterminate box, otherwise the agreed truth
        // value.
        item->SetCheckState(!a.Agrees() ? kIndeterminate : a.value ? kChecked : kUnchecked);
        Show(item, Shown::Always);
    }

    // Section s: the patch's shader (0) or its partner (1), with its slots and UvCalcs.
    void Section(int s) {
        // The partner half exists on standard tiles only.
        const bool exists = s == 0 || allStandard_;
        Agreed<std::string> name;
        for (const Pair& p : pairs_) {
            const TerrainShader* shader = SectionShader(*p.tile, Patch(p), s);
            // A pair whose patch has no shader for this section counts as absent, making the name
            // mixed.
            name.Add(shader ? std::optional<std::string>(shader->name.utf8) : std::nullopt);
        }
        CPropertyItem* row = Row(kPatchPropSection0 + s);
        if (row) {
            row->SetValue(PropertyValue::Text(name.Agrees() ? name.value : std::string()));
            row->Hide(!exists);
            // The section's shader name is editable only with rawValues.
            row->SetReadOnly(!options_.rawValues);
        }
        for (int t = 0; t < 2; ++t) {
            const int k = 2 * s + t;
            // Main of section 0 always; the detail slot and the partner's main on
            // standard tiles; never the partner's detail.
            const bool offered = k == 0 || ((k == 1 || k == 2) && allStandard_);
            Combo(kPatchPropTexture + k, s, t, offered);
            for (int v = 0; v < 4; ++v) UvCalcRow(kPatchPropUvCalcA + 10 * v + k, s, t, v, offered);
        }
    }

    // Fills a slot's combo with every texture record in list order and selects the one matching
    // the agreed file name.
    void Combo(int id, int s, int t, bool offered) {
        auto* combo = dynamic_cast<CComboPropertyItem*>(Row(id));
        if (!combo) return;
        Agreed<std::string> a;
        for (const Pair& p : pairs_) {
            const TerrainShader* shader = SectionShader(*p.tile, Patch(p), s);
            // A shader with fewer slots than t counts as absent for this slot.
            const bool has = shader && std::size_t(t) < shader->slots.size();
            a.Add(has ? std::optional<std::string>(shader->slots[std::size_t(t)].fileName.utf8)
                      : std::nullopt);
        }
        combo->ResetContent();
        int selected = -1;
        int position = 0;
        for (const auto& record : textures_.Records()) {
            combo->AddString(record->name, position);
            // Selects the first matching record; if the agreed name matches none, selection stays
            // -1.
            if (a.Agrees() && selected < 0 && record->name == a.value) selected = position;
            ++position;
        }
        // Example: with 3 records and a mixed slot, the blank entry lands at position 3 and the
        // value is 3.
        if (!a.Agrees()) {
            // The mixed value: a blank entry, which the appliers skip.
            combo->AddString(" ", position);
            selected = position;
        }
        combo->SetValue(PropertyValue::Int(selected));
        // Hidden when not offered, regardless of rawValues.
        combo->Hide(!offered);
    }

    // UvCalc values are stored as raw 32-bit words; their display kind depends on v.
    void UvCalcRow(int id, int s, int t, int v, bool offered) {
        CPropertyItem* item = Row(id);
        if (!item) return;
        Agreed<std::uint32_t> a;
        for (const Pair& p : pairs_) {
            const TerrainShader* shader = SectionShader(*p.tile, Patch(p), s);
            const bool has = shader && std::size_t(t) < shader->uvCalcs.size();
            a.Add(has ? std::optional<std::uint32_t>(
                            shader->uvCalcs[std::size_t(t)].values[std::size_t(v)])
                      : std::nullopt);
        }
        if (v == 3)
            item->SetValue(
                PropertyValue::Double(a.Agrees() ? double(FromBits(a.value)) : kPropMixedValueF));
        else
            item->SetValue(
                PropertyValue::Int(a.Agrees() ? int(std::int32_t(a.value)) : kPropMixedValue));
        // Shown only for offered slots with rawValues on.
        item->Hide(!(offered && options_.rawValues));
    }

    // Unhides the top-level categories and their sub-categories (id 0 or the water category); rows
    // are left as the fill set them.
    void ShowCategories() {
        for (CPropertyItem* top = tree_.GetRootItem()->GetChild(); top; top = top->GetSibling()) {
            top->Hide(false);
            for (CPropertyItem* c = top->GetChild(); c; c = c->GetSibling())
                if (c->GetID() == 0 || c->GetID() == kTilePropWater) c->Hide(false);
        }
    }

    const TerrainPatch& Patch(const Pair& p) const { return p.tile->patches[std::size_t(p.index)]; }

    const CTextureList& textures_;
    CPropertyTreeCtrl& tree_;
    const TilePropertyOptions& options_;
    std::vector<Pair> pairs_;
    bool allStandard_ = true;
};

}  // namespace

// Builds the page once, then refills or hides it for the current selection and refreshes the tree.
void ShowTileProperties(const CPatchSelection& selection, const CTextureList& textures,
                        CPropertyTreeCtrl& tree, const TilePropertyOptions& options) {
    // The filename row's presence shows the page is already built; rebuilding otherwise would
    // reset ids and editors.
    if (tree.FindItem(kTilePropFilename) == nullptr) Builder(tree).Build();
    Filler filler(selection, textures, tree, options);
    if (filler.Empty()) {
        // Nothing selected: the page shows nothing, also after an earlier selection.
        tree.EnumItems(tree.GetRootItem(), [](CPropertyItem* item) {
            // Hides every item, categories included; the root itself is not visited.
            item->Hide();
            return true;
        });
    } else {
        filler.Fill();
    }
    // Runs in both branches so the display matches the new visibility.
    tree.Refresh();
}

}  // namespace tilvane
