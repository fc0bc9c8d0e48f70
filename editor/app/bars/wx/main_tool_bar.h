// The editor's main tool bar: New Edit Session and Save Route Edits, the two editor
// modes, the two terrain sets, Copy and Paste, and About, in four groups. The buttons
// are commands like the menu items of the same numbers, so the frame's router runs them
// and its update handlers enable and check them.
#pragma once

#include <wx/toolbar.h>

namespace tilvane {

inline constexpr char kMainToolBarPane[] = "main tool bar";

class CMainToolBar : public wxToolBar {
public:
    explicit CMainToolBar(wxWindow* parent);
};

// The buttons in their order, with their tooltips and the prompts the status bar shows
// while the pointer rests on them (and while their menu items are highlighted); 0
// stands for a separator.
struct MainToolBarButton {
    int command;
    const char* tooltip;
    const char* prompt;
};
extern const MainToolBarButton kMainToolBarButtons[12];

// The status-bar prompt of a command of the main tool bar; empty for any other.
const char* MainToolBarPrompt(int command);

}  // namespace tilvane
