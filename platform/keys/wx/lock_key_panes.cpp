/*
 * Sizes a status bar's three lock panes to fit their labels and, on each update, shows a label
 * only while wxGetKeyState reports its key on. SetUpLockKeyPanes must run first:
 * UpdateLockKeyPanes leaves a bar with fewer than four panes untouched.
 */
#include "platform/keys/wx/lock_key_panes.h"

#include <wx/statusbr.h>
#include <wx/utils.h>

namespace plat {

namespace {
struct LockPane {
    wxKeyCode key;
    const char* text;
};
constexpr LockPane kLockPanes[] = {
    {WXK_CAPITAL, "CAP"},
    {WXK_NUMLOCK, "NUM"},
    {WXK_SCROLL, "SCRL"},
};
}  // namespace

void SetUpLockKeyPanes(wxStatusBar& bar) {
    int widths[4] = {-1, 0, 0, 0};
    int styles[4] = {wxSB_FLAT, wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    // Each lock pane's width is its label's text extent plus 12, so the label fits once the lock
    // turns on.
    for (int i = 0; i < 3; ++i) widths[i + 1] = bar.GetTextExtent(kLockPanes[i].text).x + 12;
    bar.SetFieldsCount(4, widths);
    bar.SetStatusStyles(4, styles);
}

void UpdateLockKeyPanes(wxStatusBar& bar) {
    if (bar.GetFieldsCount() < 4) return;
    // The lock states can only be read from an X server; elsewhere the panes stay empty.
    if (wxGetDisplayInfo().type != wxDisplayX11) return;
    for (int i = 0; i < 3; ++i) {
        const wxString text = wxGetKeyState(kLockPanes[i].key) ? kLockPanes[i].text : "";
        if (bar.GetStatusText(i + 1) != text) bar.SetStatusText(text, i + 1);
    }
}

}  // namespace plat
