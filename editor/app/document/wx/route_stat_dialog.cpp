#include "editor/app/document/wx/route_stat_dialog.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tilvane {
namespace {

std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

}  // namespace

CRouteStatDlg::CRouteStatDlg(wxWindow* parent, const std::string& text)
    : ShownAtOnce(parent, kRouteStatDialogId, "Route Stats", wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxCLOSE_BOX) {
    edit_ = new wxTextCtrl(this, kRouteStatEditId, wxString::FromUTF8(WithLineFeeds(text)),
                           wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxVSCROLL | wxBORDER_SIMPLE);
    // The edit follows every new size of the dialog.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(edit_, 1, wxEXPAND);
    SetSizer(sizer);
    SetClientSize(FittingClientSize());
    CentreOnParent();
    // The box has no buttons: Escape closes it, as a dialog box closes on Windows.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_ESCAPE) {
            e.Skip();
            return;
        }
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Close();
    });
}

wxSize CRouteStatDlg::FittingClientSize() const {
    // The box's own size in dialog units, made larger where this platform's font needs
    // more room for the lines, but never beyond most of the screen.
    const wxSize least = ConvertDialogToPixels(wxSize(186, 94));
    wxClientDC dc(edit_);
    dc.SetFont(edit_->GetFont());
    int widest = 0, lines = 0;
    const wxString text = edit_->GetValue();
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        widest = std::max(widest, dc.GetTextExtent(line).x);
        ++lines;
    }
    const int lineHeight = dc.GetCharHeight();
    // The edit's frame and inner margins, and its scroll bar.
    const int extra = 24 + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, edit_);
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(this) == wxNOT_FOUND
                                        ? 0u
                                        : unsigned(wxDisplay::GetFromWindow(this)))
                              .GetClientArea();
    return {std::min(std::max(least.x, widest + extra), screen.width * 3 / 4),
            std::min(std::max(least.y, lines * lineHeight + 16), screen.height * 3 / 4)};
}

}  // namespace tilvane
