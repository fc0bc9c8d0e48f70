// The map view's commands: laying and editing track in the track editor, turning,
// mirroring and assigning the selected patches' textures in the texture editor, adding
// textures to the palette, the switch-shape submenu, the enabling of every item, and
// the context menus built from them. Each edit runs one edit operation, then repaints
// what changed and tells the frame to refresh its property page.
#include <iterator>
#include <string>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_record.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/route/route_data.h"
#include "platform/clipboard.h"
#include "platform/command_router.h"

namespace tilvane {

namespace {

// Longer than this a tangent counts as open-ended.
constexpr double kOpenEndedLength = 50000.0;
// Below this the elevation query found no terrain (its answers are -21000 and -22000).
constexpr double kNoTerrainBelow = -20000.0;
// The order is relied on: ContextMenu takes the item at index 3 as the autoslide switch item, so
// kPlaceAutoslideSwitch must stay fourth. AddCommands also registers handlers for every id listed
// here.
constexpr int kTrackMenu[] = {
    ids::kPlaceTangent,    ids::kPlaceCurve,         ids::kPlaceSpline, ids::kPlaceAutoslideSwitch,
    ids::kPlaceMstsTrack,  ids::kPlaceParallelTrack, ids::kToggle,      ids::kDeletePiece,
    ids::kAddControlPoint, ids::kReproject,          ids::kSetEndpoint};
// 0 is a separator.
constexpr int kTextureMenu[] = {ids::kAddAceToPalette,
                                ids::kAddAllAcesToPalette,
                                0,
                                ids::kAssignSelectedAce,
                                ids::kAssignKeepOrientation,
                                0,
                                ids::kRotate90,
                                ids::kRotate180,
                                ids::kRotate270,
                                ids::kMirrorHorizontal,
                                ids::kMirrorVertical,
                                ids::kResetTransformation,
                                ids::kRandomize};

// Maps a menu command id to its text in map_menu_text. Any id not listed, including the separator
// 0, gives an empty view, though ContextMenu never asks for 0.
std::string_view MenuText(int id) {
    namespace t = map_menu_text;
    switch (id) {
    case ids::kPlaceTangent:
        return t::kPlaceTangent;
    case ids::kPlaceCurve:
        return t::kPlaceCurve;
    case ids::kPlaceSpline:
        return t::kPlaceSpline;
    case ids::kPlaceAutoslideSwitch:
        return t::kPlaceAutoslideSwitch;
    case ids::kPlaceMstsTrack:
        return t::kPlaceMstsTrack;
    case ids::kPlaceParallelTrack:
        return t::kPlaceParallelTrack;
    case ids::kToggle:
        return t::kToggle;
    case ids::kDeletePiece:
        return t::kDelete;
    case ids::kAddControlPoint:
        return t::kAddControlPoint;
    case ids::kReproject:
        return t::kReproject;
    case ids::kSetEndpoint:
        return t::kSetEndpoint;
    case ids::kAddAceToPalette:
        return t::kAddAceToPalette;
    case ids::kAddAllAcesToPalette:
        return t::kAddAllAcesToPalette;
    case ids::kAssignSelectedAce:
        return t::kAssignSelectedAce;
    case ids::kAssignKeepOrientation:
        return t::kAssignKeepOrientation;
    case ids::kRotate90:
        return t::kRotate90;
    case ids::kRotate180:
        return t::kRotate180;
    case ids::kRotate270:
        return t::kRotate270;
    case ids::kMirrorHorizontal:
        return t::kMirrorHorizontal;
    case ids::kMirrorVertical:
        return t::kMirrorVertical;
    case ids::kResetTransformation:
        return t::kResetTransformation;
    case ids::kRandomize:
        return t::kRandomize;
    default:
        return {};
    }
}

// These nine ids are exactly the ones RunTextureCommand handles. The two palette commands sit in
// the texture menu but are left out, so IsCommandEnabled and RunCommand route them on their own.
bool IsTextureCommand(int id) {
    switch (id) {
    case ids::kAssignSelectedAce:
    case ids::kAssignKeepOrientation:
    case ids::kRotate90:
    case ids::kRotate180:
    case ids::kRotate270:
    case ids::kMirrorHorizontal:
    case ids::kMirrorVertical:
    case ids::kResetTransformation:
    case ids::kRandomize:
        return true;
    default:
        return false;
    }
}

// A switch is offered when its shape has a main route whose first section is a straight
// of the global table.
bool IsEligibleSwitch(const TrackShape& shape, const TrackEnvironment& environment) {
    // A shape with no main route paths is turned away before MainRoutePath is asked for one.
    if (shape.mainRoutePathCount == 0) return false;
    const TrackShapePath* path = shape.MainRoutePath();
    if (!path || path->sections.empty()) return false;
    const TrackSection* first = environment.FindGlobalSection(path->sections.front());
    // The first section must be found in the global table and have a positive length. A section id
    // the table lacks makes the shape ineligible.
    return first && first->length > 0;
}

// The number of command ids reserved for switch shapes. The static_assert at the end holds it at
// 1000, which caps how many shapes the submenu can list.
constexpr int kSwitchShapeLimit = ids::kLastSwitchShape - ids::kFirstSwitchShape + 1;

}  // namespace

// ---- shared steps ---------------------------------------------------------------------

void CMapViewController::RepaintWorldRect(const DRect& changed, int margin) {
    // Widens the changed world rectangle by margin pixels on every side, then invalidates it in
    // this view and passes the same rectangle to the document's other views.
    const plat::Rect r = WorldRectToScreen(changed);
    const plat::HintRect rect{r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    OnUpdate(this, HintInvalidateRect, rect);
    document_->Views().UpdateAllViews(this, HintInvalidateRect, rect);
}

bool CMapViewController::HasFreeEnd(CTrackPiece* piece) const {
    // A null piece has no free end. Any nonzero FreeEndState counts as a free end.
    return piece && document_->Route().tracks.FreeEndState(piece) != 0;
}

// ---- switch shapes --------------------------------------------------------------------

std::vector<MapMenuItem> CMapViewController::FillSwitchShapeMenu() const {
    // Command ids go out one after another, only to eligible shapes, so an id minus
    // kFirstSwitchShape is the shape's rank among eligible shapes. For example, if shape 0 is
    // ineligible and shapes 1 and 2 are eligible, the first two ids mean shapes 1 and 2.
    // ShapeIndexForCommand inverts this by counting the same way, so both must keep the same test
    // and order. Shapes past the last id are dropped.
    std::vector<MapMenuItem> items;
    if (!document_) return items;
    const TrackEnvironment& environment = document_->Route().tracks.Environment();
    const std::vector<TrackShape>& shapes = environment.GlobalTables().trackShapes;
    int command = ids::kFirstSwitchShape;
    for (const TrackShape& shape : shapes) {
        if (command > ids::kLastSwitchShape) break;
        if (!IsEligibleSwitch(shape, environment)) continue;
        MapMenuItem item;
        item.id = command++;
        // A shape without a file name gets an empty item text.
        item.text = shape.fileName.value_or(std::string());
        items.push_back(std::move(item));
    }
    return items;
}

int CMapViewController::ShapeIndexForCommand(int command) const {
    if (!document_ || command < ids::kFirstSwitchShape || command > ids::kLastSwitchShape)
        return -1;
    const TrackEnvironment& environment = document_->Route().tracks.Environment();
    const std::vector<TrackShape>& shapes = environment.GlobalTables().trackShapes;
    // Counts down through eligible shapes in table order, so the mapping follows the tables as
    // they are now rather than as they were when the menu was built.
    int wanted = command - ids::kFirstSwitchShape;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!IsEligibleSwitch(shapes[i], environment)) continue;
        if (wanted-- == 0) return int(i);
    }
    return -1;
}

