/*
 * Puts a platform-neutral property tree (`tree_`) into wx windows: a list child, an
 * information-pane child, a tooltip popup over the list, and an editor factory whose windows are
 * children of the list. ListWindow turns wx mouse, wheel, scroll-bar and key events into calls on
 * the tree's list and paints the pixel buffer the list returns; PaneWindow does the same for the
 * pane. The tree calls back through the host methods at the end (repaint, scroll bar, capture,
 * focus, tooltip). It reports its notifications through Notify, which the parent handles
 * synchronously. OnSize first gives the tree its size, then places both children where the tree
 * says.
 */
#include "editor/property_tree/wx/property_tree_window.h"

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "platform/wx/wx_pixels.h"

namespace tilvane {

wxDEFINE_EVENT(EVT_PROPERTY_TREE, PropertyTreeEvent);

namespace {

// The alpha of the wx colour is dropped.
plat::Colour FromWx(const wxColour& c) {
    return plat::Rgb(c.Red(), c.Green(), c.Blue());
}
plat::Colour System(wxSystemColour which) {
    return FromWx(wxSystemSettings::GetColour(which));
}

}  // namespace

// ---- list window ---------------------------------------------------------------------

class PropertyTreeWindow::ListWindow : public wxWindow {
public:
    // wxWANTS_CHARS lets Return, Escape and the arrow keys reach OnKey. With wxBG_STYLE_PAINT the
    // paint handler alone covers the client area, and wx erases nothing first.
    ListWindow(PropertyTreeWindow* owner)
        : wxWindow(owner, 100, wxDefaultPosition, wxDefaultSize,
                   wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
          owner_(owner) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &ListWindow::OnPaint, this);
        Bind(wxEVT_SIZE, &ListWindow::OnSize, this);
        Bind(wxEVT_LEFT_DOWN, &ListWindow::OnLeftDown, this);
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { List().OnLButtonUp(At(e)); });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { List().OnLButtonDblClk(At(e)); });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            List().OnMouseMove(At(e));
            UpdateCursor(At(e));
        });
        Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { OnLeave(); });
        Bind(wxEVT_MOUSEWHEEL, &ListWindow::OnWheel, this);
        // A capture lost during a divider drag ends the drag at the last drag position, as if the
        // button had been released there; without this the drag would stay open.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            if (List().IsDragging()) List().OnLButtonUp({List().DragX(), 0});
        });
        Bind(wxEVT_KEY_DOWN, &ListWindow::OnKey, this);
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            List().OnKillFocus();
            e.Skip();
        });
        for (const auto& t :
             {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
              wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
              wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
            Bind(t, &ListWindow::OnScroll, this);
    }

    // The tooltip shows over the row under the pointer; what the pointer does there
    // belongs to the list window (which held the mouse for it in the first design).
    void ForwardFromTooltip(wxMouseEvent& e, wxWindow* tooltip) {
        // The event's point is relative to the window it came from (the popup or its text), so it
        // is mapped to screen and back into the list's client coordinates.
        const wxPoint p = ScreenToClient(tooltip->ClientToScreen(e.GetPosition()));
        const plat::Point at{p.x, p.y};
        const wxEventType t = e.GetEventType();
        if (t == wxEVT_MOTION) {
            List().OnMouseMove(at);
        } else if (t == wxEVT_LEFT_DOWN) {
            List().OnLButtonDown(at);
        } else if (t == wxEVT_LEFT_UP) {
            List().OnLButtonUp(at);
        } else if (t == wxEVT_LEFT_DCLICK) {
            List().OnLButtonDblClk(at);
        } else if (t == wxEVT_LEAVE_WINDOW) {
            OnLeave();
        }
    }

private:
    CPropertyListWnd& List() { return owner_->tree_.List(); }
    // This uses the pointer's position now, not the event's, so it still holds while the leave
    // event is delivered.
    bool PointerOver(wxWindow* w) const {
        return w && w->IsShown() && w->GetScreenRect().Contains(wxGetMousePosition());
    }
    void OnLeave() {
        // Leaving into the tooltip that we show over the row is not leaving.
        if (PointerOver(owner_->tooltip_) || PointerOver(this)) return;
        List().OnMouseLeave();
    }
    static plat::Point At(const wxMouseEvent& e) { return {e.GetX(), e.GetY()}; }

    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        plat::PaintPixelBuffer(dc, List().OnPaint());
    }
    void OnSize(wxSizeEvent& e) {
        const wxSize s = GetClientSize();
        List().OnSize(s.x, s.y);
        e.Skip();
    }
    // Example with a 500 ms limit: a press at 1000 ms at (10,10) is handled. A press at 1200 ms at
    // (11,10) counts as the second and is dropped, and the double-click event that follows reaches
    // OnLButtonDblClk. A third press at 1300 ms is compared with 0 and is handled again.
    void OnLeftDown(wxMouseEvent& e) {
        // GTK reports a double click as press, release, press, double click; the
        // tree's rules expect press, release, double click, as the first was written.
        const wxLongLong now = wxGetLocalTimeMillis();
        const int limit = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
        const bool second = now - lastPress_ <= (limit > 0 ? limit : 400) &&
                            std::abs(e.GetX() - lastAt_.x) < 4 &&
                            std::abs(e.GetY() - lastAt_.y) < 4;
        // Clearing the time after a pair keeps a third quick press from pairing with the second.
        lastPress_ = second ? wxLongLong(0) : now;
        lastAt_ = At(e);
        if (second) return;
        // Not skipped: the tree has set the focus (on itself or on an editor it opened).
        List().OnLButtonDown(At(e));
    }
    // Example with a delta of 120: three rotations of 40 give 40, 80 and then 120, which is one
    // line with nothing left over. A rotation of -130 gives one line up (the integer division
    // truncates toward zero) and leaves -10. The event is not skipped.
    void OnWheel(wxMouseEvent& e) {
        // Scrolling the list leaves the keyboard where it was (the map view's keys go on
        // working), so this window's wheel does not take the focus.
        // A smooth-scrolling touchpad sends many small steps: one line per full delta.
        wheel_ += e.GetWheelRotation();
        const int delta = e.GetWheelDelta() > 0 ? e.GetWheelDelta() : 120;
        const int steps = wheel_ / delta;
        wheel_ -= steps * delta;
        if (steps) List().OnMouseWheel(steps);
    }
    // Top and Bottom become a thumb track to 0 and to the list's scroll maximum. A thumb release
    // is passed on as a track to its final position.
    void OnScroll(wxScrollWinEvent& e) {
        const wxEventType t = e.GetEventType();
        ScrollCode code = ScrollCode::Other;
        if (t == wxEVT_SCROLLWIN_LINEUP)
            code = ScrollCode::LineUp;
        else if (t == wxEVT_SCROLLWIN_LINEDOWN)
            code = ScrollCode::LineDown;
        else if (t == wxEVT_SCROLLWIN_PAGEUP)
            code = ScrollCode::PageUp;
        else if (t == wxEVT_SCROLLWIN_PAGEDOWN)
            code = ScrollCode::PageDown;
        else if (t == wxEVT_SCROLLWIN_THUMBTRACK || t == wxEVT_SCROLLWIN_THUMBRELEASE)
            code = ScrollCode::ThumbTrack;
        else if (t == wxEVT_SCROLLWIN_TOP)
            code = ScrollCode::ThumbTrack;
        else if (t == wxEVT_SCROLLWIN_BOTTOM) {
            List().OnVScroll(ScrollCode::ThumbTrack, List().ScrollMaximum());
            return;
        }
        List().OnVScroll(code, t == wxEVT_SCROLLWIN_TOP ? 0 : e.GetPosition());
    }
    // Keys outside the switch reach the list as ListKey::Other. The list gets the key first, then
    // the owner's onUnusedKey; only a key neither uses is skipped for wx's own handling.
    void OnKey(wxKeyEvent& e) {
        ListKey key = ListKey::Other;
        switch (e.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            key = ListKey::Enter;
            break;
        case WXK_HOME:
            key = ListKey::Home;
            break;
        case WXK_END:
            key = ListKey::End;
            break;
        case WXK_LEFT:
            key = ListKey::Left;
            break;
        case WXK_RIGHT:
            key = ListKey::Right;
            break;
        case WXK_UP:
            key = ListKey::Up;
            break;
        case WXK_DOWN:
            key = ListKey::Down;
            break;
        case WXK_ESCAPE:
            key = ListKey::Escape;
            break;
        default:
            break;
        }
        if (List().OnKeyDown(key)) return;
        if (owner_->onUnusedKey && owner_->onUnusedKey(e)) return;
        e.Skip();
    }
    // Default sets wxNullCursor, which gives the window back its normal cursor.
    void UpdateCursor(plat::Point p) {
        switch (List().OnSetCursor(p)) {
        case ListCursor::SizeWE:
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
            break;
        case ListCursor::Hand:
            SetCursor(wxCursor(wxCURSOR_HAND));
            break;
        case ListCursor::Arrow:
            SetCursor(wxCursor(wxCURSOR_ARROW));
            break;
        case ListCursor::Default:
            SetCursor(wxNullCursor);
            break;
        }
    }

    PropertyTreeWindow* owner_;
    // Time of the last press that could begin a double click; 0 after a pair.
    wxLongLong lastPress_ = 0;
    plat::Point lastAt_{};
    // Wheel rotation below one full delta, kept for the next wheel event.
    int wheel_ = 0;
};

