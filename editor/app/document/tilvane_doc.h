// The editor's one document: the route being edited with everything loaded from it (the
// route data, the texture records, the route's own track sections), the shown season,
// the patch clipboard, the hill-shade palette and the edit operations. It runs New Edit
// Session (route chooser, then the route load), the save of the route's edits and the
// question to save before the route is replaced or the program ends.
//
// Display-free: it asks the user through the prompter, chooses the route through the
// route chooser, runs the texture converter through the process runner, and tells its
// views through its hints and the frame through the title callback.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/app/document/document_commands.h"
#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/edit_ops/route_edit_parts.h"
#include "editor/model/heights/shade_palette.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/textures/texture_record.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/route/route_data.h"
#include "editor/track/sections/track_section.h"
#include "platform/command_router.h"
#include "platform/document_hints.h"

namespace plat {
class Prompter;
class ProcessRunner;
}  // namespace plat

namespace tilvane {

class RouteChooser;

// The texts the document shows.
inline constexpr std::string_view kMsgSaveChanges =
    "Terrain Tiles have been edited.\n Do you wish to save your changes?";
inline constexpr std::string_view kUntitledTitle = "Untitled";
inline constexpr std::string_view kMsgTrackEditsNotSaved =
    "Track edits are not saved to the route.\nThe track laid or changed in this session will "
    "be lost.";

// Before a load the extent is "empty": minima above and maxima below every tile.
inline constexpr int kExtentEmptyMin = 128560;
inline constexpr int kExtentEmptyMax = -128560;

// The tile extent's slots, in the document's order.
enum TileExtentSlot { kExtentMaxX = 0, kExtentMaxZ = 1, kExtentMinZ = 2, kExtentMinX = 3 };

// The platform parts the document works through; none is owned.
struct DocumentPlatform {
    plat::Prompter& prompter;
    plat::ProcessRunner& converter;
    RouteChooser& chooser;
};

class CTilvaneDoc : public plat::HintSource {
public:
    explicit CTilvaneDoc(DocumentPlatform platform);
    ~CTilvaneDoc();
    CTilvaneDoc(const CTilvaneDoc&) = delete;
    CTilvaneDoc& operator=(const CTilvaneDoc&) = delete;

    // The route's own track sections (count, first section number and records).
    RouteTrackSections routeSections;
    ShadePalette shadePalette;
    // Builds the shading again from the settings' sun azimuth and angle.
    void RebuildShadePalette();
    std::array<int, 4> tileExtent{kExtentEmptyMax, kExtentEmptyMax, kExtentEmptyMin,
                                  kExtentEmptyMin};
    std::array<int, 2> routeStart{0, 0};  // tile Z, tile X
    // The route file gave the start; without it routeStart is the middle of the tiles.
    bool routeStartRead = false;
    std::filesystem::path routeFolder;
    std::array<int, 2> mapSize{800, 900};  // pixels at 8 metres a pixel
    CTextureRecord* currentTexture = nullptr;
    CTextureList textures;
    int season = kSeasonSummer;
    TrackEnvironment trackEnvironment;  // the networks' section tables
    CRouteData routeData{trackEnvironment};
    CPatchSelection patchClipboard;
    int firstRouteSectionId = 0;
    int routeLoaded = 0;
    std::string routeName;

    RouteEditParts& parts() { return parts_; }
    CRouteEditOps& editOps() { return editOps_; }

    // "New Edit Session" as the framework runs it: the save question, then
    // OnNewDocument. False when either stopped it; the route, the modified flag and the
    // title are then as they were.
    bool FileNew();
    // Shows the route chooser and loads the route chosen. While the application starts,
    // only registers the document. A cancelled chooser (or an empty name) answers false
    // and leaves the route, the flag and the title alone.
    bool OnNewDocument();
    // Loads the route in routeFolder: 1, or 0 when no route file or no memory for the
    // section table could be had (the tiles, map size and centre are there regardless).
    int LoadRoute();
    // Empties the route before a load and at the end.
    void ResetRoute();

    // Asks to save a modified route: true when the caller may go on (not modified, No,
    // or Yes with a save that kept everything), false to stay (Cancel, or a save that
    // left something unsaved).
    bool SaveModified();
    // Before the route is closed or replaced: after a track edit, says once that track
    // edits are not saved (OK goes on, Cancel stays), then asks to save a modified route.
    // True when the caller may go on.
    bool CanCloseRoute();
    // Writes every changed tile and texture; true when nothing stays unsaved.
    bool SaveRouteEdits();
    void OnSaveRouteEdits() { SaveRouteEdits(); }

    void SetModified(bool modified);
    bool IsModified() const { return modified_; }
    // The route name, with "*" when modified; "Untitled" before a route is chosen.
    const std::string& GetTitle() const { return title_; }
    // Told the new title whenever it changes (the main frame shows it).
    void SetTitleListener(std::function<void(const std::string&)> listener);
    // Each runs after a new document or route is in place, as the views' initial
    // update (the map view's first placement). Answers the number to remove it with.
    int AddInitialUpdateListener(std::function<void()> listener);
    void RemoveInitialUpdateListener(int id);
    // Runs while the route loads (true at the start, false at the end): the wait cursor.
    void SetBusyListener(std::function<void(bool)> listener) { busy_ = std::move(listener); }

    // The lowest n in 0..9999 that no "tilvane_nnnn.ace" of the route uses, -1 when none.
    int FindFreeTextureNumber() const;
    void OnInsertAceTexture();

    // The document's command table (File, View, Edit and Insert menu entries it owns).
    void AddTo(plat::CommandMap& map);

private:
    void SetTitle(const std::string& title);
    void ResetTileExtent();
    void InitialUpdate();

    // A texture the user inserted from outside the route's texture folders: the files
    // it was loaded from (summer, snow; empty for a season not loaded from outside). A
    // save copies them into the route once a tile uses the texture, so the route it
    // writes names no file it does not have.
    struct OutsideTexture {
        CTextureRecord* record = nullptr;
        std::array<std::filesystem::path, 2> source;
    };
    // The files a texture picked outside the route brings per season: the picked one for
    // the shown season, and its twin of the other season where MSTS keeps it (empty when
    // there is none).
    std::array<std::filesystem::path, 2> OutsideSources(const std::filesystem::path& file) const;
    // Why a texture picked outside the route cannot join the palette: the route's texture
    // folder (or an earlier texture from outside) already holds another picture under its
    // name, which the palette would show or the save keep in place of the picked one.
    // Empty when there is no such clash.
    std::string OutsideTextureClash(const std::filesystem::path& file) const;
    // Loads a texture picked outside the route, with its twin of the other season when
    // there is one beside it, and remembers where both came from.
    void LoadOutsideTexture(const std::filesystem::path& file, CTextureRecord& record);
    // Copies the outside textures that tiles use into the route; false when one failed
    // (it has said why).
    bool CopyOutsideTextures();

    DocumentPlatform platform_;
    std::vector<OutsideTexture> insertedOutside_;
    bool modified_ = false;
    std::string title_{kUntitledTitle};
    std::function<void(const std::string&)> titleListener_;
    std::function<void(bool)> busy_;
    std::vector<std::pair<int, std::function<void()>>> initialUpdate_;
    int nextListener_ = 0;
    RouteEditParts parts_;
    CRouteEditOps editOps_;
    DocumentCommands commands_;
};

// The texture folder of a season below the route folder: "terrtex" or "terrtex/snow".
std::filesystem::path SeasonTextureFolder(const std::filesystem::path& routeFolder, int season);

// True when both files can be read and hold the same bytes: the same picture, wherever
// it lies.
bool SameFileContents(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tilvane
