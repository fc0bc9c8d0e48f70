/*
 * Builds the About box entirely in code. The icon is painted into a bitmap at run time, and a row
 * of icon, version text and OK sits inside margins given in dialog units, so the layout follows
 * the dialog font.
 */
#include "terrain_generator/app/dialogs/wx/about_dialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace ravok {

namespace {

// This is the minimum client size in dialog units, and Fit keeps the dialog at least this large.
constexpr int kWidthDlu = 277;
constexpr int kHeightDlu = 55;

wxString Text(std::string_view s) {
    return wxString::FromUTF8(s.data(), s.size());
}

// The program's icon, drawn so the program needs no image files: a ridge over a grid of
// elevation samples.
wxBitmap ProgramIcon() {
    // The icon is 32 by 32 pixels at 24 bits. The memory DC draws into it and must let go of it
    // through SelectObject(wxNullBitmap) before the bitmap is returned.
    wxBitmap icon(32, 32, 24);
    wxMemoryDC dc(icon);
    dc.SetBackground(wxBrush(wxColour(0, 0, 255)));
    dc.Clear();
    const wxPoint ridge[] = {{0, 26}, {8, 12}, {13, 18}, {21, 5}, {31, 22}, {31, 31}, {0, 31}};
    dc.SetPen(wxPen(wxColour(0, 0, 0)));
    dc.SetBrush(wxBrush(wxColour(160, 160, 160)));
    dc.DrawPolygon(7, ridge);
    dc.SetPen(wxPen(wxColour(255, 0, 0)));
    // Vertical lines run at x 0, 8, 16 and 24 from y 24 to the bottom edge, followed by one
    // horizontal line at y 24.
    for (int x = 0; x < 32; x += 8) dc.DrawLine(x, 24, x, 32);
    dc.DrawLine(0, 24, 32, 24);
    dc.SelectObject(wxNullBitmap);
    return icon;
}

}  // namespace

CRavokAboutDlg::CRavokAboutDlg(wxWindow* parent)
    : ShownAtOnce(parent, wxID_ANY, Text(kAboutCaption)) {
    auto* icon = new wxStaticBitmap(this, wxID_ANY, ProgramIcon());
    auto* version = new wxStaticText(this, wxID_ANY, Text(kAboutVersionText));
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();

    // This converts 7 by 7 dialog units to pixels. Only the x part is used, so every margin uses
    // the horizontal value, doubled after the icon.
    const wxSize margin = ConvertDialogToPixels(wxSize(7, 7));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, margin.x * 2);
    row->Add(version, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, margin.x);
    row->Add(ok, 0, wxALIGN_TOP);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND | wxALL, margin.x);
    SetSizer(top);
    SetMinClientSize(ConvertDialogToPixels(wxSize(kWidthDlu, kHeightDlu)));
    Fit();
    Centre();
    // Focus goes to OK so that Return or Space closes the box at once.
    ok->SetFocus();
}

}  // namespace ravok