// ---- enabling -------------------------------------------------------------------------

bool CMapViewController::TrackCommandEnabled(int id) const {
    // With nothing selected, kind is 0, so every kind test below is false.
    CTrackPiece* s = SelectedPiece();
    const int kind = s ? s->GetKind() : 0;
    const bool tangent = (kind & kKindBitTangent) != 0;
    const bool curve = (kind & kKindBitCurve) != 0;
    CTrackNetwork& tracks = document_->Route().tracks;
    switch (id) {
    case ids::kPlaceTangent:
        // With no selection, a tangent can always start. Otherwise the selected piece needs a free
        // end and must not itself be a tangent.
        return !s || (HasFreeEnd(s) && !tangent);
    case ids::kPlaceCurve:
    case ids::kPlaceSpline:
        return !s || HasFreeEnd(s);
    case ids::kDeletePiece:
        return s && !FromDatabase(s);
    case ids::kAddControlPoint:
        return s && !FromDatabase(s) && (kind & kKindBitSpline);
    case ids::kPlaceAutoslideSwitch:
        return s && tangent;
    case ids::kPlaceMstsTrack:
        // Needs a chosen shape, where -1 means none, plus either no selection or a selected piece
        // with a free end.
        return TheApp().trackShapeChoice != -1 && (!s || HasFreeEnd(s));
    case ids::kToggle:
        // A group-link count of -1 disables Toggle.
        return s && tracks.CountGroupLinks(s) != -1;
    case ids::kPlaceParallelTrack:
        // Only a grouped tangent or curve that has no master can be paralleled.
        return s && (kind & kKindGrouped) && (tangent || curve) && !s->GetMaster();
    case ids::kReproject:
        // Not where any member of the group carries track: it would go 100 km away.
        return s && !tracks.GroupHasTrackAfter(s) &&
               ((tangent && s->GetLength() < kOpenEndedLength) || (curve && s->GetRadius() > 0));
    case ids::kSetEndpoint:
        // Only a tangent longer than kOpenEndedLength, that is an open-ended one, can be given an
        // endpoint.
        return s && tangent && s->GetLength() > kOpenEndedLength;
    default:
        // A switch shape: only offered over a tangent, as its submenu is.
        return id >= ids::kFirstSwitchShape && id <= ids::kLastSwitchShape && s && tangent &&
               ShapeIndexForCommand(id) >= 0;
    }
}

