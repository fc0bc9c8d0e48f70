// The property tree behind every property page: a two-column tree of items (labels on
// the left, values on the right, a draggable divider between them) that reports to its
// owner through notifications. This is the tree without a window: items, ids, states,
// hit tests, focus moves, the editing cycle and the notifications. The list window's
// painting and input rules are in property_list.h; wx/property_tree_window.h puts it
// all on the screen.
//
// Categories are items at the top level; property rows are their children and, rarely,
// grandchildren. The hidden root holds the top-level items and is never drawn.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/property_tree/property_value.h"
#include "platform/canvas.h"
#include "platform/pixel_rect.h"

namespace plat {
class Prompter;
}

namespace tilvane {

class CPropertyTreeCtrl;
class CPropertyListWnd;
class CPropertyInfoPane;
class PropertyEditorFactory;

// Item state bits.
enum : int {
    PTIS_SELECTED = 0x01,
    PTIS_EXPANDED = 0x02,
    PTIS_CHECKBOX = 0x04,
    PTIS_CHECKED = 0x08,
    PTIS_READONLY = 0x20,
    PTIS_HIDDEN = 0x40,
    PTIS_INDETERMINATE = 0x80,  // only together with PTIS_CHECKED
};

// Notification codes.
enum : int {
    PTCN_INSERTITEM = -1101,
    PTCN_DELETEITEM = -1102,  // non-zero reply keeps the item
    PTCN_ITEMCHANGED = -1105,
    PTCN_SELCHANGE = -1107,
    PTCN_ITEMEXPANDING = -1108,  // non-zero reply vetoes
    PTCN_COLUMNCLICK = -1109,    // non-zero reply prevents the divider drag
    PTCN_PROPCLICK = -1110,
    PTCN_CHECKCLICK = -1112,
};

// Hit-test codes.
enum : int {
    PTHT_NOWHERE = 1,
    PTHT_LABEL = 50,
    PTHT_COLUMN = 51,
    PTHT_EXPAND = 52,
    PTHT_VALUE = 53,
    PTHT_CHECKBOX = 54,
};

// Check states.
enum : int { kUnchecked = 0, kChecked = 1, kIndeterminate = 2 };

struct PropertyTreeNotify {
    CPropertyTreeCtrl* tree = nullptr;
    int controlId = 0;
    int code = 0;
    class CPropertyItem* item = nullptr;  // none for some codes
};

// The owner's answer to a notification; non-zero is a veto where the code allows one.
using PropertyTreeListener = std::function<int(const PropertyTreeNotify&)>;

// The system colours the tree paints with; the wx layer fills them from the desktop.
// The rows lie on `window` and are written in `windowText`, a pair taken from the same
// theme: a dark theme's light text on a fixed white would be unreadable.
struct PropertyTreeColours {
    plat::Colour buttonFace = plat::Rgb(240, 240, 240);
    plat::Colour buttonShadow = plat::Rgb(160, 160, 160);
    plat::Colour buttonHighlight = plat::Rgb(255, 255, 255);
    plat::Colour buttonText = plat::Rgb(0, 0, 0);
    plat::Colour greyText = plat::Rgb(109, 109, 109);
    plat::Colour highlight = plat::Rgb(0, 120, 215);
    plat::Colour highlightText = plat::Rgb(255, 255, 255);
    plat::Colour window = plat::Rgb(255, 255, 255);
    plat::Colour windowText = plat::Rgb(0, 0, 0);
};

// What the tree asks of the windows that show it. The default does nothing, so the
// tree runs without a display; the wx windows override it.
class PropertyTreeHost {
public:
    virtual ~PropertyTreeHost() = default;
    virtual void InvalidateList() {}
    virtual void UpdateListNow() { InvalidateList(); }  // repaint at once
    virtual void InvalidatePane() {}
    // Position, page and the range's maximum (the minimum is 0).
    virtual void SetScrollBar(int /*position*/, int /*page*/, int /*maximum*/) {}
    virtual void CaptureMouse() {}
    virtual void ReleaseMouse() {}
    virtual void TakeFocus() {}
    virtual void ShowTooltip(const std::string& /*text*/, plat::Point /*screen*/) {}
    virtual void HideTooltip() {}
    virtual plat::Point ListToScreen(plat::Point p) { return p; }
    virtual bool IsTreeEnabled() { return true; }
    virtual void EnableParent(bool /*enable*/) {}
};

// The base of every row. A bare item is a category or a label-only row.
class CPropertyItem {
public:
    CPropertyItem() = default;
    CPropertyItem(const CPropertyItem&) = delete;
    CPropertyItem& operator=(const CPropertyItem&) = delete;
    virtual ~CPropertyItem() = default;

