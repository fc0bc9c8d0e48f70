// The kinds edited in a combo box: the drop-down list and the unit-value field.
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/tree_text.h"

namespace tilvane {

namespace {

// Read-only rows draw their value grey.
plat::Colour ValueColour(const CPropertyItem& item) {
    return item.IsReadOnly() ? item.GetTree()->Colours().greyText
                             : item.GetTree()->Colours().windowText;
}

}  // namespace

// ---- combo ---------------------------------------------------------------------------

CComboPropertyItem::~CComboPropertyItem() = default;

// With no factory the item still counts as created and draws its value. A factory that returns no
// window fails and leaves created_ false, so DrawValue then draws nothing.
bool CComboPropertyItem::CreateComboBox(long style) {
    combo_.reset();
    created_ = false;
    if (PropertyEditorFactory* f = Editors()) {
        combo_ = f->CreateCombo(*this, style);
        if (!combo_) return false;
        // A new window starts from the item's current entries and selection.
        combo_->SetEntries(entries_);
        combo_->Select(selection_);
    }
    created_ = true;
    return true;
}

// The window's list is replaced whole, so the selection is pushed again; the return value is the
// new entry's index.
int CComboPropertyItem::AddString(std::string text, int data) {
    entries_.push_back({std::move(text), data});
    if (combo_) combo_->SetEntries(entries_);
    SyncSelection();
    return int(entries_.size()) - 1;
}

// Only the list and selection are cleared; value_ keeps its last data.
void CComboPropertyItem::ResetContent() {
    entries_.clear();
    selection_ = -1;
    if (combo_) combo_->SetEntries(entries_);
}

// First match wins when entries share data.
int CComboPropertyItem::FindItemData(int data) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].data == data) return int(i);
    return -1;
}

void CComboPropertyItem::SyncSelection() {
    if (combo_) combo_->Select(selection_);
}

std::string CComboPropertyItem::GetValueText() {
    if (selection_ < 0 || std::size_t(selection_) >= entries_.size()) return {};
    return entries_[std::size_t(selection_)].text;
}

int CComboPropertyItem::GetValueWidth() {
    return MeasureTreeText(TreeFont::Normal, GetValueText()).cx;
}

void CComboPropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    if (created_) DrawTreeTextLine(canvas, TreeFont::Normal, r, GetValueText(), ValueColour(*this));
}

PropertyValue CComboPropertyItem::GetValue() {
    // Pages that read combos this way give each entry its position as data; a stored
    // value past the end of the list is none, which appliers treat as mixed.
    if (value_ < 0 || std::size_t(value_) >= entries_.size()) return {};
    return PropertyValue::Text(entries_[std::size_t(value_)].text);
}

// value_ is kept as data and the selection found by it. For example, with entries of data {10,
// 20}, SetValue(20) selects index 1; data that matches nothing leaves selection -1 and an empty
// value.
void CComboPropertyItem::SetValue(const PropertyValue& value) {
    value_ = value.AsInt();
    selection_ = FindItemData(value_);
    SyncSelection();
}

void CComboPropertyItem::OnMove() {
    if (combo_ && combo_->IsShown()) combo_->Move(GetValueRect());
}

void CComboPropertyItem::OnCommit() {
    // The selection turns back into data; no selection commits 0.
    value_ = selection_ >= 0 && std::size_t(selection_) < entries_.size()
                 ? entries_[std::size_t(selection_)].data
                 : 0;
    if (combo_) combo_->Hide();
}

void CComboPropertyItem::OnActivate() {
    // The list drops down only when there is something to choose.
    if (combo_) combo_->Open(GetValueRect(), !entries_.empty());
}

void CComboPropertyItem::OnEditorSelect(int index) {
    // An out-of-range pick becomes no selection rather than an index past the list.
    selection_ = index >= 0 && std::size_t(index) < entries_.size() ? index : -1;
    CommitChangesAndNotify();
}

// ---- unit value ----------------------------------------------------------------------

CUnitValuePropertyItem::~CUnitValuePropertyItem() = default;

bool CUnitValuePropertyItem::CreateComboBox(long style) {
    combo_.reset();
    created_ = false;
    if (PropertyEditorFactory* f = Editors()) {
        combo_ = f->CreateUnitValueCombo(*this, style);
        if (!combo_) return false;
    }
    created_ = true;
    return true;
}

void CUnitValuePropertyItem::SetQuantity(int kind, int displayUnit) {
    model_.kind = kind;
    model_.displayUnit = displayUnit;
    // The text is rebuilt from the held value so it shows in the new unit.
    model_.RefreshFromValue();
    if (combo_) combo_->ShowText();
}

int CUnitValuePropertyItem::GetValueWidth() {
    return MeasureTreeText(TreeFont::Normal, model_.text).cx;
}

void CUnitValuePropertyItem::DrawValue(plat::Canvas& canvas, const plat::Rect& r) {
    if (created_) DrawTreeTextLine(canvas, TreeFont::Normal, r, model_.text, ValueColour(*this));
}

void CUnitValuePropertyItem::SetValue(const PropertyValue& value) {
    model_.value = value.AsDouble();
    model_.RefreshFromValue();
    if (combo_) combo_->ShowText();
}

void CUnitValuePropertyItem::OnMove() {
    if (combo_ && combo_->IsShown()) combo_->Move(GetValueRect());
}

void CUnitValuePropertyItem::OnCommit() {
    if (combo_) combo_->Hide();
}

void CUnitValuePropertyItem::OnActivate() {
    if (combo_) combo_->Open(GetValueRect());
}

void CUnitValuePropertyItem::OnEditorDone() {
    // Late editor callbacks after the item has committed are ignored.
    if (!IsActive()) return;
    model_.CommitText();
    if (combo_) combo_->ShowText();
    if (model_.modified) {
        // Cleared first: the owner may rebuild the page, deleting this item, while it
        // handles the change.
        model_.modified = false;
        CommitChangesAndNotify();
    } else {
        // Unchanged text ends the edit without notifying the owner.
        CommitChanges();
    }
}

}  // namespace tilvane
