// The settings page: its rows in page order and what committing each one does.
#include "editor/app/bars/settings_page.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "editor/property_tree/property_items.h"
#include "editor/property_tree/unit_value.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tilvane {

namespace {

// These counts match the id ranges 310 to 320 and 350 to 363. kAutoCopySize is the data of "Auto
// Size", one past the last power-of-two entry (10).
constexpr int kLayerRows = 11;
constexpr int kColorRows = 14;
constexpr int kAutoCopySize = 11;
// Unit-value and float rows hand out values below this for an empty field: the
// mixed value, which appliers skip.
constexpr double kMixedBelow = -50000.0;

// Categories go in at the top level, and their expansion comes from the remembered flag.
CPropertyItem* AddCategory(CPropertyTreeCtrl& tree, int id, const char* label, bool expanded) {
    auto item = std::make_unique<CPropertyItem>();
    item->SetLabelText(label);
    item->SetInfoText(label);
    CPropertyItem* added = tree.InsertItem(std::move(item));
    added->SetID(id);
    added->Expand(expanded);
    return added;
}

template <class T>
T* AddRow(CPropertyTreeCtrl& tree, CPropertyItem* category, int id, std::string label,
          std::string info) {
    auto item = std::make_unique<T>();
    item->SetLabelText(std::move(label));
    item->SetInfoText(std::move(info));
    // The tree takes ownership of the row and hands back a typed pointer, so the callers can go on
    // to configure it.
    T* added = tree.Insert(std::move(item), category);
    added->SetID(id);
    return added;
}

// Each entry carries a unit or key code as its data; the row's value is set to the stored code.
CComboPropertyItem* AddUnitsCombo(CPropertyTreeCtrl& tree, CPropertyItem* category, int id,
                                  const char* label, const char* info,
                                  std::initializer_list<std::pair<const char*, int>> entries,
                                  int value) {
    auto* combo = AddRow<CComboPropertyItem>(tree, category, id, label, info);
    combo->CreateComboBox(kComboDropDownList);
    for (const auto& [text, data] : entries) combo->AddString(text, data);
    combo->SetValue(PropertyValue::Int(value));
    return combo;
}

void AddAngleRow(CPropertyTreeCtrl& tree, CPropertyItem* category, int id, const char* label,
                 double value, int angleUnits) {
    // The label doubles as the info text. SetQuantity makes the row show the stored value in the
    // chosen angle units.
    auto* row = AddRow<CUnitValuePropertyItem>(tree, category, id, label, label);
    row->CreateComboBox();
    row->SetValue(PropertyValue::Double(value));
    row->SetQuantity(kQuantityAngle, angleUnits);
}

int CheckSetBits(const ViewLayerSetting& layer) {
    // Show is bit value 1 and Tab is bit value 4, so a shown, tabbed layer gives 5.
    // ApplySettingsRow decodes the same bits.
    return (layer.show ? 1 : 0) | (layer.tab ? 4 : 0);
}

// The data of the combo's selected entry, or none when nothing is selected.
std::optional<int> SelectedData(const CComboPropertyItem& combo) {
    const int sel = combo.GetCurSel();
    // GetCurSel is negative when nothing is chosen, and an index past the entries is also refused.
    if (sel < 0 || std::size_t(sel) >= combo.Entries().size()) return std::nullopt;
    return combo.Entries()[std::size_t(sel)].data;
}

void ApplyMstsPath(CFilePropertyItem& row, CTilvaneAppSettings& settings, SettingsPageHost& host) {
    // While a route is loaded the change is refused: the row shows the stored path again and the
    // tables are not reloaded.
    if (host.RouteLoaded()) {
        host.ShowMessage(kMstsPathLockedMessage);
        row.SetValue(PropertyValue::Text(settings.mstsPath));
        return;
    }
    // The row holds the path of a chosen file; the setting keeps that file's folder.
    settings.mstsPath = FolderOfChosenFile(row.GetValue().AsText());
    // If the folder lacks train.exe, the default installation is used when it has one. Otherwise
    // the chosen folder is kept and a message is shown.
    if (!FolderHoldsTrainExe(settings.mstsPath)) {
        if (FolderHoldsTrainExe(settings.defaultMstsPath)) {
            host.ShowMessage(kMstsDefaultUsedMessage);
            settings.mstsPath = settings.defaultMstsPath;
        } else {
            host.ShowMessage(kMstsNotFoundMessage);
        }
    }
    row.SetValue(PropertyValue::Text(settings.mstsPath));
    // The track tables are read again each time a path is accepted, including a fallen-back or
    // unfound one.
    host.ReloadTrackTables();
}

}  // namespace