    // The value's width in the normal font, and the pixels from the value area's left
    // edge to the value text.
    virtual int GetValueWidth() { return 0; }
    virtual int GetValueOffset() { return 0; }
    virtual std::string GetValueText() { return {}; }
    virtual void DrawValue(plat::Canvas& /*canvas*/, const plat::Rect& /*valueRect*/) {}
    virtual int GetHeight() { return IsHidden() ? 0 : 18; }
    virtual PropertyValue GetValue() { return {}; }
    virtual void SetValue(const PropertyValue& /*value*/) {}
    virtual void OnMove() {}      // move an open editor after the layout changed
    virtual void OnRefresh() {}   // put the stored value into the editor
    virtual void OnCommit() {}    // take the editor's content, hide the editor
    virtual void OnActivate() {}  // open the editor over the value area
    // A button release in the value area while the item is active, in pixels from the
    // value rectangle's top left; the list window routes it to items that edit in place.
    virtual void OnValueButtonUp(plat::Point /*inValue*/) {}
    // The list window lost the keyboard focus while this item was active.
    virtual void OnListFocusLost() {}
    virtual bool EditsInPlace() const { return false; }
    // Escape while the item is active: a popup editor closes and keeps the value it had.
    virtual void OnCancelEdit() {}

    void SetLabelText(std::string text) { label_ = std::move(text); }
    const std::string& GetLabelText() const { return label_; }
    void SetInfoText(std::string text) { info_ = std::move(text); }
    const std::string& GetInfoText() const { return info_; }
    void SetID(int id) { id_ = id; }
    int GetID() const { return id_; }

    void Select(bool on) { SetState(PTIS_SELECTED, on); }
    bool IsSelected() const { return state_ & PTIS_SELECTED; }
    void Expand(bool on = true) { SetState(PTIS_EXPANDED, on); }
    bool IsExpanded() const { return state_ & PTIS_EXPANDED; }
    void SetCheckBox(bool on = true) { SetState(PTIS_CHECKBOX, on); }
    bool HasCheckBox() const { return state_ & PTIS_CHECKBOX; }
    void SetCheckState(int state);
    int GetCheckState() const;
    void SetReadOnly(bool on = true) { SetState(PTIS_READONLY, on); }
    bool IsReadOnly() const { return state_ & PTIS_READONLY; }
    void Hide(bool on = true) { SetState(PTIS_HIDDEN, on); }
    bool IsHidden() const { return state_ & PTIS_HIDDEN; }
    int GetState() const { return state_; }

    CPropertyItem* GetParent() const { return parent_; }
    CPropertyItem* GetSibling() const { return sibling_; }
    CPropertyItem* GetChild() const { return child_; }
    CPropertyItem* GetNextVisible() const { return nextVisible_; }
    void SetNextVisible(CPropertyItem* item) { nextVisible_ = item; }
    CPropertyTreeCtrl* GetTree() const { return tree_; }