// ---- information pane ----------------------------------------------------------------

class PropertyTreeWindow::PaneWindow : public wxWindow {
public:
    // The pane is painted at its client size of the moment, so the tree need not keep the pane's
    // size.
    PaneWindow(PropertyTreeWindow* owner)
        : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
          owner_(owner) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const wxSize s = GetClientSize();
            plat::PaintPixelBuffer(dc, owner_->tree_.InfoPane().OnPaint(s.x, s.y));
        });
    }

private:
    PropertyTreeWindow* owner_;
};

// ---- the tree window -----------------------------------------------------------------

PropertyTreeWindow::PropertyTreeWindow(wxWindow* parent, wxWindowID id, bool notify,
                                       const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE) {
    list_ = new ListWindow(this);
    pane_ = new PaneWindow(this);
    // The label set here is only until the first ShowTooltip, which replaces it and sizes the
    // popup to the new text.
    tooltip_ = new wxPopupWindow(list_, wxBORDER_SIMPLE);
    tooltip_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    tooltipText_ =
        new wxStaticText(tooltip_, wxID_ANY, "This is your ToolTip string.", wxPoint(2, 1));
    tooltipText_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    tooltipText_->SetFont(wxFont(wxFontInfo(8.25f).FaceName("DejaVu Sans")));  // the tree's 11 px
    // Both the popup and its text forward their mouse events, and each passes itself along,
    // because the event's point is relative to that window.
    for (wxWindow* w : {static_cast<wxWindow*>(tooltip_), static_cast<wxWindow*>(tooltipText_)})
        for (const auto& t :
             {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEAVE_WINDOW})
            w->Bind(t, [this, w](wxMouseEvent& e) { list_->ForwardFromTooltip(e, w); });
    // The factory gets the list window, so every editor window it makes is a child of the list.
    editors_ = std::make_unique<WxPropertyEditorFactory>(list_);

    ReadSystemColours();
    tree_.SetControlId(id);
    tree_.SetNotify(notify);
    // Every tree notification goes through Notify to the parent.
    tree_.SetListener([this](const PropertyTreeNotify& n) { return Notify(n); });
    tree_.SetEditorFactory(editors_.get());
    tree_.SetPrompter(&prompter_);
    tree_.SetHost(this);

    Bind(wxEVT_SIZE, &PropertyTreeWindow::OnSize, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &PropertyTreeWindow::OnSysColourChanged, this);
}

