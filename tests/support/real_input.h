// Reaching a frame's commands as a person does, through the X server: a menu item from
// the keyboard (F10 opens the menu bar on its first menu, Right moves to the next menu,
// Down to the next item, Return chooses it; the keys go to the window with the keyboard
// focus, so the frame must have it first), and a tool-bar button by a click on it.
#pragma once

#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/wx/wx_command_ids.h"

#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace guitest {

// A real key press, and time for it to be handled before the next key: menus open and
// move their highlight asynchronously, so the keys are paced.
inline void PressKey(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    YieldFor(150);
}

// Gives the keyboard to `window`, its top-level window raised, as a click into it would;
// false when the focus never arrives.
inline bool GiveKeyboardTo(wxWindow& window) {
    if (wxWindow* top = wxGetTopLevelParent(&window)) top->Raise();
    window.SetFocus();
    return WaitForFocus(&window);
}

// Opens the menu `rights` places right of the first one.
inline void OpenMenu(int rights) {
    PressKey(WXK_F10);
    for (int i = 0; i < rights; ++i) PressKey(WXK_RIGHT);
}

inline void CloseMenu() {
    PressKey(WXK_ESCAPE);
    PressKey(WXK_ESCAPE);
}

// Chooses the item of the command `command` in the menu `rights` places right of the
// first. Each key waits for what it does on the screen (a menu opened, another item
// highlighted) before the next is sent, for a second at most. Whether the menu's first
// item is highlighted at once depends on the moment the items were enabled, so Down goes
// on until the item the frame reports as highlighted is the wanted one. False (with the
// menu closed again) when it never is: the item is disabled or not in that menu.
inline bool PickFromMenu(wxFrame& frame, int rights, int command) {
    int highlighted = wxID_NONE, highlights = 0, opened = 0;
    auto track = [&](wxMenuEvent& e) {
        highlighted = e.GetMenuId();
        ++highlights;
        e.Skip();
    };
    auto open = [&](wxMenuEvent& e) {
        ++opened;
        e.Skip();
    };
    frame.Bind(wxEVT_MENU_HIGHLIGHT, track);
    frame.Bind(wxEVT_MENU_OPEN, open);
    wxUIActionSimulator sim;
    const auto press = [&](int key) {
        const int opens = opened, moves = highlights;
        sim.Char(key);
        YieldUntil([&] { return opened > opens || highlights > moves; }, 1000);
    };
    press(WXK_F10);
    for (int i = 0; i < rights; ++i) press(WXK_RIGHT);
    const int wanted = plat::WxIdForCommand(command);
    wxMenu* menu = frame.GetMenuBar() ? frame.GetMenuBar()->GetMenu(rights) : nullptr;
    const int items = menu ? int(menu->GetMenuItemCount()) : 0;
    for (int i = 0; i < items + 1 && highlighted != wanted; ++i) press(WXK_DOWN);
    frame.Unbind(wxEVT_MENU_HIGHLIGHT, track);
    frame.Unbind(wxEVT_MENU_OPEN, open);
    if (highlighted != wanted) {
        CloseMenu();
        return false;
    }
    // The menu closes before the command runs and brings up its windows.
    bool closed = false;
    auto close = [&](wxMenuEvent& e) {
        closed = true;
        e.Skip();
    };
    frame.Bind(wxEVT_MENU_CLOSE, close);
    const wxWeakRef<wxFrame> alive(&frame);  // Exit takes the frame with it
    sim.Char(WXK_RETURN);
    YieldUntil([&] { return closed || !alive; }, 1000);
    if (alive) frame.Unbind(wxEVT_MENU_CLOSE, close);
    return true;
}

// The same, in whichever menu of the frame's bar holds the command's item.
inline bool PickFromMenu(wxFrame& frame, int command) {
    wxMenuBar* bar = frame.GetMenuBar();
    const int id = plat::WxIdForCommand(command);
    for (std::size_t m = 0; bar && m < bar->GetMenuCount(); ++m)
        if (bar->GetMenu(m)->FindItem(id)) return PickFromMenu(frame, int(m), command);
    return false;
}

