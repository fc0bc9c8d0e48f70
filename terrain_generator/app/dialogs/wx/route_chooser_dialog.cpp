/*
 * Shows the route chooser's state in a wx dialog. The constructor lays out the list and buttons,
 * then has OpenRouteChooser fill the state with the routes, the preselection and the caption, and
 * copies them into the window. OK and Manual Select both write the list's selection back into the
 * state. They then hand over to EndRouteChooserWithOk or ManualSelectRoute respectively.
 * WxRouteChooser makes a fresh state and dialog for each question and turns the outcome into a
 * RouteChoice.
 */
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>

#include "platform/prompts.h"
#include "terrain_generator/app/state/ravok2_app.h"

namespace ravok {

CRouteChooserDlg::CRouteChooserDlg(wxWindow* parent, RouteChooserState& state,
                                   plat::Prompter& prompter, std::string mstsPath)
    : ShownAtOnce(parent, wxID_ANY, wxString::FromUTF8(std::string(kRouteChooserTemplateCaption))),
      state_(state),
      prompter_(prompter),
      mstsPath_(std::move(mstsPath)) {
    list_ = new wxChoice(this, kRouteListId);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* manual =
        new wxButton(this, kManualSelectId, wxString::FromUTF8(std::string(kManualSelectLabel)));
    ok->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(cancel, 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(manual, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(list_, 0, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(top);
    SetMinClientSize(ConvertDialogToPixels(wxSize(kRouteChooserWidthDlu, kRouteChooserHeightDlu)));
    Fit();

    // The list comes from the chooser, already sorted as the installation lists it.
    OpenRouteChooser(state_, prompter_);
    // Routes are appended in the state's order, so list indices match state_.routes and the
    // selection passes through unchanged.
    for (const std::string& route : state_.routes) list_->Append(wxString::FromUTF8(route));
    // A negative selection leaves nothing chosen in the list.
    if (state_.selection >= 0) list_->SetSelection(state_.selection);
    // The title taken from the state replaces the template caption given to the base class.
    SetTitle(wxString::FromUTF8(state_.windowCaption));

    // Only Manual Select needs a binding, because wx handles wxID_OK and wxID_CANCEL itself.
    Bind(wxEVT_BUTTON, &CRouteChooserDlg::OnManualSelect, this, kManualSelectId);
    Bind(wxEVT_CHAR_HOOK, &CRouteChooserDlg::OnCharHook, this);
    Centre();
}

void CRouteChooserDlg::OnCharHook(wxKeyEvent& event) {
    // GTK's drop-down list takes Return for opening itself; in the chooser Return is
    // OK's key, as in any dialog, unless a button of its own has the keyboard.
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // Return with a modifier, or while a button has focus, takes the normal path. So does Return
    // when the dialog has no OK button to press.
    if (enter && !event.HasAnyModifiers() && !wxDynamicCast(FindFocus(), wxButton) &&
        EmulateButtonClickIfPresent(wxID_OK))
        return;
    // Skip lets every other key reach the focused control.
    event.Skip();
}

bool CRouteChooserDlg::TransferDataFromWindow() {
    // GetSelection gives wxNOT_FOUND (-1) when no entry is chosen, and that value is stored as it
    // is.
    state_.selection = list_->GetSelection();
    EndRouteChooserWithOk(state_);
    return true;
}

void CRouteChooserDlg::OnManualSelect(wxCommandEvent&) {
    state_.selection = list_->GetSelection();
    // The dialog closes only when the manual pick succeeded; otherwise it stays open. EndModal
    // does not run TransferDataFromWindow, so EndRouteChooserWithOk is not called on this path.
    if (ManualSelectRoute(state_, prompter_, mstsPath_)) EndModal(wxID_OK);
}

RouteChoice WxRouteChooser::Choose(std::string_view caption, std::string_view searchPattern) {
    // A fresh state is made for each call, so nothing carries over from an earlier question.
    RouteChooserState state;
    state.caption = std::string(caption);
    state.searchPattern = std::string(searchPattern);
    CRouteChooserDlg dialog(parent_, state, prompter_, app_.mstsPath);
    const bool ok = dialog.ShowModal() == wxID_OK;
    // ChoiceOf gets the state and whether the dialog ended with wxID_OK, which includes a
    // successful Manual Select.
    return ChoiceOf(state, ok);
}

}  // namespace ravok
