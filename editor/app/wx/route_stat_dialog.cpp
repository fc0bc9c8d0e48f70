/*
 * Shows a route statistics text in a resizable dialog whose one multi-line edit fills the client
 * area.
 */
#include "editor/app/wx/route_stat_dialog.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tilvane {
namespace {

// Drops each CR that a LF follows, so "a\r\nb" becomes "a\nb"; a lone CR stays.
std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

CRouteStatDlg::CRouteStatDlg(wxWindow* parent, const std::string& text)
    : wxDialog(parent, kRouteStatDialogId, "Route Stats", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxCLOSE_BOX) {
    edit_ = new wxTextCtrl(this, kRouteStatEditId, wxString::FromUTF8(WithLineFeeds(text)),
                           wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxVSCROLL | wxBORDER_SIMPLE);
    // The edit follows every new size of the dialog.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(edit_, 1, wxEXPAND);
    SetSizer(sizer);
    // The starting size is given in dialog units, which scale with the dialog's font.
    SetClientSize(ConvertDialogToPixels(wxSize(186, 94)));
    CentreOnParent();
}

}  // namespace tilvane
