// The document bound to the main frame's windows: the map view shows it and edits
// through it, the palette shows its textures, the frame's bars and pages reach its edit
// operations and track network, and every update hint of the frame or the document goes
// to all its views. Made once the frame and the document exist; when either goes
// first, the link lets go of the other.
#pragma once

#include <memory>

namespace tilvane {

class CMainFrame;
class CTilvaneDoc;

class FrameDocumentLink {
public:
    FrameDocumentLink(CTilvaneDoc& doc, CMainFrame& frame);
    ~FrameDocumentLink();
    FrameDocumentLink(const FrameDocumentLink&) = delete;
    FrameDocumentLink& operator=(const FrameDocumentLink&) = delete;

private:
    class Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tilvane
