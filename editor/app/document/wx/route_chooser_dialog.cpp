/*
 * Shows the display-free route chooser as a modal wxWidgets dialog. The constructor fills a
 * RouteChooserState from the search pattern through OpenRouteChooser, then builds an editable
 * combo box from the state's routes and preselects the state's selection. On OK, wxDialog calls
 * TransferDataFromWindow, which copies the edit field's text into the state.
 * WxRouteChooser::Choose then returns that text. Each call builds a new dialog, so nothing carries
 * over from one question to the next.
 */
#include "editor/app/document/wx/route_chooser_dialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>

namespace tilvane {

CDialog_Selectroute::CDialog_Selectroute(wxWindow* parent, std::string searchPattern,
                                         plat::Prompter& prompter)
    : ShownAtOnce(parent, wxID_ANY, wxString::FromUTF8(std::string(kSelectRouteCaption))) {
    state_.searchPattern = std::move(searchPattern);
    // This fills state_.routes and state_.selection, which the combo box below is built from, so
    // it has to run before the combo box is created.
    OpenRouteChooser(state_, prompter);

    // Items go in as the chooser sorted them; the toolkit's own sorting would follow
    // the locale instead of the installation's listing.
    wxArrayString routes;
    for (const std::string& route : state_.routes) routes.Add(wxString::FromUTF8(route));
    routeCombo_ = new wxComboBox(this, kRouteComboId, wxString(), wxDefaultPosition, wxDefaultSize,
                                 routes, wxCB_DROPDOWN);
    // A negative selection leaves the field empty with nothing picked.
    if (state_.selection >= 0) routeCombo_->SetSelection(state_.selection);

    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(cancel, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(routeCombo_, 1, wxALIGN_TOP | wxALL, 8);
    top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 8);
    SetSizer(top);
    // Dialog units scale with the font, so this minimum follows the platform's font; Fit can only
    // grow the window beyond it.
    SetMinClientSize(ConvertDialogToPixels(wxSize(kSelectRouteWidthDlu, kSelectRouteHeightDlu)));
    Fit();
    Centre();
    routeCombo_->SetFocus();
}

bool CDialog_Selectroute::TransferDataFromWindow() {
    // Chosen from the list or typed: whatever the edit field holds.
    state_.selectedRoute = routeCombo_->GetValue().utf8_string();
    return true;
}

std::optional<std::string> WxRouteChooser::Choose(std::string_view searchPattern) {
    CDialog_Selectroute dialog(parent_, std::string(searchPattern), prompter_);
    // Cancel, closing the window or any other end code gives no route. An empty typed name still
    // comes back as an empty string.
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.selectedRoute();
}

}  // namespace tilvane