// SendDestroyEvent makes IsBeingDeleted true here and, through the parent chain, for the editor
// windows, so Retire deletes them at once and Notify tells no one. The host is cleared and
// notification turned off before the items are deleted.
PropertyTreeWindow::~PropertyTreeWindow() {
    // The items' editor windows are children of the list window: delete the items
    // first, with the windows still there, and tell no one.
    SendDestroyEvent();  // marks the window as going, so the editors go at once
    tree_.SetHost(nullptr);
    tree_.SetNotify(false);
    tree_.DeleteAllItems();
}

// ProcessEvent runs the parent's handlers before it returns, so the reply is ready at once. A
// handler that calls Veto makes the answer 1, whatever reply it set.
int PropertyTreeWindow::Notify(const PropertyTreeNotify& n) {
    wxWindow* parent = GetParent();
    // A window on its way out (an open editor loses the focus as its frame closes)
    // has no one left to tell.
    if (!parent || IsBeingDeleted()) return 0;
    PropertyTreeEvent event(EVT_PROPERTY_TREE, GetId(), n.code, n.item);
    event.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(event);
    return event.GetReply();
}

// tree_.OnSize must come first: the list and pane rectangles read below are the ones the tree
// derives from this size.
void PropertyTreeWindow::OnSize(wxSizeEvent& event) {
    const wxSize s = GetClientSize();
    // wx sizes a new window to a token size before its parent lays it out; taken as
    // the tree's size, it would clamp the divider to the left edge for good.
    if (s.x < kSmallestWidth)
        tree_.OnSize(0, 0);
    else
        tree_.OnSize(s.x, s.y);
    // Below the smallest width, the list just covers the token size and the pane is hidden, while
    // the tree keeps a zero size.
    if (s.x < kSmallestWidth) {
        list_->SetSize(0, 0, s.x, s.y);
        pane_->Hide();
        event.Skip();
        return;
    }
    const plat::Rect l = tree_.GetListRect(), p = tree_.GetPaneRect();
    list_->SetSize(l.left, l.top, l.Width(), l.Height());
    // The pane is shown only while the tree gives it a non-empty rectangle.
    pane_->Show(!p.IsEmpty());
    if (!p.IsEmpty()) pane_->SetSize(p.left, p.top, p.Width(), p.Height());
    event.Skip();
}

