/*
 * Keeps the property tree's item hierarchy and the state the list window reads: focus, scroll
 * offset, divider column and the visible chain. Items form a linked tree of parent, first child
 * and next sibling under a root that is never drawn, and the top-level rows are the root's
 * children. Inserts and deletes go through the tree, which numbers items, counts structure changes
 * in a generation and tells the listener; a non-zero reply to PTCN_DELETEITEM keeps an item.
 * Editing runs Activate and then Commit, and a notifying commit sends PTCN_ITEMCHANGED before
 * refreshing the item.
 */
#include "editor/property_tree/property_tree.h"

#include <algorithm>

#include "editor/property_tree/property_list.h"
#include "editor/property_tree/tree_text.h"

namespace tilvane {

// ---- items ---------------------------------------------------------------------------

void CPropertyItem::SetCheckState(int state) {
    // Indeterminate sets both bits, so code that tests only PTIS_CHECKED sees it as checked;
    // GetCheckState therefore tests the indeterminate bit first.
    state_ &= ~(PTIS_CHECKED | PTIS_INDETERMINATE);
    if (state == kChecked) state_ |= PTIS_CHECKED;
    if (state == kIndeterminate) state_ |= PTIS_CHECKED | PTIS_INDETERMINATE;
}

int CPropertyItem::GetCheckState() const {
    if (state_ & PTIS_INDETERMINATE) return kIndeterminate;
    return (state_ & PTIS_CHECKED) ? kChecked : kUnchecked;
}

bool CPropertyItem::IsRootLevel() const {
    // Top-level rows are exactly the root's children; an item outside any tree is never root
    // level.
    return tree_ && parent_ == tree_->GetRootItem();
}

int CPropertyItem::GetTotalHeight() {
    int h = GetHeight();
    // Collapsed children add no height, matching what DrawItem stacks.
    if (IsExpanded())
        for (CPropertyItem* c = child_; c; c = c->sibling_) h += c->GetTotalHeight();
    return h;
}

int CPropertyItem::GetLabelWidth() {
    // Category labels measure 0, so they never trigger the label tooltip.
    if (IsHidden() || label_.empty() || IsRootLevel()) return 0;
    return MeasureTreeText(TreeFont::Normal, label_).cx;
}

int CPropertyItem::LabelLeft(int x) const {
    // The row starts 16 pixels right of its indentation, the label 5 into the row and a
    // check box's width further after one.
    return x + 16 + 5 + (HasCheckBox() ? 24 : 0);
}

int CPropertyItem::GetLabelRight() {
    // Indented as DrawItem lays the rows out: the top level and its rows at the left
    // edge, each level below that 16 pixels further.
    int indent = 0;
    // A row under a row under a category gets one step: its parent is not root level and adds 16,
    // then the category ends the loop. This matches DrawItem, which draws a category's children at
    // the category's own x.
    for (const CPropertyItem* p = parent_; p && p->parent_ && !p->IsRootLevel(); p = p->parent_)
        indent += 16;
    return LabelLeft(indent) + GetLabelWidth();
}

PropertyEditorFactory* CPropertyItem::Editors() const {
    return tree_ ? tree_->GetEditorParent() : nullptr;
}
plat::Prompter* CPropertyItem::Prompts() const {
    return tree_ ? tree_->GetPrompter() : nullptr;
}
void CPropertyItem::RepaintTree() const {
    if (tree_) tree_->Host().InvalidateList();
}

void CPropertyItem::Activate() {
    // Clearing committed_ lets the next Commit run OnCommit once for this activation.
    active_ = true;
    committed_ = false;
    OnActivate();
}

void CPropertyItem::CommitChanges() {
    Commit(false);
}
void CPropertyItem::CommitChangesAndNotify() {
    Commit(true);
}

void CPropertyItem::Commit(bool notify) {
    active_ = false;
    // A second commit in the same activation, such as a pick followed by a focus loss, only clears
    // active_.
    if (committed_) return;
    committed_ = true;
    keptValue_ = false;
    OnCommit();
    // OnCommit can set keptValue_ to suppress the notification; the refresh below still runs.
    if (keptValue_) notify = false;
    CPropertyTreeCtrl* tree = tree_;
    if (!tree) return;
    if (notify) {
        // The owner may rebuild the page while it handles the change, deleting this
        // item; only refresh an item that is still in the tree.
        const unsigned generation = tree->Generation();
        tree->SendNotify(PTCN_ITEMCHANGED, this);
        // The generation changes on every insert and delete, so the slower whole-tree search runs
        // only when it moved. If the item is gone only the tree is refreshed, because RefreshItems
        // would walk the deleted item.
        if (tree->Generation() != generation && !tree->Contains(this)) {
            tree->Refresh();
            return;
        }
    }
    tree->RefreshItems(this);
}

// ---- tree ----------------------------------------------------------------------------

CPropertyTreeCtrl::CPropertyTreeCtrl()
    : list_(std::make_unique<CPropertyListWnd>(*this)),
      pane_(std::make_unique<CPropertyInfoPane>(*this)) {
    // Without tree_ on the root, its children would not count as root level; expanding the root
    // lets the top level lay out.
    root_.tree_ = this;
    root_.Expand(true);
}

CPropertyTreeCtrl::~CPropertyTreeCtrl() {
    // The owner is going away with the tree: it is told nothing and vetoes nothing.
    notify_ = false;
    host_ = nullptr;
    RemoveItem(&root_);
}

void CPropertyTreeCtrl::OnSize(int width, int height) {
    client_ = {width, height};
    ResizeChildren();
}

void CPropertyTreeCtrl::ResizeChildren() {
    const int w = client_.cx, h = client_.cy;
    if (showInfo_) {
        // The info pane takes kInfoPaneHeight at the bottom; a client shorter than that leaves the
        // list with zero height.
        listRect_ = {0, 0, w, std::max(0, h - kInfoPaneHeight)};
        paneRect_ = {0, std::max(0, h - kInfoPaneHeight), w, h};
    } else {
        listRect_ = {0, 0, w, h};
        paneRect_ = {};
    }
    list_->OnSize(listRect_.Width(), listRect_.Height());
}

void CPropertyTreeCtrl::ShowInfoPane(bool show) {
    showInfo_ = show;
    ResizeChildren();
}

CPropertyItem* CPropertyTreeCtrl::InsertItem(std::unique_ptr<CPropertyItem> owned,
                                             CPropertyItem* parent) {
    if (!owned) return nullptr;
    CPropertyItem* item = owned.release();
    // A null parent inserts at the top level.
    if (!parent) parent = &root_;
    item->tree_ = this;
    item->parent_ = parent;
    item->sibling_ = nullptr;
    if (!parent->child_) {
        parent->child_ = item;
    } else {
        CPropertyItem* last = parent->child_;
        while (last->sibling_) last = last->sibling_;
        last->sibling_ = item;
    }
    // Ids grow from nextId_ and restart at 1 only in DeleteAllItems.
    item->id_ = nextId_++;
    ++generation_;
    SendNotify(PTCN_INSERTITEM, item);
    Refresh();
    return item;
}

CPropertyItem* CPropertyTreeCtrl::FindItem(int id) const {
    // Matches only the children and grandchildren of top-level rows, not top-level rows or deeper
    // levels; the first match in depth-first order wins.
    for (CPropertyItem* top = root_.child_; top; top = top->sibling_)
        for (CPropertyItem* c = top->child_; c; c = c->sibling_) {
            if (c->id_ == id) return c;
            for (CPropertyItem* g = c->child_; g; g = g->sibling_)
                if (g->id_ == id) return g;
        }
    return nullptr;
}

bool CPropertyTreeCtrl::Contains(const CPropertyItem* item) const {
    bool found = false;
    // Wrapping the lambda in std::function lets it call itself; found ends each sibling loop
    // early.
    const std::function<void(const CPropertyItem*)> walk = [&](const CPropertyItem* i) {
        for (const CPropertyItem* c = i->child_; c && !found; c = c->sibling_) {
            if (c == item)
                found = true;
            else
                walk(c);
        }
    };
    walk(&root_);
    return found;
}

void CPropertyTreeCtrl::DeleteItem(CPropertyItem* item) {
    RemoveItem(item);
    Refresh();
}

void CPropertyTreeCtrl::RemoveItem(CPropertyItem* item) {
    if (!item) item = &root_;
    const bool isRoot = item == &root_;
    // The root cannot be vetoed; any other item is offered to the listener before its children are
    // touched.
    if (!isRoot && SendNotify(PTCN_DELETEITEM, item) != 0) return;

    // next is read before the child is deleted. Each child goes through DeleteItem, so each is
    // offered separately and may be kept.
    for (CPropertyItem* c = item->child_; c;) {
        CPropertyItem* next = c->sibling_;
        DeleteItem(c);
        c = next;
    }
    // The visible chain may point at deleted rows, so it is cleared; the next layout rebuilds it.
    ClearVisibleList();
    // A child that the owner kept still needs its parent: keep the item too rather than
    // leave the child hanging from a deleted row.
    if (!isRoot && item->child_) return;

    if (!isRoot) {
        CPropertyItem* parent = item->parent_;
        if (parent) {
            if (parent->child_ == item) {
                parent->child_ = item->sibling_;
            } else {
                for (CPropertyItem* s = parent->child_; s; s = s->sibling_)
                    if (s->sibling_ == item) {
                        s->sibling_ = item->sibling_;
                        break;
                    }
            }
        }
        // Focus pointing at the deleted row is cleared so later paints and notifications do not
        // reach it.
        if (focused_ == item) focused_ = nullptr;
        ++generation_;
        // InsertItem released the unique_ptr, so the tree owns each item and deletes it here; the
        // root is a member and is never deleted.
        delete item;
    }
}

void CPropertyTreeCtrl::DeleteAllItems() {
    RemoveItem(&root_);
    Refresh();
    nextId_ = 1;
}

void CPropertyTreeCtrl::SetColumn(int x) {
    // With a 300-pixel client, x 295 becomes 284 and x 3 becomes 16; before the first size only
    // the lower bound applies.
    column_ = std::max(x, 16);
    if (client_.cx > 0 && client_.cy > 0 && column_ >= client_.cx - 16) column_ = client_.cx - 16;
    Host().InvalidateList();
}

void CPropertyTreeCtrl::SetFocusedItem(CPropertyItem* item) {
    focused_ = item;
    EnsureVisible(item);
    Host().InvalidateList();
    Host().InvalidatePane();
}

void CPropertyTreeCtrl::EnsureVisible(CPropertyItem* item) {
    if (!item) return;
    // Expands every ancestor of a row that is not in the visible chain, then lays out at once so
    // location_ is current for the scroll check below.
    if (!IsItemVisible(item)) {
        for (CPropertyItem* p = item->parent_; p; p = p->parent_) p->Expand(true);
        Refresh();
        list_->Layout();
        Host().UpdateListNow();
    }
    const int h = item->GetHeight();
    const int clientH = list_->ClientHeight();
    // The view's bottom is shortened by the row height, so a row counts as in view only when it
    // fits entirely.
    const plat::Rect view{0, scroll_, list_->ClientWidth(), scroll_ + clientH - h};
    const plat::Point at = item->location_;
    if (view.Contains(at.x, at.y)) return;
    // A row above the view is scrolled to the top. For a row below, a 400-pixel client, 20-pixel
    // row and at.y 500 give offset 140, leaving one row of space under it.
    if (at.y < view.top)
        list_->OnVScroll(ScrollCode::ThumbTrack, at.y);
    else
        list_->OnVScroll(ScrollCode::ThumbTrack, at.y + 2 * h - clientH);
}

CPropertyItem* CPropertyTreeCtrl::FocusMove(CPropertyItem* target) {
    if (!target) return nullptr;
    CPropertyItem* old = focused_;
    SetFocusedItem(target);
    SelectItems(nullptr, false);
    target->Select(true);
    // PTCN_SELCHANGE goes out only when the focus really changed.
    if (old != target) SendNotify(PTCN_SELCHANGE, target);
    return target;
}

CPropertyItem* CPropertyTreeCtrl::FocusFirst() {
    return FocusMove(visibleHead_);
}
CPropertyItem* CPropertyTreeCtrl::FocusLast() {
    return FocusMove(visibleTail_);
}

CPropertyItem* CPropertyTreeCtrl::FocusPrev() {
    if (!focused_) return FocusMove(visibleTail_);
    // Finds the previous row by walking the chain; a focused row not in the chain gives nullptr
    // and focus stays where it was.
    for (CPropertyItem* i = visibleHead_; i; i = i->nextVisible_)
        if (i->nextVisible_ == focused_) return FocusMove(i);
    return nullptr;
}

CPropertyItem* CPropertyTreeCtrl::FocusNext() {
    if (!focused_) return FocusMove(visibleHead_);
    return FocusMove(IsItemVisible(focused_) ? focused_->nextVisible_ : nullptr);
}

CPropertyItem* CPropertyTreeCtrl::FindItemAt(plat::Point p) const {
    // Converts a window y into list coordinates; each row covers the half-open range from its top
    // to top plus height.
    const int y = p.y + scroll_;
    for (CPropertyItem* i = visibleHead_; i; i = i->nextVisible_) {
        const int top = i->location_.y;
        if (top <= y && y < top + i->GetHeight()) return i;
    }
    return nullptr;
}

int CPropertyTreeCtrl::HitTest(plat::Point p) const {
    CPropertyItem* item = FindItemAt(p);
    if (!item) return PTHT_NOWHERE;
    // The divider band is 11 pixels wide, column - 5 to column + 5, and exists only on
    // non-category rows; right of it is the value side, categories included.
    if (!item->IsRootLevel() && column_ - 5 <= p.x && p.x <= column_ + 5) return PTHT_COLUMN;
    if (p.x > column_ + 5) return PTHT_VALUE;
    // The boxes are stored unscrolled, so the point gets the scroll offset added.
    const plat::Point list{p.x, p.y + scroll_};
    if (item->HitExpandBox(list)) return PTHT_EXPAND;
    if (item->HitCheckBox(list)) return PTHT_CHECKBOX;
    return PTHT_LABEL;
}

bool CPropertyTreeCtrl::IsItemVisible(const CPropertyItem* item) const {
    if (!item) return false;
    for (CPropertyItem* i = visibleHead_; i; i = i->nextVisible_)
        if (i == item) return true;
    return false;
}

bool CPropertyTreeCtrl::EnumItems(CPropertyItem* item,
                                  const std::function<bool(CPropertyItem*)>& callback) {
    if (!item || !callback) return false;
    // The root is walked but never passed to the callback; a false from the callback stops the
    // whole walk, and EnumItems then answers false.
    if (item != &root_ && !callback(item)) return false;
    for (CPropertyItem* c = item->child_; c;) {
        CPropertyItem* next = c->sibling_;
        if (!EnumItems(c, callback)) return false;
        c = next;
    }
    return true;
}

void CPropertyTreeCtrl::SelectItems(CPropertyItem* item, bool on) {
    EnumItems(item ? item : &root_, [on](CPropertyItem* i) {
        i->Select(on);
        return true;
    });
}

void CPropertyTreeCtrl::RefreshItems(CPropertyItem* item) {
    EnumItems(item ? item : &root_, [](CPropertyItem* i) {
        i->OnRefresh();
        return true;
    });
    Refresh();
}

void CPropertyTreeCtrl::MoveEditors() {
    EnumItems(&root_, [](CPropertyItem* i) {
        i->OnMove();
        return true;
    });
}

void CPropertyTreeCtrl::Refresh() {
    // Without a window nothing is invalidated and the scroll range is left as it was.
    if (!HasWindow()) return;
    Host().InvalidateList();
    list_->UpdateScrollRange();
    Host().InvalidateList();
    Host().InvalidatePane();
}

void CPropertyTreeCtrl::DisableInput(bool disable) {
    inputDisabled_ = disable;
    // Disabling input also disables the host's parent window, and enabling re-enables it.
    Host().EnableParent(!disable);
}

int CPropertyTreeCtrl::SendNotify(int code, CPropertyItem* item) {
    // Codes outside these ranges get reply 0, as does every code while notifications are off or no
    // listener is set; to every caller 0 means no veto.
    const bool known = code == PTCN_CHECKCLICK ||
                       (code >= PTCN_PROPCLICK && code <= PTCN_ITEMCHANGED) ||
                       (code >= -1103 && code <= PTCN_INSERTITEM);
    if (!notify_ || !listener_ || !known) return 0;
    return listener_(PropertyTreeNotify{this, controlId_, code, item});
}

void CPropertyTreeCtrl::AddToVisibleList(CPropertyItem* item) {
    // Cutting the item's old link stops a chain left from an earlier layout from trailing after
    // the new tail.
    item->nextVisible_ = nullptr;
    if (!visibleHead_)
        visibleHead_ = item;
    else
        visibleTail_->nextVisible_ = item;
    visibleTail_ = item;
}

}  // namespace tilvane
