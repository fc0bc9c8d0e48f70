// The terrain generator's view: the elevation grid, the route's tiles and markers. For
// now an empty scrolled window that takes part in command routing.
#pragma once

#include "platform/command_router.h"

#include <wx/scrolwin.h>

namespace ravok {

class CRavok2View : public wxScrolledCanvas {
public:
    explicit CRavok2View(wxWindow* parent);

    plat::CommandMap& commands() { return commands_; }

private:
    void OnPaint(wxPaintEvent& event);

    plat::CommandMap commands_;
};

}  // namespace ravok