bool CMapViewController::TextureCommandEnabled(int id) const {
    // Adding all textures needs no selection. The two assign commands also need a current texture.
    // Every other texture command needs only selected patches.
    const bool selected = document_->Route().selection.HasPatches();
    switch (id) {
    case ids::kAddAllAcesToPalette:
        return true;
    case ids::kAssignSelectedAce:
    case ids::kAssignKeepOrientation:
        return selected && document_->CurrentTexture() != nullptr;
    default:
        return selected;
    }
}

// With no document, every command is disabled. The clipboard commands are decided here; the
// palette commands and the texture commands go to TextureCommandEnabled, and everything else goes
// to TrackCommandEnabled.
bool CMapViewController::IsCommandEnabled(int id) const {
    if (!document_) return false;
    const bool patches = document_->Route().selection.HasPatches();
    switch (id) {
    case ids::kEditPaste: {
        const CPatchSelection* clipboard = document_->PatchClipboard();
        return patches && clipboard && clipboard->HasPatches();
    }
    case ids::kBitmapCopyTextures:
    case ids::kBitmapCopyView:
        return patches;
    case ids::kBitmapPaste:
        // Bitmap Paste also needs a clipboard that currently holds an image.
        return patches && commandPlatform_.clipboard && commandPlatform_.clipboard->HasImage();
    case ids::kAddAceToPalette:
    case ids::kAddAllAcesToPalette:
        return TextureCommandEnabled(id);
    default:
        // Switch-shape ids and unknown ids land in TrackCommandEnabled, whose default enables only
        // ids in the switch range.
        return IsTextureCommand(id) ? TextureCommandEnabled(id) : TrackCommandEnabled(id);
    }
}

