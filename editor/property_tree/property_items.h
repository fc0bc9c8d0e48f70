// The seven kinds of property rows: a read-only text, a set of named check boxes, a
// colour, a choice from a drop-down list, a text or number typed into an edit field, a
// length or angle typed with units, and a file path chosen in a file dialog. Page
// builders create them, insert them into a CPropertyTreeCtrl, give them ids and values,
// and read the values back when the tree reports PTCN_ITEMCHANGED.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editor/property_tree/item_editors.h"
#include "editor/property_tree/property_tree.h"
#include "editor/property_tree/unit_value.h"

namespace tilvane {

// A text; with a check box its value is the check state.
class CStaticPropertyItem : public CPropertyItem {
public:
    int GetValueWidth() override;
    std::string GetValueText() override { return text_; }
    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    // The check state (Int) when the row has a check box, else the text.
    PropertyValue GetValue() override;
    // A text; none leaves the text unchanged.
    void SetValue(const PropertyValue& value) override;

private:
    std::string text_;
};

// Up to ten named check boxes in one row; the value holds two bits an option: bit 2i
// checked, bit 2i + 1 greyed. Clicks on the boxes come through the list window.
class CCheckSetPropertyItem : public CPropertyItem {
public:
    static constexpr int kMaxOptions = 10;

    // State 0 ... 3 (checked, greyed bits). An eleventh option is ignored.
    void AddOption(int state, std::string name);
    int GetOptionCount() const { return count_; }

    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    PropertyValue GetValue() override { return PropertyValue::Int(int(bits_)); }
    void SetValue(const PropertyValue& value) override { bits_ = unsigned(value.AsInt()); }
    bool EditsInPlace() const override { return true; }
    void OnValueButtonUp(plat::Point inValue) override;
    void OnListFocusLost() override { CommitChangesAndNotify(); }
    // Box rectangles relative to the value rectangle's top left, as of the last paint.
    const plat::Rect& GetBoxRect(int option) const { return boxes_[std::size_t(option)]; }

private:
    unsigned bits_ = 0;
    int count_ = 0;
    std::array<std::string, kMaxOptions> names_;
    std::array<plat::Rect, kMaxOptions> boxes_{};
};

// A colour (COLORREF) picked from a palette popup or the colour dialog.
class CColorPropertyItem : public CPropertyItem {
public:
    static constexpr int kPaletteSize = 40;
    static const std::array<plat::Colour, kPaletteSize> ColorPickerPalette;
    static constexpr int kPopupWidth = 151;
    static constexpr int kPopupHeight = 120;
    static constexpr plat::Rect kMoreColorsBox{40, 94, 110, 114};

    ~CColorPropertyItem() override;
    int GetValueWidth() override;
    int GetValueOffset() override { return 17; }
    std::string GetValueText() override;
    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    PropertyValue GetValue() override { return PropertyValue::Colour(colour_); }
    void SetValue(const PropertyValue& value) override { colour_ = value.AsColour(); }
    void OnActivate() override;
    void OnCommit() override;
    // Escape closes the popup; the colour stays as it was and nobody is told.
    void OnCancelEdit() override;

    // The popup's picture and input, in popup client coordinates.
    void PaintPopup(plat::Canvas& canvas);
    void OnPopupMouseMove(plat::Point p);
    // `endsOpeningDoubleClick`: the press came within the double-click time of the click
    // that opened the popup.
    void OnPopupButtonDown(plat::Point p, bool endsOpeningDoubleClick);
    void OnPopupButtonUp(plat::Point p);
    void OnPopupFocusLost();
    void OnPopupClose();
    bool PopupWantsHand(plat::Point p) const;
    int HotSwatch() const { return hot_; }
    bool IsColourDialogOpen() const { return dialogOpen_; }
    static plat::Rect SwatchRect(int index);

private:
    int SwatchAt(plat::Point p) const;

