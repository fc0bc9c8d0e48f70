/*
 * Paints and drives the property tree's list window and information pane. Every paint and every
 * Layout call walks the top-level rows through CPropertyItem::DrawItem. With a canvas, DrawItem
 * draws; in both cases it records each row's rectangles and appends the row to the tree's visible
 * chain. Hit tests, focus moves and tooltips all read those records, so layout must run again
 * after any scroll, resize or expansion change. Mouse and key handlers turn input into tree calls
 * and PTCN notifications, and the listener's non-zero reply vetoes column drags and expansion; the
 * information pane only reads the focused item.
 */
#include "editor/property_tree/property_list.h"

#include <algorithm>

#include "editor/property_tree/tree_text.h"

namespace tilvane {

namespace {

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(std::string text, std::size_t bytes) {
    // Text that already fits comes back unchanged; otherwise text[bytes] exists because the size
    // is larger than bytes.
    if (text.size() <= bytes) return text;
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
    return text;
}

void InvertRect(plat::PixelBuffer& buffer, const plat::Rect& r) {
    // Clipping to the buffer keeps the row pointer arithmetic inside it even when the bar reaches
    // past an edge.
    const plat::Rect clip = r.Intersect({0, 0, buffer.Width(), buffer.Height()});
    for (int y = clip.top; y < clip.bottom; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(buffer.Row(y));
        // XOR with 0x00FFFFFF flips the low 24 bits of each 32-bit pixel and leaves the top byte,
        // so applying it twice restores the picture.
        for (int x = clip.left; x < clip.right; ++x) row[x] ^= 0x00FFFFFFu;
    }
}

}  // namespace

// ---- item drawing --------------------------------------------------------------------

int CPropertyItem::DrawItem(plat::Canvas* canvas, const plat::Rect& area, int x, int top) {
    // A hidden row takes no height and never joins the visible chain, so it cannot be hit or
    // focused; its children are skipped with it.
    if (IsHidden()) return 0;
    CPropertyTreeCtrl& tree = *tree_;
    const PropertyTreeColours& col = tree.Colours();
    const int scroll = tree.GetScrollOffset();
    const int column = tree.GetColumn();
    const int h = GetHeight();
    // c places the 8-pixel expand box and 14-pixel check box in the row: for a 20-pixel row c is
    // 4, so the expand box spans top+4 to top+12.
    const int c = h / 2 - 6;
    const bool topLevel = IsRootLevel();

    // Rows join the visible chain in drawing order, top to bottom, which is the order FindItemAt,
    // FocusNext and FocusPrev walk.
    tree.AddToVisibleList(this);
    // location_ and the expand and check boxes are in unscrolled list coordinates, while
    // valueRect_ and row already have the scroll offset subtracted; HitTest adds the offset back
    // before testing the boxes.
    location_ = {x, top};
    valueRect_ = {column + 5, top - scroll, area.right, top + h - 1 - scroll};
    // A category row spans the whole width; other rows stop at the divider column because their
    // value side is drawn separately.
    const plat::Rect row{x + 16, top - scroll, topLevel ? area.right : column, top + h - scroll};

    // A childless row gets an empty rectangle, so it never reports an expand-box hit.
    expandBox_ = child_ ? plat::Rect{4, top + c, 12, top + c + 8} : plat::Rect{};
    checkBox_ = HasCheckBox() ? plat::Rect{row.left + 5, top + c, row.left + 19, top + c + 14}
                              : plat::Rect{};

    // With a null canvas only the layout above runs, which is how Layout uses this function.
    if (canvas) {
        const plat::Rect areaClip = canvas->Clip();
        if (topLevel)
            canvas->FillRect({area.left, row.top, area.right + 1, row.bottom}, col.buttonFace);
        if (child_) {
            const int y = top + c - scroll;
            const plat::Pen oldPen = canvas->SetPen(plat::Pen::Solid(col.buttonShadow));
            const plat::Brush oldBrush = canvas->SetBrush(
                topLevel ? plat::Brush::None() : plat::Brush::Solid(plat::Rgb(255, 255, 255)));
            canvas->Rectangle({4, y, 13, y + 9});
            canvas->SetPen(oldPen);
            canvas->SetBrush(oldBrush);
            canvas->FillRect({6, y + 4, 11, y + 5}, plat::Rgb(0, 0, 0));
            if (!IsExpanded()) canvas->FillRect({8, y + 2, 9, y + 7}, plat::Rgb(0, 0, 0));
        }
        // Clipping a non-category label to its row keeps long labels from running over the
        // divider.
        if (!topLevel) canvas->SetClip(row.Intersect(areaClip));
        if (!label_.empty()) {
            const plat::Rect labelRect{LabelLeft(x), row.top, row.right, row.bottom};
            const TreeFont font = topLevel ? TreeFont::Bold : TreeFont::Normal;
            // A category row lies on the button face, the others on the window.
            plat::Colour text =
                IsReadOnly() ? col.greyText : (topLevel ? col.buttonText : col.windowText);
            if (IsSelected()) {
                canvas->FillRect({16, row.top, row.right, row.bottom}, col.highlight);
                text = col.highlightText;
            }
            // A disabled tree greys every label, selected ones included, because this overrides
            // the highlight text colour.
            if (!tree.Host().IsTreeEnabled()) text = col.greyText;
            DrawTreeTextLine(*canvas, font, labelRect, label_, text);
        }
        if (HasCheckBox())
            DrawCheckBoxFrame(*canvas, checkBox_.Offset(0, -scroll), GetCheckState() != kUnchecked,
                              GetCheckState() == kIndeterminate);
        canvas->SetClip(areaClip);
        // The dotted separator sets one pixel in every two along the row's bottom line.
        const int dotsY = row.bottom - 1;
        for (int i = 0; i < area.right - 15; i += 2)
            canvas->FillRect({16 + i, dotsY, 17 + i, dotsY + 1}, col.buttonShadow);
        if (!topLevel) {
            canvas->FillRect({column, row.top, column + 1, row.bottom}, col.buttonShadow);
            canvas->FillRect({column + 1, row.top, column + 2, row.bottom}, col.buttonHighlight);
            // DrawValue gets the full value rectangle but can only paint the part the list shows.
            canvas->SetClip(valueRect_.Intersect(areaClip));
            DrawValue(*canvas, valueRect_);
            canvas->SetClip(areaClip);
        }
    }

    int total = h;
    // Collapsed children add nothing and are not laid out, so they drop out of the visible chain.
    // Children of a category start at the category's x; each deeper level steps 16 pixels right.
    if (child_ && IsExpanded()) {
        const int childX = topLevel ? x : x + 16;
        for (CPropertyItem* ch = child_; ch; ch = ch->sibling_)
            total += ch->DrawItem(canvas, area, childX, top + total);
    }
    // The total is this row plus all its expanded descendants, which the caller uses as the top of
    // the next sibling.
    return total;
}

// ---- list window ---------------------------------------------------------------------

void CPropertyListWnd::OnSize(int width, int height) {
    // Negative sizes are treated as zero.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // The order matters: buffer, then scroll range, which may change the offset, then layout with
    // that offset, then the immediate repaint, then the editors move to the rows' new rectangles.
    EnsureBackBuffer();
    UpdateScrollRange();
    Layout();
    tree_.Host().UpdateListNow();
    tree_.MoveEditors();
}

void CPropertyListWnd::EnsureBackBuffer() {
    // The buffer only grows; after a shrink the larger buffer is kept and only the client part is
    // painted.
    if (back_.Width() < width_ || back_.Height() < height_) back_.Reset(width_, height_);
}

void CPropertyListWnd::Layout() {
    // Uses the same inner rectangle, inset by 2, as OnPaint so hit tests match the picture.
    tree_.ClearVisibleList();
    const plat::Rect inner{2, 2, width_ - 2, height_ - 2};
    int top = 0;
    for (CPropertyItem* i = tree_.GetRootItem()->GetChild(); i; i = i->GetSibling())
        top += i->DrawItem(nullptr, inner, 0, top);
}

const plat::PixelBuffer& CPropertyListWnd::OnPaint() {
    EnsureBackBuffer();
    // The drawing below rebuilds the chain; without clearing it first every row would be appended
    // a second time.
    tree_.ClearVisibleList();
    if (back_.Empty()) return back_;
    const PropertyTreeColours& col = tree_.Colours();
    const bool enabled = tree_.Host().IsTreeEnabled();
    plat::Canvas canvas(back_);
    const plat::Rect client{0, 0, width_, height_};
    const plat::Rect inner{2, 2, width_ - 2, height_ - 2};
    canvas.SetClip(client);
    canvas.FillRect(client, col.buttonFace);
    canvas.FillRect(inner, enabled ? col.window : col.buttonFace);
    // The 16-pixel left gutter that holds the expand boxes stays button-face even in an enabled
    // tree.
    canvas.FillRect({0, 0, 16, height_}, col.buttonFace);
    DrawThinEdge(canvas, client, true, col.buttonShadow, col.buttonHighlight);

    canvas.SetClip(inner);
    int top = 0;
    for (CPropertyItem* i = tree_.GetRootItem()->GetChild(); i; i = i->GetSibling())
        top += i->DrawItem(&canvas, inner, 0, top);
    // The divider being dragged: drawn into the picture, inverted as the original bar.
    if (dragging_)
        InvertRect(back_, plat::Rect{dragX_ - 2, 0, dragX_ + 3, height_}.Intersect(client));
    return back_;
}

void CPropertyListWnd::UpdateScrollRange() {
    scrollMax_ = tree_.GetRootItem()->GetTotalHeight();
    // The page is one pixel taller than the client area. When the whole tree fits, the offset is
    // forced to 0; otherwise it is clamped so the last page ends at scrollMax_: 1000 pixels of
    // rows and a 399-pixel client allow offsets 0 to 600.
    const int page = height_ + 1;
    if (scrollMax_ < page)
        tree_.SetScrollOffset(0);
    else
        tree_.SetScrollOffset(std::clamp(tree_.GetScrollOffset(), 0, scrollMax_ - page));
    tree_.Host().SetScrollBar(tree_.GetScrollOffset(), page, scrollMax_);
    // Setting the column again clamps it against the current client width.
    tree_.SetColumn(tree_.GetColumn());
}

// Scrolling, by the bar or the wheel, leaves the keyboard focus where it is: a pane
// scrolled to look at it must not take the keys from the map view the user works in.
void CPropertyListWnd::OnVScroll(ScrollCode code, int position) {
    const int page = height_ + 1;
    int wanted = tree_.GetScrollOffset();
    // A line step moves 21 pixels and a page step moves by the page height. ThumbTrack takes the
    // position as given, and Other keeps the offset but still clamps, updates the bar and relays
    // out.
    switch (code) {
    case ScrollCode::LineUp:
        wanted -= 21;
        break;
    case ScrollCode::LineDown:
        wanted += 21;
        break;
    case ScrollCode::PageUp:
        wanted -= page;
        break;
    case ScrollCode::PageDown:
        wanted += page;
        break;
    case ScrollCode::ThumbTrack:
        wanted = position;
        break;
    case ScrollCode::Other:
        break;
    }
    // Never above the top, also when the whole tree is shorter than the page.
    const int offset = std::max(0, std::min(std::max(0, wanted), scrollMax_ - page));
    tree_.SetScrollOffset(offset);
    tree_.Host().SetScrollBar(offset, page, scrollMax_);
    // Layout must follow so that hit tests use the new offset.
    Layout();
    tree_.Host().InvalidateList();
}

void CPropertyListWnd::OnMouseWheel(int steps) {
    // The wheel is ignored when the tree is shorter than the client; each step is one line, so
    // three steps down move 63 pixels.
    if (steps == 0 || scrollMax_ < height_) return;
    for (int i = 0; i < std::abs(steps); ++i)
        OnVScroll(steps > 0 ? ScrollCode::LineUp : ScrollCode::LineDown);
}

bool CPropertyListWnd::InputAllowed() {
    // Both a disabled input flag and a disabled host block mouse presses and keys.
    return !tree_.IsInputDisabled() && tree_.Host().IsTreeEnabled();
}

CPropertyItem* CPropertyListWnd::ActiveInPlaceItem() const {
    CPropertyItem* f = tree_.GetFocusedItem();
    return f && f->IsActive() && f->EditsInPlace() ? f : nullptr;
}

void CPropertyListWnd::ToggleCheck(CPropertyItem* item, bool notifyChange) {
    // An indeterminate box counts as checked here, so a click on it clears it.
    item->SetCheckState(item->GetCheckState() == kUnchecked ? kChecked : kUnchecked);
    tree_.SendNotify(PTCN_CHECKCLICK, item);
    // Double clicks pass false and toggle without PTCN_ITEMCHANGED; single clicks send both
    // notifications.
    if (notifyChange) tree_.SendNotify(PTCN_ITEMCHANGED, item);
    tree_.Host().InvalidateList();
}

void CPropertyListWnd::AfterExpansionChange() {
    // The scroll range comes first because the total height changed, then layout, then focus is
    // dropped if the focused row was collapsed away.
    UpdateScrollRange();
    Layout();
    tree_.Host().UpdateListNow();
    CheckFocusedVisible();
}

bool CPropertyListWnd::ToggleExpand(CPropertyItem* item) {
    // Any non-zero reply vetoes the toggle and nothing is relaid out.
    if (tree_.SendNotify(PTCN_ITEMEXPANDING, item) != 0) return false;
    item->Expand(!item->IsExpanded());
    AfterExpansionChange();
    return true;
}

void CPropertyListWnd::CheckFocusedVisible() {
    CPropertyItem* f = tree_.GetFocusedItem();
    // A focused row that left the visible chain loses selection and focus, and the listener gets
    // PTCN_SELCHANGE with no item.
    if (!f || tree_.IsItemVisible(f)) return;
    f->Select(false);
    tree_.SetFocusedItem(nullptr);
    tree_.SendNotify(PTCN_SELCHANGE, nullptr);
}

void CPropertyListWnd::FocusAndSelect(CPropertyItem* item) {
    // Clears every selection first so only one row stays selected; PTCN_SELCHANGE goes out only
    // when focus really moved.
    tree_.SelectItems(nullptr, false);
    CPropertyItem* old = tree_.GetFocusedItem();
    tree_.SetFocusedItem(item);
    item->Select(true);
    tree_.Host().InvalidateList();
    if (old != item) tree_.SendNotify(PTCN_SELCHANGE, item);
}

void CPropertyListWnd::OnLButtonDown(plat::Point p) {
    if (!InputAllowed()) return;
    // Keyboard focus is taken even for a press that hits no row.
    tree_.Host().TakeFocus();
    // An item editing inside the list keeps presses on its own value for the release;
    // a press anywhere else ends its edit, as leaving its popup did.
    if (CPropertyItem* inPlace = ActiveInPlaceItem()) {
        if (inPlace->GetValueRect().Contains(p.x, p.y)) return;
        inPlace->OnListFocusLost();
    }
    // HitTest and FindItemAt read the rectangles from the last layout.
    const int code = tree_.HitTest(p);
    CPropertyItem* item = tree_.FindItemAt(p);
    switch (code) {
    case PTHT_COLUMN:
        // A non-zero reply to PTCN_COLUMNCLICK vetoes the drag; otherwise the mouse is captured so
        // that moves and the release still arrive outside the window.
        if (tree_.SendNotify(PTCN_COLUMNCLICK, nullptr) == 0) {
            dragging_ = true;
            dragX_ = tree_.GetColumn();
            tree_.Host().CaptureMouse();
            tree_.Host().InvalidateList();
        }
        return;
    case PTHT_EXPAND:
        if (item && item->GetChild()) ToggleExpand(item);
        return;
    case PTHT_CHECKBOX:
        // HitTest answers PTHT_CHECKBOX only for a found row, and it uses the same point as
        // FindItemAt, so item is set here.
        ToggleCheck(item, true);
        return;
    default:
        break;
    }
    if (item) {
        FocusAndSelect(item);
        // The row is focused and selected before its editor opens, and category rows never open
        // one. Activate runs whatever the listener replies and on read-only rows too; the reply
        // only affects tracked_.
        if (code == PTHT_VALUE && !item->IsRootLevel()) {
            const int reply = tree_.SendNotify(PTCN_PROPCLICK, item);
            if (reply == 0 && !item->IsReadOnly()) tracked_ = false;
            HideTooltip();
            item->Activate();
        }
    } else {
        // A press below the last row clears focus and selection.
        tree_.SelectItems(nullptr, false);
        tree_.SetFocusedItem(nullptr);
        tree_.SendNotify(PTCN_SELCHANGE, nullptr);
        tree_.Host().InvalidateList();
    }
}

void CPropertyListWnd::OnLButtonUp(plat::Point p) {
    // Ending a drag: SetColumn clamps the release x to between 16 and the width minus 16, then the
    // editors and the layout follow the new divider.
    if (dragging_) {
        dragging_ = false;
        tree_.Host().ReleaseMouse();
        tree_.SetColumn(p.x);
        tree_.MoveEditors();
        Layout();
        tree_.Host().InvalidateList();
        return;
    }
    if (CPropertyItem* inPlace = ActiveInPlaceItem()) {
        const plat::Rect& r = inPlace->GetValueRect();
        // The item gets the release point relative to its value rectangle, the frame its box
        // rectangles use.
        if (r.Contains(p.x, p.y)) inPlace->OnValueButtonUp({p.x - r.left, p.y - r.top});
    }
}

void CPropertyListWnd::OnLButtonDblClk(plat::Point p) {
    if (!InputAllowed()) return;
    CPropertyItem* item = tree_.FindItemAt(p);
    // Double clicks act only on rows with children; on a childless row nothing happens, even on
    // its check box.
    if (!item || !item->GetChild()) return;
    switch (tree_.HitTest(p)) {
    case PTHT_COLUMN:
        return;
    case PTHT_CHECKBOX:
        ToggleCheck(item, false);
        return;
    case PTHT_EXPAND:
        ToggleExpand(item);
        return;
    // On a non-category row a double click on the value side does nothing; elsewhere the row is
    // focused and then toggled.
    case PTHT_VALUE:
        if (!item->IsRootLevel()) return;
        break;
    default:
        break;
    }
    FocusAndSelect(item);
    ToggleExpand(item);
}

void CPropertyListWnd::ShowTooltip(const std::string& text, plat::Point screen) {
    tooltipShown_ = true;
    tooltipText_ = text;
    tree_.Host().ShowTooltip(text, screen);
}

void CPropertyListWnd::HideTooltip() {
    if (!tooltipShown_) return;
    tooltipShown_ = false;
    tree_.Host().HideTooltip();
}

void CPropertyListWnd::OnMouseMove(plat::Point p) {
    // Any move marks the mouse as tracked, which OnSetCursor needs before it shows the arrow.
    tracked_ = true;
    if (dragging_) {
        // During a drag a move only shifts the inverted bar, and no tooltip is shown.
        dragX_ = p.x;
        tree_.Host().InvalidateList();
        return;
    }
    CPropertyItem* item = tree_.FindItemAt(p);
    const int code = tree_.HitTest(p);
    const int column = tree_.GetColumn();
    const int scroll = tree_.GetScrollOffset();
    if (item && code == PTHT_LABEL) {
        const plat::Point at = item->GetLocation();
        // The label tooltip appears only when the label's right end plus 19 pixels passes the
        // divider; a label 120 pixels wide at x 16 needs the column below 155.
        if (column < item->GetLabelWidth() + at.x + 19) {
            ShowTooltip(item->GetLabelText(),
                        tree_.Host().ListToScreen({at.x + 18, at.y - scroll - 1}));
            return;
        }
    } else if (item && code == PTHT_VALUE && !item->IsRootLevel()) {
        // The value tooltip appears when the value plus 5 pixels is wider than the space right of
        // the divider.
        if (width_ - column < item->GetValueWidth() + 5) {
            const plat::Point at = item->GetLocation();
            // The tooltip shows at most 199 bytes of a long value.
            ShowTooltip(
                CutUtf8(item->GetValueText(), 199),
                tree_.Host().ListToScreen({column + item->GetValueOffset() + 2, at.y - scroll}));
            return;
        }
    }
    // Every other position hides the tooltip.
    HideTooltip();
}

void CPropertyListWnd::OnMouseLeave() {
    HideTooltip();
    // During a drag the capture keeps events coming, so tracked_ stays set.
    if (!dragging_) tracked_ = false;
}

bool CPropertyListWnd::OnKeyDown(ListKey key) {
    // With input blocked, the tree still claims every named key, so those keys do nothing and are
    // not passed on.
    if (!InputAllowed()) return key != ListKey::Other;
    CPropertyItem* f = tree_.GetFocusedItem();
    CPropertyItem* moved = nullptr;
    switch (key) {
    case ListKey::Enter:
        // Enter on a category or a read-only row is used up without opening an editor.
        if (f && !f->IsRootLevel() && !f->IsReadOnly()) f->Activate();
        return true;
    case ListKey::Escape:
        // Only an open editor takes Escape; otherwise it is not the tree's key.
        if (!f || !f->IsActive()) return false;
        f->OnCancelEdit();
        return true;
    case ListKey::Home:
        moved = tree_.FocusFirst();
        break;
    case ListKey::End:
        moved = tree_.FocusLast();
        break;
    case ListKey::Left:
    case ListKey::Right: {
        const bool left = key == ListKey::Left;
        if (f) {
            // PTCN_ITEMEXPANDING goes out before the check, even when no toggle follows. Left
            // collapses an expanded row and Right expands a collapsed one; otherwise both move
            // focus like Up and Down.
            const int reply = tree_.SendNotify(PTCN_ITEMEXPANDING, f);
            if (reply == 0 && f->GetChild() && f->IsExpanded() == left) {
                f->Expand(!left);
                AfterExpansionChange();
                return true;
            }
        }
        moved = left ? tree_.FocusPrev() : tree_.FocusNext();
        break;
    }
    case ListKey::Up:
        moved = tree_.FocusPrev();
        break;
    case ListKey::Down:
        moved = tree_.FocusNext();
        break;
    case ListKey::Other:
        return false;
    }
    // A key that found no row to move to is still reported as used.
    if (moved) tree_.Host().InvalidateList();
    return true;
}

void CPropertyListWnd::OnKillFocus() {
    // Losing keyboard focus ends an open in-place edit, as a press outside its value does.
    if (CPropertyItem* inPlace = ActiveInPlaceItem()) inPlace->OnListFocusLost();
}

ListCursor CPropertyListWnd::OnSetCursor(plat::Point p) const {
    switch (tree_.HitTest(p)) {
    case PTHT_COLUMN:
        return ListCursor::SizeWE;
    case PTHT_EXPAND:
    case PTHT_CHECKBOX:
        return ListCursor::Hand;
    default:
        // The default cursor shows until the mouse has moved in the window, and during a drag.
        return tracked_ && !dragging_ ? ListCursor::Arrow : ListCursor::Default;
    }
}

// ---- information pane ----------------------------------------------------------------

const plat::PixelBuffer& CPropertyInfoPane::OnPaint(int width, int height) {
    if (buffer_.Width() != width || buffer_.Height() != height) buffer_.Reset(width, height);
    if (buffer_.Empty()) return buffer_;
    const PropertyTreeColours& col = tree_.Colours();
    plat::Canvas canvas(buffer_);
    const plat::Rect client{0, 0, width, height};
    canvas.FillRect(client, col.buttonFace);
    DrawThinEdge(canvas, client, true, col.buttonShadow, col.buttonHighlight);
    const plat::Rect inner{4, 4, width - 4, height - 4};
    canvas.SetClip(inner);
    const plat::Colour text = tree_.Host().IsTreeEnabled() ? col.buttonText : col.greyText;
    CPropertyItem* f = tree_.GetFocusedItem();
    const std::string title = f ? f->GetLabelText() : kNoItemSelected;
    const std::string info = f ? f->GetInfoText() : kSelectItemForInformation;
    // Measuring "Ag" gives one line of height even for an empty title, so the wrapped help text
    // always starts below a title line.
    const int titleHeight = std::max(MeasureTreeText(TreeFont::Bold, title).cy,
                                     MeasureTreeText(TreeFont::Bold, "Ag").cy);
    DrawTreeTextLine(canvas, TreeFont::Bold,
                     {inner.left, inner.top, inner.right, inner.top + titleHeight}, title, text,
                     false);
    DrawTreeTextWrapped(canvas, TreeFont::Normal,
                        {inner.left, inner.top + titleHeight, inner.right, inner.bottom}, info,
                        text);
    return buffer_;
}

}  // namespace tilvane