// ---- the menus ------------------------------------------------------------------------

std::vector<MapMenuItem> CMapViewController::ContextMenu() const {
    std::vector<MapMenuItem> menu;
    // An id of 0 gives a separator item with default text and enabled state. For any other id,
    // enabling follows the editor in use rather than IsCommandEnabled.
    auto add = [&](int id) {
        MapMenuItem item;
        item.id = id;
        if (id != 0) {
            item.text = std::string(MenuText(id));
            item.enabled = document_ &&
                           (IsTrackEditor() ? TrackCommandEnabled(id) : TextureCommandEnabled(id));
        }
        menu.push_back(std::move(item));
    };
    if (IsTrackEditor()) {
        for (int id : kTrackMenu) add(id);
        // Index 3 is kPlaceAutoslideSwitch in kTrackMenu. When that item is disabled, it gets no
        // submenu.
        MapMenuItem& autoslide = menu[3];
        if (autoslide.enabled) {
            // The item becomes a popup of the switch shapes under its own text, read
            // back as a menu's text is, at most 100 characters.
            autoslide.submenu = FillSwitchShapeMenu();
            // The text is cut to kMenuTextLimit characters.
            if (autoslide.text.size() > kMenuTextLimit) autoslide.text.resize(kMenuTextLimit);
        }
    } else {
        for (int id : kTextureMenu) add(id);
    }
    return menu;
}

// ---- texture commands -----------------------------------------------------------------

void CMapViewController::RunTextureCommand(int id) {
    // Each operation returns the world rectangle it changed. That rectangle is repainted with a
    // one-pixel margin after the property page is refreshed. The assign commands return early,
    // with no repaint, when no texture is current.
    CRouteEditOps& ops = document_->TextureOps();
    CTextureRecord* current = document_->CurrentTexture();
    const int style = app_.terrainSet;
    DRect changed{};
    switch (id) {
    case ids::kAssignSelectedAce:
        if (!current) return;
        changed = ops.AssignSelected(current, style);
        break;
    case ids::kAssignKeepOrientation:
        if (!current) return;
        changed = ops.AssignSelectedKeepOrientation(current, style);
        break;
    case ids::kRotate90:
        // Rotations are passed as negative degrees. The mirror calls below take 0 for horizontal
        // and 1 for vertical.
        changed = ops.RotateSelected(style, -90);
        break;
    case ids::kRotate180:
        changed = ops.RotateSelected(style, -180);
        break;
    case ids::kRotate270:
        changed = ops.RotateSelected(style, -270);
        break;
    case ids::kMirrorHorizontal:
        changed = ops.MirrorSelected(style, 0);
        break;
    case ids::kMirrorVertical:
        changed = ops.MirrorSelected(style, 1);
        break;
    case ids::kResetTransformation:
        changed = ops.ResetSelected();
        break;
    case ids::kRandomize:
        changed = ops.RandomizeSelected();
        break;
    default:
        return;
    }
    // SetupTransform runs before the changed rectangle is converted to screen pixels, as in the
    // track commands.
    SetupTransform();
    const plat::Rect r = WorldRectToScreen(changed);
    const plat::HintRect rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    frame_->RefreshProperties(nullptr);
    OnUpdate(this, HintInvalidateRect, rect);
    document_->Views().UpdateAllViews(this, HintInvalidateRect, rect);
}

// Adds the texture of each selected patch, skipping patches without one. Adding all puts in every
// texture loaded for the current season, and a season outside 0..1 adds nothing. The other views
// are then told the palette changed.
void CMapViewController::RunPaletteCommand(int id) {
    CRouteData& route = document_->Route();
    if (id == ids::kAddAceToPalette) {
        CTerrainTile* tile = nullptr;
        int index = 0;
        // The selection walk ends when First or Next leaves tile null.
        for (route.selection.First(tile, index); tile; route.selection.Next(tile, index))
            if (CTextureRecord* texture = tile->PatchTexture(index)) texture->PutInPalette();
    } else {
        const int season = document_->Season();
        for (const auto& record : document_->TextureOps().Parts().textures.Records())
            if (season >= 0 && season <= 1 && (record->status[season] & kTextureLoaded))
                record->PutInPalette();
    }
    document_->Views().UpdateAllViews(this, HintPaletteChanged);
}

