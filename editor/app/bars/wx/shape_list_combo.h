// The track tool bar's list of shapes to place: a read-only drop-down list that draws
// its own rows. A real installation offers some 15,000 track shapes; the toolkit's
// native combo box spends time in proportion to its length on every entry added, so
// filling it held up start-up for a minute, while this list takes all names at once.
// It opens, scrolls and selects by click and by typing the start of a name, as the
// native list does, and reports a choice with the same combo box events.
#pragma once

#include <vector>

#include <wx/odcombo.h>

#include "editor/app/bars/track_tool_bar_state.h"

namespace tilvane {

class ShapeListCombo : public wxOwnerDrawnComboBox {
public:
    ShapeListCombo(wxWindow* parent, int id, const wxSize& size);

    // Replaces the list with these names, in their order, with nothing selected.
    void SetEntries(const std::vector<ShapeListEntry>& entries);
};

}  // namespace tilvane