// These are read again on each system colour change, so the theme is followed while the program
// runs.
void PropertyTreeWindow::ReadSystemColours() {
    PropertyTreeColours c;
    c.buttonFace = System(wxSYS_COLOUR_BTNFACE);
    c.buttonShadow = System(wxSYS_COLOUR_BTNSHADOW);
    c.buttonHighlight = System(wxSYS_COLOUR_BTNHIGHLIGHT);
    c.buttonText = System(wxSYS_COLOUR_BTNTEXT);
    c.greyText = System(wxSYS_COLOUR_GRAYTEXT);
    c.highlight = System(wxSYS_COLOUR_HIGHLIGHT);
    c.highlightText = System(wxSYS_COLOUR_HIGHLIGHTTEXT);
    // The rows' background and their text come from the theme together.
    c.window = System(wxSYS_COLOUR_WINDOW);
    c.windowText = System(wxSYS_COLOUR_WINDOWTEXT);
    tree_.SetColours(c);
}

void PropertyTreeWindow::OnSysColourChanged(wxSysColourChangedEvent& event) {
    ReadSystemColours();
    InvalidateList();
    InvalidatePane();
    event.Skip();
}

wxWindow* PropertyTreeWindow::GetListWindow() const {
    return list_;
}
wxWindow* PropertyTreeWindow::GetInfoPane() const {
    return pane_;
}

bool PropertyTreeWindow::IsTooltipShown() const {
    return tooltip_->IsShown();
}

void PropertyTreeWindow::InvalidateList() {
    list_->Refresh(false);
}

// Update paints the invalid area now instead of at the next paint event.
void PropertyTreeWindow::UpdateListNow() {
    list_->Refresh(false);
    list_->Update();
}

void PropertyTreeWindow::InvalidatePane() {
    pane_->Refresh(false);
}

void PropertyTreeWindow::SetScrollBar(int position, int page, int maximum) {
    list_->SetScrollbar(wxVERTICAL, position, page, maximum);
}

// Capture is taken and released only when that changes the state, so repeated calls from the tree
// stay balanced.
void PropertyTreeWindow::CaptureMouse() {
    if (!list_->HasCapture()) list_->CaptureMouse();
}

void PropertyTreeWindow::ReleaseMouse() {
    if (list_->HasCapture()) list_->ReleaseMouse();
}

// Focus is set only when it is elsewhere.
void PropertyTreeWindow::TakeFocus() {
    if (wxWindow::FindFocus() != list_) list_->SetFocus();
}

// The popup is resized only when the label changes. The extra 4 by 2 pixels match the text's
// offset of (2,1) on each side.
void PropertyTreeWindow::ShowTooltip(const std::string& text, plat::Point screen) {
    const wxString label = wxString::FromUTF8(text);
    if (tooltipText_->GetLabel() != label) {
        tooltipText_->SetLabel(label);
        tooltip_->SetClientSize(tooltipText_->GetBestSize() + wxSize(4, 2));
    }
    tooltip_->Position(wxPoint(screen.x, screen.y), wxSize(0, 0));
    if (!tooltip_->IsShown()) tooltip_->Show();
}

void PropertyTreeWindow::HideTooltip() {
    tooltip_->Hide();
}

plat::Point PropertyTreeWindow::ListToScreen(plat::Point p) {
    const wxPoint s = list_->ClientToScreen(wxPoint(p.x, p.y));
    return {s.x, s.y};
}

bool PropertyTreeWindow::IsTreeEnabled() {
    return IsEnabled();
}

// Both children are repainted, because the tree's painting follows whether it is enabled.
void PropertyTreeWindow::EnableParent(bool enable) {
    if (GetParent()) GetParent()->Enable(enable);
    InvalidateList();
    InvalidatePane();
}

// The repaint happens whether or not the state changed; the return value is wx's, true only when
// it did change.
bool PropertyTreeWindow::Enable(bool enable) {
    const bool changed = wxWindow::Enable(enable);
    // A disabled tree paints its labels grey and its list in button face.
    InvalidateList();
    InvalidatePane();
    return changed;
}

}  // namespace tilvane
