// The editor windows that items open over their value area. The items hold their
// values and decide when to commit; these interfaces only show and read the windows.
// wx/item_editor_windows.h implements them; tests use fakes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/pixel_rect.h"

namespace tilvane {

class CEditPropertyItem;
class CComboPropertyItem;
class CUnitValuePropertyItem;
class CColorPropertyItem;

struct ComboEntry {
    std::string text;
    int data = 0;
    bool operator==(const ComboEntry&) const = default;
};

// Rectangles are the item's value rectangle in list-window client coordinates.

// A single-line edit. Enter, Tab and focus loss call the item's CommitChangesAndNotify.
class TextEditorWindow {
public:
    virtual ~TextEditorWindow() = default;
    // Puts the text in, selects it all, shows the edit over the rectangle, focuses it.
    virtual void Open(const plat::Rect& valueRect, const std::string& text, bool password) = 0;
    virtual void Move(const plat::Rect& valueRect) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
};

// A drop-down list. A pick calls the item's OnEditorSelect, focus loss its
// CommitChangesAndNotify.
class ComboEditorWindow {
public:
    virtual ~ComboEditorWindow() = default;
    virtual void SetEntries(const std::vector<ComboEntry>& entries) = 0;
    virtual void Select(int index) = 0;  // -1: none
    virtual void Open(const plat::Rect& valueRect, bool dropDown) = 0;
    virtual void Move(const plat::Rect& valueRect) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
};

// The unit-value combo over the item's UnitValueEdit state. Picks and focus loss call
// the item's OnEditorDone.
class UnitValueEditorWindow {
public:
    virtual ~UnitValueEditorWindow() = default;
    virtual void Open(const plat::Rect& valueRect) = 0;
    virtual void Move(const plat::Rect& valueRect) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    // The state's text changed: show it.
    virtual void ShowText() = 0;
};

// The colour picker popup; it paints with CColorPropertyItem::PaintPopup and hands its
// mouse events to the item.
class ColourPopupWindow {
public:
    virtual ~ColourPopupWindow() = default;
    virtual void Open(const plat::Rect& valueRect) = 0;  // shown, focused, mouse captured
    virtual void Hide() = 0;                             // capture released
    virtual bool IsShown() const = 0;
    virtual void Repaint() = 0;
};

// Combo styles (the item passes its style on to the window).
enum : long { kComboDropDown = 2, kComboDropDownList = 3 };

class PropertyEditorFactory {
public:
    virtual ~PropertyEditorFactory() = default;
    virtual std::unique_ptr<TextEditorWindow> CreateEdit(CEditPropertyItem& item) = 0;
    virtual std::unique_ptr<ComboEditorWindow> CreateCombo(CComboPropertyItem& item,
                                                           long style) = 0;
    virtual std::unique_ptr<UnitValueEditorWindow> CreateUnitValueCombo(
        CUnitValuePropertyItem& item, long style) = 0;
    virtual std::unique_ptr<ColourPopupWindow> CreateColourPopup(CColorPropertyItem& item) = 0;
};

}  // namespace tilvane