    plat::Colour colour_ = 0;
    int hot_ = -1;
    bool moreHot_ = false;
    bool dialogOpen_ = false;
    // The first release after opening ends the click that opened the popup.
    bool firstReleaseSeen_ = false;
    std::unique_ptr<ColourPopupWindow> popup_;
};

// A choice from a list whose entries carry item data; the value is the selected entry's
// data.
class CComboPropertyItem : public CPropertyItem {
public:
    ~CComboPropertyItem() override;
    // (Re)creates the hidden combo window; false when it cannot be created.
    bool CreateComboBox(long style = kComboDropDownList);
    // Appends an entry; answers its position.
    int AddString(std::string text, int data);
    void ResetContent();
    int FindItemData(int data) const;
    int GetCurSel() const { return selection_; }
    const std::vector<ComboEntry>& Entries() const { return entries_; }

    int GetValueWidth() override;
    std::string GetValueText() override;
    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    // The text of the entry whose position equals the stored value; none when the list
    // has no such position.
    PropertyValue GetValue() override;
    // Stores an entry's data and selects that entry.
    void SetValue(const PropertyValue& value) override;
    int GetStoredData() const { return value_; }
    void OnMove() override;
    void OnRefresh() override {
        selection_ = FindItemData(value_);
        SyncSelection();
    }
    void OnCommit() override;
    void OnActivate() override;

    // From the combo window: the user picked an entry.
    void OnEditorSelect(int index);

private:
    void SyncSelection();

    std::vector<ComboEntry> entries_;
    int selection_ = -1;
    int value_ = 0;
    bool created_ = false;
    std::unique_ptr<ComboEditorWindow> combo_;
};

// Text, or a number, typed into an edit field.
class CEditPropertyItem : public CPropertyItem {
public:
    enum Format { kText = 0, kInteger = 1, kFloat = 2 };

    ~CEditPropertyItem() override;
    void SetValueFormat(int format) { format_ = format; }
    int GetValueFormat() const { return format_; }
    void SetPassword(bool on) { password_ = on; }

    int GetValueWidth() override;
    std::string GetValueText() override;
    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    // Integer: Int (the mixed value for an empty or unreadable field). Float: Double
    // (-200000.0 for an empty field). Text: Text.
    PropertyValue GetValue() override;
    void SetValue(const PropertyValue& value) override;
    const std::string& GetValueString() const { return text_; }
    void OnMove() override;
    void OnRefresh() override;
    void OnCommit() override;
    void OnActivate() override;

private:
    std::string Shown() const;

    std::string text_;
    float float_ = 0;
    int format_ = kText;
    bool password_ = false;
    std::unique_ptr<TextEditorWindow> edit_;
};

// A length, curvature, angle or grade typed with units (metres or radians inside).
class CUnitValuePropertyItem : public CPropertyItem {
public:
    ~CUnitValuePropertyItem() override;
    // Creates the hidden combo; then set the quantity kind and display unit.
    bool CreateComboBox(long style = kComboDropDown);
    void SetQuantity(int kind, int displayUnit);
    UnitValueEdit& Model() { return model_; }

    int GetValueWidth() override;
    std::string GetValueText() override { return model_.text; }
    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    PropertyValue GetValue() override { return PropertyValue::Double(model_.value); }
    void SetValue(const PropertyValue& value) override;
    void OnMove() override;
    void OnCommit() override;
    void OnActivate() override;

    // From the combo window: a pick or focus loss. Notifies only a changed value.
    void OnEditorDone();

private:
    UnitValueEdit model_;
    bool created_ = false;
    std::unique_ptr<UnitValueEditorWindow> combo_;
};

// A file path chosen in the file dialog; Cancel restores the default path.
class CFilePropertyItem : public CPropertyItem {
public:
    void SetDefaultPath(std::string path) { defaultPath_ = std::move(path); }
    int GetValueWidth() override;
    std::string GetValueText() override { return path_; }
    void DrawValue(plat::Canvas& canvas, const plat::Rect& r) override;
    PropertyValue GetValue() override { return PropertyValue::Text(path_); }
    void SetValue(const PropertyValue& value) override { path_ = value.AsText(); }
    void OnActivate() override;

private:
    std::string path_;
    std::string defaultPath_;
};

}  // namespace tilvane