// ---- track commands -------------------------------------------------------------------

void CMapViewController::RunPlacement(int id) {
    CRouteData& route = document_->Route();
    CRouteEditOps& ops = document_->TextureOps();
    SetupTransform();
    CTrackPiece* selected = route.selectedPiece;
    // The old selection's bounds are repainted before its state changes, so its highlight is
    // cleared on screen.
    if (selected) RepaintWorldRect(selected->GetBounds(), 1);
    // The standard tiles' terrain whatever set is shown. Where none is loaded (the
    // distant-mountain set is shown, or the point is off the route) new track goes at
    // sea level rather than at the query's "no terrain" depth.
    double elevation = GetTerrainElevation(placeX, placeZ, route.tiles);
    // Written as a negated comparison so that a NaN elevation is also set to sea level.
    if (!(elevation >= kNoTerrainBelow)) elevation = 0;
    const Vec3 point{placeX, elevation, placeZ};
    CTrackPiece* placed = nullptr;
    switch (id) {
    case ids::kPlaceTangent:
        placed = ops.PlaceTangent(selected, point);
        break;
    case ids::kPlaceCurve:
        placed = ops.PlaceCurve(selected, point);
        break;
    case ids::kPlaceSpline:
        placed = ops.PlaceSpline(selected, point);
        break;
    case ids::kPlaceMstsTrack:
        // With no shape chosen, placement stops here. The old selection's repaint has already been
        // asked for, but nothing else has changed.
        if (TheApp().trackShapeChoice < 0) return;
        placed = ops.PlaceShape(selected, point, TheApp().trackShapeChoice);
        break;
    default: {
        // A switch id whose rank no longer matches an eligible shape places nothing.
        const int shape = ShapeIndexForCommand(id);
        if (shape < 0) return;
        placed = ops.PlaceAutoslide(selected, point, shape);
        break;
    }
    }
    // The placement may have freed nothing, but the old piece is no longer selected.
    if (selected) selected->SetSelectionState(kSelectionNone);
    route.selectedPiece = placed;
    if (!placed) return;
    placed->SetSelectionState(kSelectionSelected);
    TrackSectionInfo info;
    placed->GetSectionInfo(info);
    frame_->RefreshProperties(&info);
    RepaintWorldRect(placed->GetBounds(), 1);
}

void CMapViewController::RunPieceCommand(int id) {
    CTrackPiece* s = SelectedPiece();
    if (!s) return;
    CRouteEditOps& ops = document_->TextureOps();
    SetupTransform();
    // Any id other than kToggle runs AddControlPoints. RunCommand sends only these two ids here.
    const DRect changed = id == ids::kToggle ? ops.Toggle(s) : ops.AddControlPoints(s);
    TrackSectionInfo info;
    s->GetSectionInfo(info);
    frame_->RefreshProperties(&info);
    // Toggle repaints with a 6-pixel margin and adding control points with 5.
    RepaintWorldRect(changed, id == ids::kToggle ? 6 : 5);
}

void CMapViewController::RunRectangleCommand(int id) {
    CTrackPiece* s = SelectedPiece();
    if (!s) return;
    CRouteEditOps& ops = document_->TextureOps();
    SetupTransform();
    DRect changed{};
    // Any id other than the first two sets the endpoint at the last place point.
    if (id == ids::kPlaceParallelTrack)
        changed = ops.PlaceParallelTracks(s);
    else if (id == ids::kReproject)
        changed = ops.Reproject(s);
    else
        changed = ops.SetEndpoint(s, placeX, placeZ);
    RepaintWorldRect(changed, 1);
}

