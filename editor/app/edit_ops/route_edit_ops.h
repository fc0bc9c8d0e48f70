// The edit operations behind every change of the terrain's textures, whether it comes
// from a menu command, a key, a mouse drag, the clipboard or the property page. Each
// works on one patch or on every selected patch, changes the patches, shaders and slots
// of the tile model, marks the tiles it visits and the document modified, and answers
// the world rectangle to repaint. Nothing else edits tiles' textures.
//
// Use counts stay balanced: a tile whose samples are loaded counts one use of every
// slot's record (height_samples.h), so a slot that an edit adds to a loaded tile adds a
// use, and one it removes or points elsewhere gives its use back (releasing the
// record's pictures at 0). Unloaded tiles count nothing until they load.
//
// Everything here is display-free; the document owns the route parts it is given.
#pragma once

#include <cstdint>
#include <string>

#include "editor/app/edit_ops/route_edit_parts.h"
#include "editor/model/geometry/drect.h"
#include "editor/model/geometry/vec3.h"
#include "editor/property_tree/property_value.h"
#include "editor/track/network/parallel_dialog_data.h"
#include "editor/track/network/track_network.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

class CTerrainTile;
class CTextureRecord;
struct PatchTextureState;
struct TerrainPatch;
struct TextureSlot;

// Names stored in terrain files are read back into 100 UTF-16 units, so no name the
// editor writes into a tile may be longer than this.
inline constexpr int kMaxTerrainNameLength = 99;

// True when `name` fits a terrain file's string (at most 99 UTF-16 units).
bool FitsTerrainString(const std::string& name);

struct TextureRenameResult {
    bool renamed = false;
    std::string message;  // why not, for the user; empty when renamed
};

class CRouteEditOps {
public:
    // The random generator is seeded from the clock, as the program's was.
    explicit CRouteEditOps(RouteEditParts parts);

    RouteEditParts& Parts() { return parts_; }

    // The texture record becomes the patch's main texture (reusing a shader that has
    // it, else a free one, else new ones). The distant-mountain style of the callers is
    // accepted but the tile decides: a tile of other than 16 patches a side has one
    // shader per texture, a standard tile pairs shader i with i + half the count, and a
    // style that does not match the tile would break that pairing. Nothing changes for
    // a null record or one whose name no terrain file could hold.
    DRect AssignTexture(CTerrainTile& tile, int patchIndex, CTextureRecord* record,
                        int distantStyle);
    DRect AssignSelected(CTextureRecord* record, int distantStyle);
    DRect AssignSelectedKeepOrientation(CTextureRecord* record, int distantStyle);

    // The texture covers the middle of the patch at the settings' default scale.
    DRect ResetTransform(CTerrainTile& tile, int patchIndex);
    DRect ResetSelected();

    // Quarter turns (the commands pass -90, -180, -270); a mirrored mapping turns the
    // other way so the picture turns the way the user asked.
    DRect RotateSelected(int distantStyle, int degrees);
    // Axis 0 mirrors horizontally (Scale X), 1 vertically (Scale Y).
    DRect MirrorSelected(int distantStyle, int axis);
    // A reset, then a random mirror in each axis and a random number of quarter turns.
    DRect RandomizeSelected();

    // Texture drags: the anchor holds what the drag under way has applied so far.
    void ClearDragAnchor() { anchor = {}; }
    // Displacement since the press, world metres (x east, z north).
    DRect DragOffset(const Vec3& displacement);
    // z: pixels the cursor moved up since the last event (a tenth of a degree each).
    DRect DragRotate(const Vec3& pixels);
    // x, z: pixels right and down since the press, a per cent of scale each.
    DRect DragScale(const Vec3& pixels);
    DRect DragShear(const Vec3& pixels);

    // Copies the rectangle of `source` into the record's picture of the shown season,
    // which the next save then writes; null when the picture could not be made.
    CTextureRecord* PasteBitmapIntoTexture(int x0, int y0, int x1, int y1,
                                           const plat::PixelBuffer& source, CTextureRecord& record);
    // Applies a copied patch's texture and mapping to a patch.
    void PastePatchState(CTerrainTile& tile, int patchIndex, const PatchTextureState& state);

    // Applies a changed row of the tile and patch page (tile_property_sheet.h) to every
    // selected patch; a mixed value is skipped but the tiles are still marked. The first
    // argument is not used. Answers the selection's bounds.
    DRect SetSelectedProperty(CTextureRecord* unused, int id, const PropertyValue& value);

    // Gives the texture a new file name everywhere it is used, so the next save writes
    // it under that name. Refused, with a message, for names that cannot be a file name
    // in the route's texture folders or a terrain file's string, and for names that
    // another texture of the route or a file in terrtex or terrtex/snow already has
    // (compared without regard to case, as Windows names them), which the save would
    // overwrite.
    TextureRenameResult RenameTexture(CTextureRecord& record, const std::string& newName);

    // The generator behind RandomizeSelected: integers 0 to 32767.
    void SeedRandom(std::uint32_t seed) { randomState_ = seed; }
    int NextRandom();

    // The drag anchor (see the drags above); zeroed when a drag starts.
    Vec3 anchor{};