// A real click on the push button of the command `command` among `parent`'s windows (a
// button placed in a tool bar, say); true once the button's command has been handled.
inline bool ClickButton(wxWindow& parent, int command) {
    wxWindow* button = wxWindow::FindWindowById(plat::WxIdForCommand(command), &parent);
    if (!button) return false;
    const EventCount<wxCommandEvent> pressed(*button, wxEVT_BUTTON);
    wxUIActionSimulator sim;
    sim.MouseMove(button->GetScreenPosition() + button->GetSize() / 2);
    YieldFor(60);
    sim.MouseClick();
    return YieldUntil([&] { return pressed.count() > 0; }, 3000);
}

// Runs `step` once, inside a pop-up menu's own loop, as soon as a menu that `window`
// pops up is on the screen (GTK tells the window the menu belongs to when it opens): a
// person waits to see the menu before choosing from it.
class OnMenuOpen {
public:
    OnMenuOpen(wxWindow& window, std::function<void()> step)
        : opened_(window, wxEVT_MENU_OPEN), closed_(window, wxEVT_MENU_CLOSE),
          step_(std::move(step)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (opened_.count() == 0) return;
            if (done_) {
                // A menu the step did not close would hold the test for ever.
                if (closed_.count() == 0 && ++ticksAfter_ == 200) {
                    ADD_FAILURE() << "the menu was still open after the test's step";
                    wxUIActionSimulator().Char(WXK_ESCAPE);
                    wxUIActionSimulator().Char(WXK_ESCAPE);
                }
                return;
            }
            done_ = true;  // before the step, whose pace lets the timer in again
            step_();
        });
        timer_.Start(25);
    }
    bool done() const { return done_; }

private:
    EventCount<wxMenuEvent> opened_;
    EventCount<wxMenuEvent> closed_;
    std::function<void()> step_;
    wxTimer timer_;
    int ticksAfter_ = 0;
    bool done_ = false;
};

// A right click on `window` at the screen point, where the window pops up its menu on
// the button's release, then Down `downs` times and Return once the menu is up, at a
// hand's pace. It returns once the menu has gone and its command has run.
inline void ChooseFromContextMenu(wxWindow& window, wxPoint screen, int downs) {
    const EventCount<wxMouseEvent> released(window, wxEVT_RIGHT_UP);
    const OnMenuOpen keys(window, [downs] {
        wxUIActionSimulator sim;
        for (int i = 0; i < downs; ++i) {
            sim.Char(WXK_DOWN);
            YieldFor(100);
        }
        sim.Char(WXK_RETURN);
    });
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    YieldFor(80);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(YieldUntil([&] { return released.count() > 0; }, 10000));
    EXPECT_TRUE(keys.done()) << "the menu did not open";
}

// How many times Down moves a freshly opened `menu`'s highlight to the item of the
// command `command`: GTK passes over separators and greyed items. -1 when the item is
// not there or greyed.
inline int DownsTo(const wxMenu& menu, int command) {
    const int id = plat::WxIdForCommand(command);
    int downs = 0;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator() || !item->IsEnabled()) continue;
        ++downs;
        if (item->GetId() == id) return downs;
    }
    return -1;
}

// The centre of the button of the command `command` on the screen.
inline wxPoint ToolCentre(wxToolBar& bar, int command) {
    const std::optional<wxRect> r =
        ToolScreenRect(bar, bar.GetToolPos(plat::WxIdForCommand(command)));
    EXPECT_TRUE(r) << "no screen place for the button of " << command;
    return r ? wxPoint(r->x + r->width / 2, r->y + r->height / 2) : wxPoint();
}

// A real click on the button of the command `command`: the pointer moves there, then the
// button goes down and up.
inline void ClickTool(wxUIActionSimulator& sim, wxToolBar& bar, int command) {
    sim.MouseMove(ToolCentre(bar, command));
    YieldFor(80);
    sim.MouseClick();
    YieldFor(150);
}

}  // namespace guitest
