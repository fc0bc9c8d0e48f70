// The two windows of the property tree, without a window system: the list window,
// which paints the two-column tree into its back buffer, scrolls it and turns mouse
// presses, double clicks, divider drags and keys into the tree's operations and
// notifications; and the information pane under it, which shows the focused item's
// label and help text. The wx windows feed events in and show the buffers.
#pragma once

#include "editor/property_tree/property_tree.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Other };
enum class ListKey { Enter, Home, End, Left, Right, Up, Down, Escape, Other };
enum class ListCursor { Default, Arrow, SizeWE, Hand };

class CPropertyListWnd {
public:
    explicit CPropertyListWnd(CPropertyTreeCtrl& tree) : tree_(tree) {}

    // Client size (the scroll bar excluded).
    void OnSize(int width, int height);
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    void EnsureBackBuffer();

    // Paints the whole client area into the back buffer and answers it. The buffer may
    // be larger than the client area (it only grows).
    const plat::PixelBuffer& OnPaint();
    // Rebuilds the visible chain and the items' rectangles without drawing.
    void Layout();

    void UpdateScrollRange();
    int ScrollMaximum() const { return scrollMax_; }
    void OnVScroll(ScrollCode code, int position = 0);
    // Wheel steps: positive up, negative down.
    void OnMouseWheel(int steps);

    void OnLButtonDown(plat::Point p);
    void OnLButtonUp(plat::Point p);
    void OnLButtonDblClk(plat::Point p);
    void OnMouseMove(plat::Point p);
    void OnMouseLeave();
    // Answers whether the tree used the key; the window passes other keys on.
    bool OnKeyDown(ListKey key);
    void OnKillFocus();
    ListCursor OnSetCursor(plat::Point p) const;

    void CheckFocusedVisible();
    bool IsDragging() const { return dragging_; }
    int DragX() const { return dragX_; }
    bool IsTooltipShown() const { return tooltipShown_; }
    bool IsMouseTracked() const { return tracked_; }

private:
    bool InputAllowed();
    void ToggleCheck(CPropertyItem* item, bool notifyChange);
    bool ToggleExpand(CPropertyItem* item);
    void AfterExpansionChange();
    void FocusAndSelect(CPropertyItem* item);
    void ShowTooltip(const std::string& text, plat::Point screen);
    void HideTooltip();
    // The item whose editor works inside the list window and is open, if any.
    CPropertyItem* ActiveInPlaceItem() const;

    CPropertyTreeCtrl& tree_;
    plat::PixelBuffer back_;
    int width_ = 0;
    int height_ = 0;
    int scrollMax_ = 0;
    bool dragging_ = false;
    int dragX_ = 0;
    bool tooltipShown_ = false;
    std::string tooltipText_;
    bool tracked_ = false;
};

class CPropertyInfoPane {
public:
    explicit CPropertyInfoPane(CPropertyTreeCtrl& tree) : tree_(tree) {}
    // Paints the pane (width x height) into a buffer of that size and answers it.
    const plat::PixelBuffer& OnPaint(int width, int height);

    static constexpr const char* kNoItemSelected = "No Item Selected";
    static constexpr const char* kSelectItemForInformation = "Select Item for Information";

private:
    CPropertyTreeCtrl& tree_;
    plat::PixelBuffer buffer_;
};

}  // namespace tilvane
