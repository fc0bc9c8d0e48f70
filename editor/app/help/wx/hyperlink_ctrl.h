// A line of text that looks and acts like a web link: link blue, red while the mouse is
// over it (underlined then), purple once opened; a click opens the address through the
// desktop. Its states and texts are the display-free hyperlink of editor/app/help/hyperlink.h.
#pragma once

#include <wx/control.h>
#include <wx/font.h>

#include "editor/app/help/hyperlink.h"

namespace plat {
class Prompter;
}

namespace tilvane {

// Hands the address to the desktop's opener (no shell). Its answer is only "handed
// over" or not: what the desktop then does is its own affair.
class WxLinkOpener : public LinkOpener {
public:
    int OpenUrl(const std::string& url) override;
};

class CHyperlinkCtrl : public wxControl {
public:
    // `style` takes wxALIGN_LEFT, wxALIGN_CENTRE_HORIZONTAL or wxALIGN_RIGHT, and
    // wxALIGN_CENTRE_VERTICAL; they say which edge stays when the control fits its text.
    CHyperlinkCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const std::string& url,
                   const wxPoint& pos = wxDefaultPosition, long style = wxALIGN_LEFT);

    // Who opens the address and who shows the error message; the defaults are the
    // desktop's opener and wx's message boxes.
    void SetLinkOpener(LinkOpener* opener) { opener_ = opener; }
    void SetPrompter(plat::Prompter* prompter) { prompter_ = prompter; }

    const HyperlinkState& state() const { return state_; }
    std::string Url() const { return state_.url; }

    void SetVisited(int visited);
    void SetUnderline(int mode);
    // Fits the window to its text when adjustToFit is on.
    void PositionWindow();
    int OpenUrl(const std::string& url);
    void ReportError(int code);

    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void SetDefaultCursor();
    void OnPaint(wxPaintEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnClicked();
    void ApplyFont();

    HyperlinkState state_;
    wxFont normalFont_;
    wxFont underlineFont_;
    WxLinkOpener desktopOpener_;
    LinkOpener* opener_ = nullptr;
    plat::Prompter* prompter_ = nullptr;
    bool pressed_ = false;
};

}  // namespace tilvane
