#include "editor/app/bars/wx/shape_list_combo.h"

#include <wx/arrstr.h>

namespace tilvane {

ShapeListCombo::ShapeListCombo(wxWindow* parent, int id, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, size, wxArrayString(),
                           wxCB_DROPDOWN | wxCB_READONLY) {}

void ShapeListCombo::SetEntries(const std::vector<ShapeListEntry>& entries) {
    wxArrayString names;
    names.reserve(entries.size());
    for (const ShapeListEntry& e : entries) names.push_back(wxString::FromUTF8(e.name));
    Clear();
    // The popup takes the whole list in one step; adding the names one by one would
    // update its scroll range after each of them.
    EnsurePopupControl();
    GetVListBoxComboPopup()->Populate(names);
}

}  // namespace tilvane
