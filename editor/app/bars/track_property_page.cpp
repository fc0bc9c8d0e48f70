// A track piece's rows as rows of the property tree.
#include "editor/app/bars/track_property_page.h"

#include <memory>
#include <string>

#include "editor/property_tree/property_items.h"
#include "editor/property_tree/unit_value.h"

namespace tilvane {

namespace {
// Track model quantities are mapped to the tree's quantity codes, and a value outside the enum
// falls back to length.
int KindOf(TrackQuantity q) {
    switch (q) {
    case TrackQuantity::Length:
        return kQuantityLength;
    case TrackQuantity::Curvature:
        return kQuantityCurvature;
    case TrackQuantity::Angle:
        return kQuantityAngle;
    case TrackQuantity::Grade:
        return kQuantityGrade;
    }
    return kQuantityLength;
}
}  // namespace

void TreeTrackPropertySink::Clear() {
    tree_.DeleteAllItems();
}

CPropertyItem* TreeTrackPropertySink::Category() {
    // Rows go under the page's category; a page that has none gets one.
    if (CPropertyItem* first = tree_.GetRootItem()->GetChild()) return first;
    AddCategory("Properties", "Properties");
    return tree_.GetRootItem()->GetChild();
}

void TreeTrackPropertySink::AddCategory(std::string_view label, std::string_view info) {
    auto item = std::make_unique<CPropertyItem>();
    item->SetLabelText(std::string(label));
    item->SetInfoText(std::string(info));
    // Categories are added at the top level, already expanded.
    tree_.InsertItem(std::move(item))->Expand(true);
}

void TreeTrackPropertySink::AddStatic(int id, std::string_view label, std::string_view info) {
    auto item = std::make_unique<CStaticPropertyItem>();
    item->SetLabelText(std::string(label));
    item->SetInfoText(std::string(info));
    // The category is fetched or made before the insert, so the new row never lands without a
    // parent.
    CPropertyItem* category = Category();
    tree_.InsertItem(std::move(item), category)->SetID(id);
}

void TreeTrackPropertySink::AddUnitValue(int id, std::string_view label, std::string_view info,
                                         TrackQuantity quantity, int displayUnit) {
    auto item = std::make_unique<CUnitValuePropertyItem>();
    item->SetLabelText(std::string(label));
    item->SetInfoText(std::string(info));
    CPropertyItem* category = Category();
    auto* row = tree_.Insert(std::move(item), category);
    row->SetID(id);
    // The combo is created before SetQuantity. The row gets no value here; SetDouble fills it
    // later.
    row->CreateComboBox();
    row->SetQuantity(KindOf(quantity), displayUnit);
}

bool TreeTrackPropertySink::Find(int id) const {
    // Find only reports whether a row with the id exists.
    return tree_.FindItem(id) != nullptr;
}

void TreeTrackPropertySink::SetText(int id, std::string_view text) {
    // Each setter does nothing for an id missing from the tree, so a value may be set for a row
    // that was never added.
    if (CPropertyItem* row = tree_.FindItem(id))
        row->SetValue(PropertyValue::Text(std::string(text)));
}

void TreeTrackPropertySink::SetDouble(int id, double value) {
    if (CPropertyItem* row = tree_.FindItem(id)) row->SetValue(PropertyValue::Double(value));
}

void TreeTrackPropertySink::SetReadOnly(int id, bool readOnly) {
    if (CPropertyItem* row = tree_.FindItem(id)) row->SetReadOnly(readOnly);
}

}  // namespace tilvane
