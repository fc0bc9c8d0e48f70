/*
 * The wx side of the hyperlink. CHyperlinkCtrl keeps a HyperlinkState, passes mouse events to the
 * display-free functions, and swaps its font and repaints when they report a change. The
 * constructor settles the address and label, prepares plain and underlined fonts and fits the
 * window to the text before binding events. A press followed by a release inside the client area
 * is a click, which runs ClickHyperlink through the control's own OpenUrl and ReportError.
 * WxLinkOpener maps wxLaunchDefaultBrowser's yes or no onto the opener's code convention.
 */
#include "editor/app/help/wx/hyperlink_ctrl.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/wx/wx_prompter.h"

namespace tilvane {

namespace {

wxColour ToWx(plat::Colour c) {
    return wxColour(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
}

}  // namespace

int WxLinkOpener::OpenUrl(const std::string& url) {
    // wx reports its own failure as a logged error, which would show a second message
    // box after ours.
    wxLogNull quiet;
    // Success maps to a code above 32. Any failure maps to 31, so the message always says no
    // application is associated.
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url)) ? kOpenSucceeded : kOpenNoAssociation;
}

CHyperlinkCtrl::CHyperlinkCtrl(wxWindow* parent, wxWindowID id, const wxString& text,
                               const std::string& url, const wxPoint& pos, long style)
    : wxControl(parent, id, pos, wxDefaultSize, style | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    // OnPaint clears and fills the whole client area itself, which wxAutoBufferedPaintDC requires
    // with this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    state_.url = url;
    std::string windowText = text.utf8_string();
    // Either the address or the label may be filled from the other before the label is set.
    TakeLinkDefaults(state_, windowText);
    SetLabel(wxString::FromUTF8(windowText));

    // Both fonts come from one base font, so ApplyFont can switch underline without changing size
    // or face.
    wxFont font = GetFont();
    if (!font.IsOk()) font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    normalFont_ = font;
    normalFont_.SetUnderlined(false);
    underlineFont_ = font;
    underlineFont_.SetUnderlined(true);
    ApplyFont();

    // Needs the label and the normal font already set, because it measures the text.
    PositionWindow();
    SetDefaultCursor();
    SetUnderline(kUnderlineHover);
    SetToolTip(wxString::FromUTF8(state_.url));

    Bind(wxEVT_PAINT, &CHyperlinkCtrl::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &CHyperlinkCtrl::OnEnter, this);
    // Motion also goes to OnEnter, so hover returns after a click has cleared it. LinkMouseEntered
    // answers false while already hovering, so repeated motion causes no repaint.
    Bind(wxEVT_MOTION, &CHyperlinkCtrl::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CHyperlinkCtrl::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &CHyperlinkCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CHyperlinkCtrl::OnLeftUp, this);
}

void CHyperlinkCtrl::SetVisited(int visited) {
    state_.visited = visited;
    Refresh();
}

void CHyperlinkCtrl::SetUnderline(int mode) {
    // Setting the same mode changes neither the font nor the paint.
    if (mode == state_.underlineMode) return;
    state_.underlineMode = mode;
    ApplyFont();
    Refresh();
}

void CHyperlinkCtrl::ApplyFont() {
    SetFont(LinkUnderlined(state_) ? underlineFont_ : normalFont_);
}

wxSize CHyperlinkCtrl::DoGetBestClientSize() const {
    // wxClientDC needs a non-const window. Measuring with the plain font means the underline never
    // changes the size.
    wxClientDC dc(const_cast<CHyperlinkCtrl*>(this));
    dc.SetFont(normalFont_.IsOk() ? normalFont_ : GetFont());
    return dc.GetTextExtent(GetLabel());
}

void CHyperlinkCtrl::PositionWindow() {
    if (!state_.adjustToFit) return;
    const wxSize text = DoGetBestClientSize();
    const wxRect window = GetRect();
    // The window's outer size minus its client size is the space the border takes.
    const wxSize border = GetSize() - GetClientSize();
    const long style = GetWindowStyle();
    // Centre is tested before right, so a style with both counts as centred; neither gives left.
    const LinkAlign align = (style & wxALIGN_CENTRE_HORIZONTAL) ? LinkAlign::Centre
                            : (style & wxALIGN_RIGHT)           ? LinkAlign::Right
                                                                : LinkAlign::Left;
    const LinkRect fitted =
        FitLinkRect({window.x, window.y, window.width, window.height}, text.x, text.y, border.x,
                    border.y, align, (style & wxALIGN_CENTRE_VERTICAL) != 0);
    SetSize(fitted.x, fitted.y, fitted.width, fitted.height);
    // The minimum size keeps sizers from shrinking the control below its text. InvalidateBestSize
    // makes wx measure the best size again.
    SetMinSize(wxSize(fitted.width, fitted.height));
    InvalidateBestSize();
}

void CHyperlinkCtrl::SetDefaultCursor() {
    SetCursor(wxCursor(wxCURSOR_HAND));
}

int CHyperlinkCtrl::OpenUrl(const std::string& url) {
    // Without an opener set, the control's own WxLinkOpener is used.
    return (opener_ ? *opener_ : static_cast<LinkOpener&>(desktopOpener_)).OpenUrl(url);
}

void CHyperlinkCtrl::ReportError(int code) {
    // A wx prompter parented to the top-level window is built on each call and used only when no
    // prompter was set.
    plat::WxPrompter boxes(wxGetTopLevelParent(this));
    ReportHyperlinkError(prompter_ ? *prompter_ : boxes, code);
}

void CHyperlinkCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // The dialog's own background behind the text, as a transparent label would have.
    const wxColour background = GetParent()->GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());
    const plat::Colour behind = plat::Rgb(background.Red(), background.Green(), background.Blue());
    dc.SetTextForeground(ToWx(LinkTextColourOn(state_, behind)));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The text sits at the client origin; once fitted, the client area is exactly its extent.
    dc.DrawText(GetLabel(), 0, 0);
}

void CHyperlinkCtrl::OnEnter(wxMouseEvent& event) {
    if (LinkMouseEntered(state_)) {
        ApplyFont();
        Refresh();
    }
    event.Skip();
}

void CHyperlinkCtrl::OnLeave(wxMouseEvent& event) {
    // Leaving cancels a press, so a press, a trip outside and a release back inside are not a
    // click.
    pressed_ = false;
    if (LinkMouseLeft(state_)) {
        ApplyFont();
        Refresh();
    }
    event.Skip();
}

void CHyperlinkCtrl::OnLeftDown(wxMouseEvent& event) {
    pressed_ = true;
    event.Skip();
}

void CHyperlinkCtrl::OnLeftUp(wxMouseEvent& event) {
    // A click needs both a press on the control and a release within its client rectangle.
    const bool click = pressed_ && GetClientRect().Contains(event.GetPosition());
    pressed_ = false;
    event.Skip();
    if (click) OnClicked();
}

void CHyperlinkCtrl::OnClicked() {
    // Routes ClickHyperlink's opening through this control's OpenUrl, so a set opener or the
    // desktop default applies.
    struct OpenThroughControl : LinkOpener {
        CHyperlinkCtrl& link;
        explicit OpenThroughControl(CHyperlinkCtrl& l) : link(l) {}
        int OpenUrl(const std::string& url) override { return link.OpenUrl(url); }
    } opener(*this);
    ClickHyperlink(
        state_, opener, [] { wxBell(); }, [this](int code) { ReportError(code); });
    // ClickHyperlink cleared hovering, so the font is reapplied to drop a hover underline, and the
    // repaint shows the visited or unvisited colour.
    ApplyFont();
    Refresh();
}

}  // namespace tilvane
