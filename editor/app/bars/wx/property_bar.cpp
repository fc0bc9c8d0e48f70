#include "editor/app/bars/wx/property_bar.h"

#include <wx/notebook.h>

#include "editor/property_tree/wx/property_tree_window.h"

namespace tilvane {

namespace {
// wx has no tab row without pages: a notebook with two empty pages, cut to its tabs.
constexpr int kTabRowHeight = 22;
}  // namespace

CPropertyBar::CPropertyBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    tabs_ = new wxNotebook(this, kPropertyTabsId, wxPoint(0, 0), wxSize(-1, kTabRowHeight));
    tabs_->AddPage(new wxPanel(tabs_), "Object");
    tabs_->AddPage(new wxPanel(tabs_), "Tilvane");
    tree_ = new PropertyTreeWindow(this, kPropertyTreeId, true, wxPoint(0, kTabRowHeight));
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        if (!selecting_ && onTabChange) onTabChange();
        e.Skip();
    });
    Bind(wxEVT_SIZE, &CPropertyBar::OnSize, this);
}

int CPropertyBar::SelectedTab() const {
    return tabs_->GetSelection();
}

void CPropertyBar::SelectTab(int tab) {
    selecting_ = true;
    tabs_->SetSelection(std::size_t(tab));
    selecting_ = false;
}

void CPropertyBar::OnSize(wxSizeEvent& event) {
    const wxSize client = GetClientSize();
    // The tab row takes the height GTK's tabs need (more than the 22 pixels of the
    // original tab control: a notebook cut below its tabs complains); the tree the rest.
    const int row = std::max(kTabRowHeight, tabs_->GetBestSize().y);
    tabs_->SetSize(0, 0, client.x, row);
    tree_->SetSize(0, row, client.x, std::max(0, client.y - row));
    event.Skip();
}

}  // namespace tilvane
