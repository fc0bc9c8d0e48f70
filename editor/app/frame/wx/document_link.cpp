// The frame's windows bound to the document (see document_link.h).
#include "editor/app/frame/wx/document_link.h"

#include <wx/weakref.h>

#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/map_view_document.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/palette/palette.h"
#include "editor/app/profile/wx/profile_view.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/track/network/wx/dialog_parallel.h"

namespace tilvane {

namespace {

// The palette and profile pane as one of the document's views.
class ProfileViewHints : public plat::HintObserver {
public:
    ProfileViewHints(CProfileView& view, CTilvaneDoc& doc) : view_(&view), doc_(doc) {}
    void OnUpdate(plat::HintObserver*, int hint, const plat::HintObject& object) override {
        CProfileView* view = view_.get();
        if (!view) return;
        view->SetSeason(doc_.season);
        switch (PaneActionForHint(hint, TheApp().editorMode == kEditorModeTexture)) {
        case PaneHintAction::Ignore:
            return;
        case PaneHintAction::PaletteKey:
            if (const auto* key = std::get_if<plat::HintKey>(&object))
                view->OnForwardedKey(key->virtualKey);
            return;
        case PaneHintAction::RecalcLayout:
            view->RecalcLayout();
            return;
        case PaneHintAction::RepaintCell:
            if (const auto* r = std::get_if<plat::HintRect>(&object)) {
                view->RefreshRect(wxRect(r->left, r->top, r->right - r->left, r->bottom - r->top)
                                      .Intersect(wxRect(view->GetClientSize())),
                                  false);
                return;
            }
            break;
        case PaneHintAction::RepaintAll:
            break;
        }
        view->Refresh(false);
    }

private:
    wxWeakRef<CProfileView> view_;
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
        frame.isRouteLoaded = [&doc] { return doc.routeLoaded != 0; };
        frame.onBuildShadePalette = [&doc] { doc.RebuildShadePalette(); };
        frame.onUpdateAllViews = [&doc](int hint, const plat::HintObject& object) {
            doc.UpdateAllViews(nullptr, hint, object);
        };
        if (CProfileView* profile = frame.profileView()) {
            profile->SetPalette(doc.textures, doc.currentTexture);
            profileHints_ = std::make_unique<ProfileViewHints>(*profile, doc);
            doc.AddObserver(profileHints_.get());
            profile_ = profile;
            profile->Bind(wxEVT_DESTROY, &Parts::OnDestroy, this);
        }
        // Keys the property tree has no use for go on to the map view, as the
        // palette's do: the user who looked at a row still edits the map with them.
        if (CPropertyBar* bar = frame.propertyBar(); bar && bar->Tree()) {
            tree_ = bar->Tree();
            tree_->onUnusedKey = [&doc](const wxKeyEvent& e) {
                const int key = MapViewVirtualKey(e);
                if (key == 0) return false;
                doc.UpdateAllViews(nullptr, HintForwardKeyToMap,
                                   plat::HintKey{key, e.ShiftDown(), e.ControlDown(), e.AltDown()});
                return true;
            };
        }
        if (CTilvaneView* map = frame.mapView()) {
            map->SetFrameSink(&frame);
            map->LinkDocument(&doc);
            map_ = map;
            map->Bind(wxEVT_DESTROY, &Parts::OnDestroy, this);
        }
        frame.Bind(wxEVT_DESTROY, &Parts::OnDestroy, this);
        // Every new route replaces the one whose piece the page and the track fields
        // showed.
        routeReplaced_ = doc.AddInitialUpdateListener([this] {
            if (CMainFrame* f = frame_.get()) f->OnRouteReplaced();
        });
    }

    ~Parts() {
        doc_.RemoveInitialUpdateListener(routeReplaced_);
        DropProfileView();
        doc_.editOps().SetParallelDialog({});
        if (map_) {
            map_->LinkDocument(nullptr);
            map_->SetFrameSink(nullptr);
            map_->Unbind(wxEVT_DESTROY, &Parts::OnDestroy, this);
        }
        if (profile_) profile_->Unbind(wxEVT_DESTROY, &Parts::OnDestroy, this);
        if (PropertyTreeWindow* tree = tree_.get()) tree->onUnusedKey = nullptr;
        if (CMainFrame* frame = frame_.get()) {
            frame->Unbind(wxEVT_DESTROY, &Parts::OnDestroy, this);
            frame->onUpdateAllViews = nullptr;
            frame->SetRoute(nullptr);
            frame->isRouteLoaded = nullptr;
            frame->onBuildShadePalette = nullptr;
            frame->SetTrackSectionEditor(nullptr);
            frame->SetTrackNetwork(nullptr);
            frame->SetRouteEditOps(nullptr);
        }
    }

private:
    // A window of the frame goes: nothing may reach it through the document any more.
    void OnDestroy(wxWindowDestroyEvent& e) {
        e.Skip();
        wxObject* gone = e.GetEventObject();
        if (map_ && gone == map_.get()) {
            // The view has let go of the document itself.
            map_ = nullptr;
        } else if (profile_ && gone == profile_.get()) {
            DropProfileView();
            profile_ = nullptr;
        } else if (frame_ && gone == frame_.get()) {
            // The parallel-tracks dialog would open over a window that has gone.
            doc_.editOps().SetParallelDialog({});
        }
    }
    void DropProfileView() {
        if (!profileHints_) return;
        doc_.RemoveObserver(profileHints_.get());
        profileHints_.reset();
    }

    CTilvaneDoc& doc_;
    wxWeakRef<CMainFrame> frame_;
    TrackFieldEdits trackFields_;
    std::unique_ptr<ProfileViewHints> profileHints_;
    // Cleared when the window goes, should its destroy event not reach us.
    wxWeakRef<CTilvaneView> map_;
    wxWeakRef<CProfileView> profile_;
    wxWeakRef<PropertyTreeWindow> tree_;
    int routeReplaced_ = 0;
};

FrameDocumentLink::FrameDocumentLink(CTilvaneDoc& doc, CMainFrame& frame)
    : parts_(std::make_unique<Parts>(doc, frame)) {}

FrameDocumentLink::~FrameDocumentLink() = default;

}  // namespace tilvane
