// Choosing a command from the palette's own context menu as a person does, for the GUI
// tests of the palette and of what its commands reach: a right click in the pane, Down to
// the item, Return.
#pragma once

#include <wx/gdicmn.h>
#include <wx/menu.h>

#include "editor/app/profile/wx/profile_view.h"

#include "support/real_input.h"

namespace guitest {

// Right-clicks the palette near its top right corner, where no thumbnail lies, and
// chooses the item of `command`; it returns once the command has run. False, with no
// click, when the item is greyed or not in the menu.
inline bool ChooseFromPaletteMenu(tilvane::CProfileView& palette, int command) {
    const int downs = DownsTo(*palette.BuildContextMenu(), command);
    if (downs <= 0) return false;
    ChooseFromContextMenu(
        palette, palette.ClientToScreen(wxPoint(palette.GetClientSize().x - 40, 20)), downs);
    return true;
}

}  // namespace guitest
