/*
 * Connects one document to the main frame for as long as the link lives. Parts gives the frame the
 * document's edit operations, route, track network and three callbacks. It adds an observer that
 * keeps the profile pane in step with the document's hints, and a link between the document and
 * the map view's controller. Its destructor takes each of these back. If a pane is destroyed
 * first, its own hook is dropped at that moment. The frame is held by weak reference, so teardown
 * skips the frame's setters once the frame has gone.
 */
#include "editor/app/wx/document_link.h"

#include <wx/weakref.h>

#include "editor/app/map_view_document.h"
#include "editor/app/tilvane_app.h"
#include "editor/app/tilvane_doc.h"
#include "editor/app/update_hints.h"
#include "editor/app/wx/main_frame.h"
#include "editor/app/wx/profile_view.h"
#include "editor/app/wx/tilvane_view.h"
#include "editor/track/wx/dialog_parallel.h"

namespace tilvane {

namespace {

// The palette and profile pane as one of the document's views.
class ProfileViewHints : public plat::HintObserver {
public:
    ProfileViewHints(CProfileView& view, CTilvaneDoc& doc) : view_(view), doc_(doc) {}
    // Every hint first copies the document's season into the pane. A key meant for the palette
    // goes to the pane and returns without a repaint, and a key meant for the map is ignored. A
    // palette change lays the pane out again before the repaint that other hints get too.
    void OnUpdate(plat::HintObserver*, int hint, const plat::HintObject& object) override {
        view_.SetSeason(doc_.season);
        switch (hint) {
        case HintForwardKeyToPalette:
            if (const auto* key = std::get_if<plat::HintKey>(&object))
                view_.OnForwardedKey(key->virtualKey);
            return;
        case HintForwardKeyToMap:
            return;
        case HintPaletteChanged:
            view_.RecalcLayout();
            break;
        default:
            break;
        }
        view_.Refresh(false);
    }

private:
    CProfileView& view_;
    CTilvaneDoc& doc_;
};

// The track tool bar's sizes go through the document's edit operations.
class TrackFieldEdits : public TrackSectionEditor {
public:
    explicit TrackFieldEdits(CRouteEditOps& ops) : ops_(ops) {}
    DRect SetTrackSectionValues(CTrackPiece& piece, const TrackSectionInfo& v) override {
        return ops_.SetTrackSectionValues(&piece, v.length, v.radius, v.angle);
    }

private:
    CRouteEditOps& ops_;
};

}  // namespace

class FrameDocumentLink::Parts {
public:
    Parts(CTilvaneDoc& doc, CMainFrame& frame)
        : doc_(doc), frame_(&frame), trackFields_(doc.editOps()) {
        doc.editOps().SetParallelDialog(MakeParallelDialogRunner(&frame));
        frame.SetRouteEditOps(&doc.editOps());
        frame.SetTrackNetwork(&doc.routeData.tracks);
        frame.SetTrackSectionEditor(&trackFields_);
        frame.SetRoute(&doc.routeData);
        // These callbacks hold the document by reference, which is why the destructor sets each
        // one back to null.
        frame.isRouteLoaded = [&doc] { return doc.routeLoaded != 0; };
        frame.onBuildShadePalette = [&doc] {
            const CTilvaneAppSettings& s = TheApp().settings;
            doc.shadePalette = tilvane::BuildShadePalette(s.sunAzimuth, s.sunAngle);
        };
        frame.onUpdateAllViews = [&doc](int hint, const plat::HintObject& object) {
            doc.UpdateAllViews(nullptr, hint, object);
        };
        if (CProfileView* profile = frame.profileView()) {
            profile->SetPalette(doc.textures, doc.currentTexture);
            profileHints_ = std::make_unique<ProfileViewHints>(*profile, doc);
            doc.AddObserver(profileHints_.get());
            // If the profile pane is destroyed before this link, its observer leaves the document
            // then, so hints never reach a dead window. The object check ignores destroy events of
            // any other window.
            profile->Bind(wxEVT_DESTROY, [this, profile](wxWindowDestroyEvent& e) {
                if (e.GetEventObject() == profile) DropProfileView();
                e.Skip();
            });
        }
        if (CTilvaneView* map = frame.mapView()) {
            map->SetFrameSink(&frame);
            mapLink_ = std::make_unique<MapViewDocumentLink>(doc, map->controller());
            map->Bind(wxEVT_DESTROY, [this, map](wxWindowDestroyEvent& e) {
                if (e.GetEventObject() == map) mapLink_.reset();
                e.Skip();
            });
        }
    }

    // The map link and the profile observer go first. Then the frame's hooks are cleared, and only
    // if the frame still exists.
    ~Parts() {
        mapLink_.reset();
        DropProfileView();
        doc_.editOps().SetParallelDialog({});
        if (CMainFrame* frame = frame_.get()) {
            frame->onUpdateAllViews = nullptr;
            frame->SetRoute(nullptr);
            frame->isRouteLoaded = nullptr;
            frame->onBuildShadePalette = nullptr;
            frame->SetTrackSectionEditor(nullptr);
            frame->SetTrackNetwork(nullptr);
            frame->SetRouteEditOps(nullptr);
            if (CTilvaneView* map = frame->mapView()) map->SetFrameSink(nullptr);
        }
    }

private:
    // Does nothing the second time, so both the destroy handler and the destructor can call it.
    void DropProfileView() {
        if (!profileHints_) return;
        doc_.RemoveObserver(profileHints_.get());
        profileHints_.reset();
    }

    CTilvaneDoc& doc_;
    wxWeakRef<CMainFrame> frame_;
    TrackFieldEdits trackFields_;
    std::unique_ptr<ProfileViewHints> profileHints_;
    std::unique_ptr<MapViewDocumentLink> mapLink_;
};

FrameDocumentLink::FrameDocumentLink(CTilvaneDoc& doc, CMainFrame& frame)
    : parts_(std::make_unique<Parts>(doc, frame)) {}

FrameDocumentLink::~FrameDocumentLink() = default;

}  // namespace tilvane