void CMapViewController::RunDelete() {
    CRouteData& route = document_->Route();
    CTrackPiece* s = route.selectedPiece;
    if (!s) return;
    SetupTransform();
    // The bounds are repainted before the delete, while the piece can still report them. The
    // selected pointer is cleared right after the delete.
    RepaintWorldRect(s->GetBounds(), 1);
    document_->TextureOps().DeletePiece(s);
    route.selectedPiece = nullptr;
    // The page and the track fields showed the piece: with nothing selected they show
    // nothing, as after a click beside all track, so no value typed there goes anywhere.
    const TrackSectionInfo blank{};  // all three boxes blank
    frame_->RefreshProperties(&blank);
}

// ---- the command table ----------------------------------------------------------------

bool CMapViewController::RunCommand(int id) {
    // Returns true whenever the id was dispatched, even if the command then did nothing, and false
    // with no document or for an unhandled id. kPlaceAutoslideSwitch itself is not handled: it
    // falls outside the switch range and returns false.
    if (!document_) return false;
    if (IsTextureCommand(id)) {
        RunTextureCommand(id);
        return true;
    }
    switch (id) {
    case ids::kAddAceToPalette:
    case ids::kAddAllAcesToPalette:
        RunPaletteCommand(id);
        return true;
    case ids::kPlaceTangent:
    case ids::kPlaceCurve:
    case ids::kPlaceSpline:
    case ids::kPlaceMstsTrack:
        RunPlacement(id);
        return true;
    case ids::kToggle:
    case ids::kAddControlPoint:
        RunPieceCommand(id);
        return true;
    case ids::kPlaceParallelTrack:
    case ids::kReproject:
    case ids::kSetEndpoint:
        RunRectangleCommand(id);
        return true;
    case ids::kDeletePiece:
        RunDelete();
        return true;
    case ids::kEditPaste:
        OnEditPaste();
        return true;
    case ids::kBitmapCopyTextures:
        // Mode 0 copies the terrain textures only; mode 1 copies the view as drawn.
        CopyBitmapToClipboard(0);
        return true;
    case ids::kBitmapCopyView:
        CopyBitmapToClipboard(1);
        return true;
    case ids::kBitmapPaste:
        OnBitmapPaste();
        return true;
    default:
        if (id >= ids::kFirstSwitchShape && id <= ids::kLastSwitchShape) {
            RunPlacement(id);
            return true;
        }
        return false;
    }
}

// Gathers every track and texture menu id except separators, plus the four clipboard commands.
// Each gets an update handler that enables it through IsCommandEnabled. The switch-shape range
// gets a shared run handler and update handler.
void CMapViewController::AddCommands(plat::CommandMap& map) {
    std::vector<int> all(std::begin(kTrackMenu), std::end(kTrackMenu));
    for (int id : kTextureMenu)
        if (id != 0) all.push_back(id);
    for (int id :
         {ids::kEditPaste, ids::kBitmapCopyTextures, ids::kBitmapCopyView, ids::kBitmapPaste}) {
        all.push_back(id);
    }
    for (int id : all) {
        map.OnUpdate(id, [this, id](plat::CommandUi& ui) { ui.Enable(IsCommandEnabled(id)); });
        // "Place Autoslide Switch" is only ever a submenu, its shapes are the commands;
        // without its update handler the menu's update would grey the submenu out.
        if (id != ids::kPlaceAutoslideSwitch) map.On(id, [this, id] { RunCommand(id); });
    }
    map.OnRange(ids::kFirstSwitchShape, ids::kLastSwitchShape, [this](int id) { RunCommand(id); });
    map.OnUpdateRange(ids::kFirstSwitchShape, ids::kLastSwitchShape,
                      [this](int id, plat::CommandUi& ui) { ui.Enable(IsCommandEnabled(id)); });
}

// Keeps the reserved switch id range at exactly 1000 commands.
static_assert(kSwitchShapeLimit == 1000, "up to 1000 switch shapes are offered");

}  // namespace tilvane