std::string FolderOfChosenFile(std::string_view path) {
    // Only '/' counts as a separator: "/opt/msts/train.exe" gives "/opt/msts", while "/train.exe"
    // (cut at 0) and "train.exe" give empty.
    const std::size_t cut = path.rfind('/');
    if (cut == std::string_view::npos || cut == 0) return {};
    return std::string(path.substr(0, cut));
}

bool FolderHoldsTrainExe(std::string_view folder) {
    // An empty folder would search the file system's root; it holds no installation.
    if (folder.empty()) return false;
    std::error_code ec;
    // With an error_code, is_regular_file does not throw; an error reads as no installation.
    return std::filesystem::is_regular_file(
        plat::ResolvePath(std::filesystem::path(folder), "train.exe"), ec);
}

void BuildSettingsPage(CPropertyTreeCtrl& tree, const CTilvaneAppSettings& s) {
    using namespace settings_row;
    // The old rows go first, so a rebuild replaces the page rather than appending to it.
    tree.DeleteAllItems();

    CPropertyItem* general =
        AddCategory(tree, kGeneral, "General Properties", s.expandGeneral != 0);
    auto* copy = AddRow<CComboPropertyItem>(tree, general, kCopyResolution, "Copy Resolution",
                                            "Copy Resolution");
    copy->CreateComboBox(kComboDropDownList);
    // Entries 0 to 10 run from "1x1" to "1024x1024", each with its index as data. The applier
    // stores the selected index directly, so "Auto Size" at index 11 lines up with kAutoCopySize.
    for (int n = 0; n <= 10; ++n) copy->AddString(plat::FormatC("%dx%d", 1 << n, 1 << n), n);
    copy->AddString("Auto Size", kAutoCopySize);
    copy->SetValue(PropertyValue::Int(s.copyResolution));
    AddAngleRow(tree, general, kSunAzimuth, "Sun Azimuth", s.sunAzimuth, s.angleUnits);
    AddAngleRow(tree, general, kSunAngle, "Sun Angle", s.sunAngle, s.angleUnits);
    auto* scale = AddRow<CEditPropertyItem>(tree, general, kDefaultScale, "Default Texture Scale",
                                            "Default Texture Scale");
    scale->SetValueFormat(CEditPropertyItem::kFloat);
    scale->SetValue(PropertyValue::Double(double(s.defaultScale)));
    auto* msts = AddRow<CFilePropertyItem>(tree, general, kMstsPath, "MSTS path", "MSTS path");
    msts->SetDefaultPath(s.defaultMstsPath);
    msts->SetValue(PropertyValue::Text(s.mstsPath));
    auto* makeace =
        AddRow<CFilePropertyItem>(tree, general, kMakeacePath, "MakeACE path", "MakeACE path");
    makeace->SetDefaultPath(s.defaultMakeacePath);
    makeace->SetValue(PropertyValue::Text(s.makeacePath));
    AddUnitsCombo(tree, general, kDistanceUnits, "Distance Units", "Default Distance Units",
                  {{"Feet", 1}, {"Meters", 2}, {"Miles", 3}, {"Kilometers", 4}}, s.distanceUnits);
    AddUnitsCombo(tree, general, kAngleUnits, "Angle Units", "Default Angle Units",
                  {{"Degrees", 6}, {"Deg Min Sec", 5}, {"Radians", 7}}, s.angleUnits);
    // Alt with a drag moves or resizes the window under most window managers, so the
    // texture drags may also start with the Super (Windows) key.
    AddUnitsCombo(tree, general, kTextureDragKey, "Texture Drag Key",
                  "Key held for texture drags (Alt is often taken by the window manager)",
                  {{"Alt", kTextureDragAlt}, {"Alt or Super", kTextureDragAltOrSuper}},
                  s.textureDragKey);

    CPropertyItem* view = AddCategory(tree, kView, "View Properties", s.expandView != 0);
    for (int i = 0; i < kLayerRows; ++i) {
        const ViewLayerSetting& layer = s.viewLayers[std::size_t(i)];
        // Row id kFirstLayer + i maps back to layer i in ApplySettingsRow.
        auto* row = AddRow<CCheckSetPropertyItem>(tree, view, kFirstLayer + i, layer.label, "");
        row->AddOption(layer.show ? 1 : 0, "Show");
        row->AddOption(layer.tab ? 1 : 0, "Tab");
        row->SetValue(PropertyValue::Int(CheckSetBits(layer)));
    }

    CPropertyItem* color = AddCategory(tree, kColor, "Color Properties", s.expandColor != 0);
    for (int i = 0; i < kColorRows; ++i) {
        // Row id kFirstColor + i maps back to colour i in ApplySettingsRow.
        const std::string name(kColorNames[std::size_t(i)]);
        auto* row = AddRow<CColorPropertyItem>(tree, color, kFirstColor + i, name, name);
        row->SetValue(PropertyValue::Colour(s.colors[std::size_t(i)]));
    }
}

