/*
 * Builds the About dialog. The picture is drawn into a pixel buffer sized from its dialog units
 * and shown as a static bitmap. Below it, the texts and the link stack on the left and OK sits at
 * the bottom right. Sizers lay these out, and the dialog is then fitted, centred and focused on
 * OK.
 */
#include "editor/app/help/wx/about_dialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "editor/app/help/about_box.h"
#include "editor/app/help/wx/hyperlink_ctrl.h"
#include "platform/wx/wx_pixels.h"

namespace tilvane {

namespace {
wxString Text(std::string_view s) {
    // The length is passed because a string_view need not end in a null character.
    return wxString::FromUTF8(s.data(), s.size());
}
}  // namespace

CTilvaneAboutDlg::CTilvaneAboutDlg(wxWindow* parent, LinkOpener* opener, plat::Prompter* prompter)
    : ShownAtOnce(parent, wxID_ANY, Text(kAboutCaption)) {
    // Dialog units track the dialog font, so the picture scales with it and matches the other dlu
    // sizes.
    const wxSize pictureSize =
        ConvertDialogToPixels(wxSize(kAboutPictureWidthDlu, kAboutPictureHeightDlu));
    plat::PixelBuffer picture(pictureSize.x, pictureSize.y);
    DrawAboutPicture(picture);
    auto* pictureCtrl = new wxStaticBitmap(this, wxID_ANY, wxBitmap(plat::ToWxImage(picture)));

    auto* version = new wxStaticText(this, wxID_ANY, Text(kAboutVersionText));
    auto* line1 = new wxStaticText(this, wxID_ANY, Text(kAboutLine1));
    auto* line2 = new wxStaticText(this, wxID_ANY, Text(kAboutLine2));
    link_ = new CHyperlinkCtrl(this, kAboutLinkId, Text(kAboutLinkText),
                               std::string(kAboutLinkAddress));
    // Null values pass through, and the control then uses its desktop opener and wx message boxes.
    link_->SetLinkOpener(opener);
    link_->SetPrompter(prompter);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();

    // The picture's offset also serves as every margin, both around the picture and before OK.
    const wxSize margin = ConvertDialogToPixels(wxSize(kAboutPictureXDlu, kAboutPictureYDlu));
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(version, 0, wxBOTTOM, 4);
    texts->Add(line1, 0, wxBOTTOM, 2);
    texts->Add(line2, 0, wxBOTTOM, 6);
    texts->Add(link_, 0);
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(texts, 1, wxEXPAND);
    lower->Add(ok, 0, wxALIGN_BOTTOM | wxLEFT, margin.x);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(pictureCtrl, 0, wxLEFT | wxTOP | wxRIGHT, margin.x);
    top->Add(lower, 1, wxEXPAND | wxALL, margin.x);
    SetSizer(top);
    // The design size is a minimum; Fit then grows the dialog if the contents need more.
    SetMinClientSize(ConvertDialogToPixels(wxSize(kAboutWidthDlu, kAboutHeightDlu)));
    Fit();
    Centre();
    // OK takes the focus, since the link refuses focus through AcceptsFocus.
    ok->SetFocus();
}

}  // namespace tilvane
