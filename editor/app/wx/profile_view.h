// The upper pane of the main frame's splitter: the texture palette in texture editing,
// the track profile in track editing. For now an empty scrolled window that takes part
// in command routing.
#pragma once

#include "platform/command_router.h"

#include <functional>

#include <wx/scrolwin.h>

namespace tilvane {

class CProfileView : public wxScrolledCanvas {
public:
    explicit CProfileView(wxWindow* parent);

    plat::CommandMap& commands() { return commands_; }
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
