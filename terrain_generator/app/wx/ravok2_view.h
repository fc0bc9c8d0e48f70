// The terrain generator's view: a scrolled window over the elevation grid that shows
// the picture of grid_view_renderer.h, zooms with the zoom tool, toggles route tiles
// with the tile-selection tool, and hands the cursor readout to the main window on
// every mouse move. Everything it draws and changes lives in the document's grid and
// the application object; the view keeps nothing of its own but the last picture.
#pragma once

#include <functional>

#include <wx/scrolwin.h>

#include "platform/command_router.h"
#include "platform/document_hints.h"
#include "terrain_generator/app/view/grid_cursor_readout.h"

namespace ravok {

class CRavok2App;
class CRavok2Doc;

class CRavok2View : public wxScrolledCanvas, public plat::HintObserver {
public:
    explicit CRavok2View(wxWindow* parent);

    plat::CommandMap& commands() { return commands_; }

    // What the view shows; until then it draws nothing.
    void SetDocument(CRavok2Doc* document, CRavok2App* app);
    // Receives the readout of every mouse move, before the move's handling ends.
    void SetReadoutSink(std::function<void(const GridCursorReadout&)> sink) {
        readoutSink_ = std::move(sink);
    }
    // The document's update of all views, which a click of a tool sends.
    void SetUpdateAllViews(std::function<void(int hint, const plat::HintObject&)> update) {
        updateAllViews_ = std::move(update);
    }

    // After every new or opened document: the no-grid set-up, the scroll size of the
    // grid (or the route), then a full repaint.
    void OnInitialUpdate();
    // Hint 12 repaints the box it carries, 13 recomputes the scroll size for the
    // scale first; any other hint repaints everything.
    void OnUpdate(plat::HintObserver* sender, int hint, const plat::HintObject& object) override;

    // The scroll size last set (the window may be larger than it).
    wxSize scrollSize() const { return scrollSize_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    void UpdateAll(int hint, const plat::HintObject& object = {});
    wxPoint ViewPoint(const wxMouseEvent& event) const;
    void SetScrollSize(int width, int height);

    plat::CommandMap commands_;
    CRavok2Doc* document_ = nullptr;
    CRavok2App* app_ = nullptr;
    std::function<void(const GridCursorReadout&)> readoutSink_;
    std::function<void(int, const plat::HintObject&)> updateAllViews_;
    wxSize scrollSize_;
};

}  // namespace ravok