    // The track edits (route_edit_track.cpp). Each reaches the route's track network
    // and nothing else: without a network, for a null piece or for a road piece they
    // change nothing and answer the empty rectangle (null, false). The rectangles are
    // the world area to repaint.
    void SetTrackNetwork(CTrackNetwork* tracks) { tracks_ = tracks; }
    CTrackNetwork* TrackNetwork() const { return tracks_; }
    // How "Place Parallel Track" asks the user; without one the dialog counts as
    // cancelled.
    void SetParallelDialog(ParallelDialogRunner runner) { parallelDialog_ = std::move(runner); }

    DRect MovePiece(CTrackPiece* piece, const Vec3& displacement);
    DRect AimPiece(CTrackPiece* piece, double x, double z);
    DRect AdjustCurve(CTrackPiece* curve, double dr, double da);
    DRect MoveControlPoint(CTrackPiece* spline, const Vec3& displacement, int index);
    // The anchored drags (the end of the piece before, an inserted switch) follow the
    // mouse as a position: the drag starts at the piece's start and each step adds its
    // world displacement (x and z). Ctrl gives flag 8: no snapping.
    void BeginPieceDrag(CTrackPiece* piece);
    DRect DragPreviousEnd(CTrackPiece* piece, const Vec3& displacement, unsigned keyFlags);
    DRect SlideShape(CTrackPiece* shape, const Vec3& displacement, unsigned keyFlags);
    CTrackPiece* PlaceTangent(CTrackPiece* selected, const Vec3& point);
    CTrackPiece* PlaceCurve(CTrackPiece* selected, const Vec3& point);
    CTrackPiece* PlaceSpline(CTrackPiece* selected, const Vec3& point);
    CTrackPiece* PlaceShape(CTrackPiece* selected, const Vec3& point, int shapeIndex);
    CTrackPiece* PlaceAutoslide(CTrackPiece* tangent, const Vec3& point, int shapeIndex);
    DRect Toggle(CTrackPiece* piece);
    DRect Reproject(CTrackPiece* piece);
    DRect SetEndpoint(CTrackPiece* piece, double x, double z);
    DRect AddControlPoints(CTrackPiece* spline);
    bool DeletePiece(CTrackPiece* piece);
    // The track tool bar's length, radius and angle (metres, radians).
    DRect SetTrackSectionValues(CTrackPiece* piece, double length, double radius, double angle);
    // A changed row of the track page: Length (13), Radius (14), Delta (15); any other
    // row changes nothing.
    DRect SetTrackProperty(CTrackPiece* piece, int id, const double* value);
    // Asks with the parallel-tracks dialog, then lays what it asked for; a cancelled
    // dialog asks for nothing. More than 50 tracks at once are refused with a message.
    DRect PlaceParallelTracks(CTrackPiece* piece);
    // The request the dialog's values make; count 0 when cancelled, negative or not a
    // number; the count is held to 0 to 100.
    static ParallelTrackParams ParallelRequest(const ParallelDialogData& data, bool ok);

    // True once a track edit changed the route's track network since the flag was last
    // cleared (the document clears it when it replaces the route). No save writes the
    // track database, so the user is told before the route is closed or replaced.
    bool TrackEdited() const { return trackEdited_; }
    void ClearTrackEdited() { trackEdited_ = false; }

private:
    // What a track edit answers, noted as a change when it changed something.
    DRect Changed(const DRect& r) {
        if (!DRect::IsEmpty(r)) trackEdited_ = true;
        return r;
    }
    CTrackPiece* Changed(CTrackPiece* placed) {
        if (placed != nullptr) trackEdited_ = true;
        return placed;
    }
    bool Changed(bool done) {
        trackEdited_ = trackEdited_ || done;
        return done;
    }

    // Visits every selected patch of a readable tile in selection order, marking its
    // tile; answers the union of the visited patches' rectangles and marks the document.
    template <class F>
    DRect ForEachSelected(F&& f);
    void ApplyProperty(CTerrainTile& tile, int patchIndex, int id, const PropertyValue& value);

    // The network a track edit may change, null for a road piece or without one.
    CTrackNetwork* TracksFor(const CTrackPiece* piece) const;

    RouteEditParts parts_;
    std::uint32_t randomState_ = 1;
    CTrackNetwork* tracks_ = nullptr;
    ParallelDialogRunner parallelDialog_;
    bool trackEdited_ = false;
};

// The mapping arithmetic the operations share, on one patch.
namespace texture_edit {

// Reduced into [0, 1).
double Wrap(double value);
// The matrix from the patch's offsets and five values, with its standard flag.
void Recompose(TerrainPatch& patch);
// The five values and the flag from the patch's matrix.
void Decompose(TerrainPatch& patch);
// Turns the offsets about the texture point at the patch's centre through `radians`
// (the matrix and Rotation are the caller's).
void TurnOffsets(TerrainPatch& patch, double radians);

// A slot added to the tile: one use of its record while the tile is loaded.
void CountSlotUse(const CTerrainTile& tile, CTextureRecord* record);
// The slot names `record` from now on; on a loaded tile the new record gains a use and
// the old one gives its use back.
void PointSlotAt(const CTerrainTile& tile, TextureSlot& slot, CTextureRecord& record);

}  // namespace texture_edit

}  // namespace tilvane
