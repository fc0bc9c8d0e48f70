// The map view: the lower pane of the main frame's splitter, where the route's tiles
// are shown and edited. The window only forwards paint, mouse and size to the
// display-free controller and shows the buffer it paints; live drags repaint through
// RefreshRect and Update, never by drawing outside a paint event.
#pragma once

#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/window.h>

#include "editor/app/map_view/map_view_controller.h"
#include "platform/clipboard.h"
#include "platform/command_router.h"
#include "platform/pixel_buffer.h"
#include "platform/prompts.h"

namespace tilvane {

class CTilvaneDoc;
class MapViewDocumentLink;

class CTilvaneView : public wxWindow {
public:
    explicit CTilvaneView(wxWindow* parent);
    ~CTilvaneView() override;

    plat::CommandMap& commands() { return commands_; }
    // Called when the user clicks into the view, so the frame can
    // route commands to it first.
    void SetOnActivate(std::function<void(plat::CommandTarget*)> onActivate) {
        onActivate_ = std::move(onActivate);
    }

    CMapViewController& controller() { return *controller_; }
    // The frame that shows the readouts; until one is set they go nowhere.
    void SetFrameSink(MapViewFrame* frame);
    // Shows the document and edits through it from now on; null lets go of it. The view
    // lets go by itself when it is destroyed.
    void LinkDocument(CTilvaneDoc* doc);
    // The buffer of the last paint (its top left at the last update box's corner).
    const plat::PixelBuffer& lastPaint() const { return buffer_; }

private:
    class Port;
    class NullFrame;

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void Activate();
    // Keys, context menus and the commands' platform (tilvane_view_menu.cpp).
    void InstallKeysAndMenus();
    void OnKeyDown(wxKeyEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void ShowContextMenu(plat::Point point);

    plat::CommandMap commands_;
    std::function<void(plat::CommandTarget*)> onActivate_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<NullFrame> nullFrame_;
    std::unique_ptr<CMapViewController> controller_;
    std::unique_ptr<MapViewDocumentLink> documentLink_;  // goes before the controller
    plat::PixelBuffer buffer_;
    std::unique_ptr<plat::Clipboard> clipboard_;
    std::unique_ptr<plat::Prompter> prompter_;
};

// The virtual key the map view acts on for a key press, 0 for keys it leaves alone.
int MapViewVirtualKey(const wxKeyEvent& e);

}  // namespace tilvane