    // Location: indentation and row top in list coordinates (not scrolled).
    plat::Point GetLocation() const { return location_; }
    // In list-window client coordinates (scrolled), as of the last paint.
    const plat::Rect& GetValueRect() const { return valueRect_; }
    bool IsRootLevel() const;
    bool HitExpandBox(plat::Point listPoint) const {
        return expandBox_.Contains(listPoint.x, listPoint.y);
    }
    bool HitCheckBox(plat::Point listPoint) const {
        return checkBox_.Contains(listPoint.x, listPoint.y);
    }
    int GetTotalHeight();
    int GetLabelWidth();
    // Where the label ends, in list coordinates, at its level's indentation whether or
    // not its parent is open now: a label column right of this shows the label whole.
    int GetLabelRight();
    bool IsActive() const { return active_; }

    // Paints the item and its expanded children (no canvas: lays them out only) and
    // answers the height drawn.
    int DrawItem(plat::Canvas* canvas, const plat::Rect& area, int x, int top);

    // The editing cycle: each activation commits at most once, whichever of its
    // editor's events (Enter, Tab, focus loss, selection, close) comes first.
    void Activate();
    void CommitChanges();
    void CommitChangesAndNotify();

protected:
    // The tree's editor windows and prompter, for the kinds that open one.
    PropertyEditorFactory* Editors() const;
    plat::Prompter* Prompts() const;
    void RepaintTree() const;
    // Called by OnCommit when it took nothing from the editor (the user's text was
    // refused): the owner is not told of a change that did not happen.
    void KeepValue() { keptValue_ = true; }

private:
    friend class CPropertyTreeCtrl;
    void SetState(int bits, bool on) { state_ = on ? (state_ | bits) : (state_ & ~bits); }
    void Commit(bool notify);
    // Where DrawItem starts the label of a row indented by `x`.
    int LabelLeft(int x) const;

    CPropertyTreeCtrl* tree_ = nullptr;
    std::string label_;
    std::string info_;
    plat::Point location_{};
    plat::Rect valueRect_{};
    int id_ = 0;
    int state_ = 0;
    bool active_ = false;
    bool committed_ = false;  // the commit guard of the current activation
    bool keptValue_ = false;  // this commit took nothing (KeepValue)
    plat::Rect expandBox_{};
    plat::Rect checkBox_{};
    CPropertyItem* parent_ = nullptr;
    CPropertyItem* sibling_ = nullptr;
    CPropertyItem* child_ = nullptr;
    CPropertyItem* nextVisible_ = nullptr;
};

class CPropertyTreeCtrl {
public:
    CPropertyTreeCtrl();
    ~CPropertyTreeCtrl();
    CPropertyTreeCtrl(const CPropertyTreeCtrl&) = delete;
    CPropertyTreeCtrl& operator=(const CPropertyTreeCtrl&) = delete;

    // The notify style: without it nothing is sent and nothing is vetoed.
    void SetNotify(bool on) { notify_ = on; }
    bool HasNotify() const { return notify_; }
    void SetListener(PropertyTreeListener listener) { listener_ = std::move(listener); }
    void SetControlId(int id) { controlId_ = id; }
    int GetControlId() const { return controlId_; }
    // The windows, editor windows and dialogs; each may be none (no display).
    void SetHost(PropertyTreeHost* host) { host_ = host; }
    PropertyTreeHost& Host() { return host_ ? *host_ : nullHost_; }
    bool HasWindow() const { return host_ != nullptr; }
    void SetEditorFactory(PropertyEditorFactory* factory) { editors_ = factory; }
    PropertyEditorFactory* GetEditorParent() const { return editors_; }
    void SetPrompter(plat::Prompter* prompter) { prompter_ = prompter; }
    plat::Prompter* GetPrompter() const { return prompter_; }
    void SetColours(const PropertyTreeColours& colours) { colours_ = colours; }
    const PropertyTreeColours& Colours() const { return colours_; }

    // The control's client size: lays out the list window and the information pane.
    void OnSize(int width, int height);
    void ResizeChildren();
    plat::Size GetClientSize() const { return client_; }
    plat::Rect GetListRect() const { return listRect_; }
    plat::Rect GetPaneRect() const { return paneRect_; }
    void ShowInfoPane(bool show);