bool IsSettingsPageShown(const CPropertyTreeCtrl& tree) {
    // Only this page has a row with this id, so its presence marks the page.
    return tree.FindItem(settings_row::kCopyResolution) != nullptr;
}

void RefreshSettingsPageLayers(CPropertyTreeCtrl& tree, const CTilvaneAppSettings& s) {
    for (int i = 0; i < kLayerRows; ++i) {
        CPropertyItem* row = tree.FindItem(settings_row::kFirstLayer + i);
        if (!row) continue;
        // The Show bit is replaced from the settings, and the Tab bit is kept. For example, bits 5
        // with the layer now hidden become 4.
        const int bits = row->GetValue().AsInt();
        row->SetValue(
            PropertyValue::Int((bits & ~3) | (s.viewLayers[std::size_t(i)].show ? 1 : 0)));
    }
}

void ApplySettingsRow(CPropertyItem& item, CTilvaneAppSettings& s, SettingsPageHost& host) {
    using namespace settings_row;
    // Rows are told apart only by id; an id matching no branch leaves applied false, so nothing
    // repaints.
    const int id = item.GetID();
    bool applied = true;
    if (id == kCopyResolution) {
        // The selected index is stored as is, because each entry's data equals its index (0 to
        // 11).
        const int sel = static_cast<CComboPropertyItem&>(item).GetCurSel();
        if (sel >= 0) s.copyResolution = sel;
    } else if (id == kSunAzimuth || id == kSunAngle) {
        const double v = item.GetValue().AsDouble();
        // A value below kMixedBelow is the mixed value from an empty field. It is skipped, and the
        // palette is not rebuilt.
        if (v >= kMixedBelow) {
            if (id == kSunAzimuth) {
                s.sunAzimuth = v;
            } else {
                // Light from at or below the horizon leaves everything black. The row
                // shows what was stored, not the refused angle.
                s.sunAngle = v <= 0 ? 1.5 : v;
                if (v <= 0) item.SetValue(PropertyValue::Double(s.sunAngle));
            }
            // The shade palette depends on both sun values, so it is rebuilt after either one
            // changes.
            host.BuildShadePalette();
        }
    } else if (id == kDefaultScale) {
        const double v = item.GetValue().AsDouble();
        // The value is narrowed to float for storage.
        if (v >= kMixedBelow) s.defaultScale = float(v);
    } else if (id == kMstsPath) {
        ApplyMstsPath(static_cast<CFilePropertyItem&>(item), s, host);
    } else if (id == kMakeacePath) {
        // The MakeACE path is stored as the row holds it, with no check for the program.
        s.makeacePath = item.GetValue().AsText();
    } else if (id == kDistanceUnits || id == kAngleUnits) {
        if (const std::optional<int> data = SelectedData(static_cast<CComboPropertyItem&>(item)))
            (id == kDistanceUnits ? s.distanceUnits : s.angleUnits) = *data;
    } else if (id == kTextureDragKey) {
        if (const std::optional<int> data = SelectedData(static_cast<CComboPropertyItem&>(item)))
            s.textureDragKey = *data;
    } else if (id >= kFirstLayer && id < kFirstLayer + kLayerRows) {
        const int bits = item.GetValue().AsInt();
        ViewLayerSetting& layer = s.viewLayers[std::size_t(id - kFirstLayer)];
        // This decoding mirrors CheckSetBits: bit value 1 is Show and bit value 4 is Tab.
        layer.show = (bits & 1) ? 1 : 0;
        layer.tab = (bits & 4) ? 1 : 0;
    } else if (id >= kFirstColor && id < kFirstColor + kColorRows) {
        s.colors[std::size_t(id - kFirstColor)] = item.GetValue().AsColour();
        // The views clear with the background colour: they take the new one before the
        // general repaint.
        if (id == kBackground) host.UpdateAllViews(HintBackgroundChanged);
    } else {
        applied = false;
    }
    // Every recognised row repaints, including a refused MSTS path or a skipped mixed value.
    if (applied) host.UpdateAllViews(kHintRepaintAll);
}

void OnSettingsCategoryExpanding(int id, CTilvaneAppSettings& s) {
    using namespace settings_row;
    // Each expand or collapse flips the category's flag, so it tracks the category's state across
    // rebuilds. Other ids are ignored.
    if (id == kColor)
        s.expandColor = s.expandColor ? 0 : 1;
    else if (id == kView)
        s.expandView = s.expandView ? 0 : 1;
    else if (id == kGeneral)
        s.expandGeneral = s.expandGeneral ? 0 : 1;
}

}  // namespace tilvane
