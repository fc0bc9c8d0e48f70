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

// The buttons in their order, with their tooltips; 0 stands for a separator.
struct MainToolBarButton {
    int command;
    const char* tooltip;
};
extern const MainToolBarButton kMainToolBarButtons[12];

}  // namespace tilvane