    // Appends the item as the last child of parent (the root when none), gives it the
    // next id and takes ownership; answers it (none for a null item).
    CPropertyItem* InsertItem(std::unique_ptr<CPropertyItem> item, CPropertyItem* parent = nullptr);
    template <class T>
    T* Insert(std::unique_ptr<T> item, CPropertyItem* parent = nullptr) {
        return static_cast<T*>(InsertItem(std::move(item), parent));
    }
    // Searches the second and third levels (the rows, not the categories).
    CPropertyItem* FindItem(int id) const;
    void DeleteItem(CPropertyItem* item);
    void RemoveItem(CPropertyItem* item);
    void DeleteAllItems();

    CPropertyItem* GetRootItem() { return &root_; }
    CPropertyItem* GetFocusedItem() const { return focused_; }
    int GetColumn() const { return column_; }
    // Column x and scroll offset.
    plat::Point GetOrigin() const { return {column_, scroll_}; }
    int GetScrollOffset() const { return scroll_; }
    bool IsInputDisabled() const { return inputDisabled_; }

    void SetColumn(int x);
    void SetScrollOffset(int y) { scroll_ = y; }
    void SetFocusedItem(CPropertyItem* item);
    void EnsureVisible(CPropertyItem* item);
    CPropertyItem* FocusFirst();
    CPropertyItem* FocusLast();
    CPropertyItem* FocusPrev();
    CPropertyItem* FocusNext();

    // Points in list-window client coordinates.
    CPropertyItem* FindItemAt(plat::Point p) const;
    int HitTest(plat::Point p) const;
    bool IsItemVisible(const CPropertyItem* item) const;

    // Visits the item (unless it is the root) and its subtree depth first; false as soon
    // as the callback answers false.
    bool EnumItems(CPropertyItem* item, const std::function<bool(CPropertyItem*)>& callback);
    void SelectItems(CPropertyItem* item, bool on);
    void RefreshItems(CPropertyItem* item = nullptr);
    void MoveEditors();
    void Refresh();
    void DisableInput(bool disable);
    int SendNotify(int code, CPropertyItem* item);

    void ClearVisibleList() {
        visibleHead_ = nullptr;
        visibleTail_ = nullptr;
    }
    void AddToVisibleList(CPropertyItem* item);
    CPropertyItem* GetVisibleHead() const { return visibleHead_; }
    // Whether the item is (still) in the tree; the generation counts inserts and deletes.
    bool Contains(const CPropertyItem* item) const;
    unsigned Generation() const { return generation_; }

    CPropertyListWnd& List() { return *list_; }
    CPropertyInfoPane& InfoPane() { return *pane_; }

    // The information pane's height when shown.
    static constexpr int kInfoPaneHeight = 50;

private:
    CPropertyItem* FocusMove(CPropertyItem* target);

    CPropertyItem root_;
    PropertyTreeHost nullHost_;
    PropertyTreeHost* host_ = nullptr;
    PropertyEditorFactory* editors_ = nullptr;
    plat::Prompter* prompter_ = nullptr;
    PropertyTreeListener listener_;
    PropertyTreeColours colours_;
    std::unique_ptr<CPropertyListWnd> list_;
    std::unique_ptr<CPropertyInfoPane> pane_;
    CPropertyItem* visibleHead_ = nullptr;
    CPropertyItem* visibleTail_ = nullptr;
    CPropertyItem* focused_ = nullptr;
    plat::Size client_{};
    plat::Rect listRect_{};
    plat::Rect paneRect_{};
    bool showInfo_ = true;
    int column_ = 100;
    int scroll_ = 0;
    int nextId_ = 1;
    bool inputDisabled_ = false;
    bool notify_ = false;
    int controlId_ = 0;
    unsigned generation_ = 0;
};

}  // namespace tilvane
