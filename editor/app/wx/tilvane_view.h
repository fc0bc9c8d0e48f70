// The map view: the lower pane of the main frame's splitter, where the route's tiles
// are shown and edited. For now an empty window that takes part in command routing.
#pragma once

#include "platform/command_router.h"

#include <functional>

#include <wx/window.h>

namespace tilvane {

class CTilvaneView : public wxWindow {
public:
    explicit CTilvaneView(wxWindow* parent);

    plat::CommandMap& commands() { return commands_; }
    // Called when the user clicks into the view, so the frame can
    // route commands to it first.
    void SetOnActivate(std::function<void(plat::CommandTarget*)> onActivate) {
        onActivate_ = std::move(onActivate);
    }

private:
    void OnPaint(wxPaintEvent& event);
    void Activate();

    plat::CommandMap commands_;
    std::function<void(plat::CommandTarget*)> onActivate_;
};

}  // namespace tilvane
