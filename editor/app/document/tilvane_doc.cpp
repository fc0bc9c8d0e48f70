// The document's life cycle: construction, New Edit Session, the route reset, the save
// question, the modified flag and title, the free texture number and Insert ACE Texture.
#include "editor/app/document/tilvane_doc.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "editor/app/document/route_chooser.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "platform/files.h"
#include "platform/prompts.h"

namespace tilvane {

namespace {

constexpr std::string_view kTexturePrefix = "tilvane_";
constexpr int kTextureNumbers = 10000;

// The number that "tilvane_nnnn.ace" names: the decimal digits starting 8 characters
// before the end (the four before ".ace"); -1 when there are none or it is out of range.
int TextureNumberOf(std::string_view name) {
    if (name.size() < kTexturePrefix.size() + 8) return -1;
    std::size_t i = name.size() - 8;
    int value = 0;
    int digits = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && digits < 5) {
        value = value * 10 + (name[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || value >= kTextureNumbers) return -1;
    return value;
}

constexpr const char* kUnsafeNameReason =
    "a texture name cannot contain \\, /, :, quotes or control characters, and cannot be "
    "\".\" or \"..\".";
constexpr const char* kLongNameReason = "a texture name can have at most 99 characters.";

// True when `file` lies directly in `folder` (the same folder, however it is spelled).
bool InFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::equivalent(file.parent_path(), folder, ec) && !ec;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           plat::NameEqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::filesystem::path SeasonTextureFolder(const std::filesystem::path& routeFolder, int season) {
    return plat::ResolvePath(routeFolder, season == kSeasonSnow ? "terrtex/snow" : "terrtex");
}

bool SameFileContents(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Far above any texture; a file larger than this is not compared but taken as another.
    constexpr std::uintmax_t kLargestCompared = std::uintmax_t(256) << 20;
    const plat::FileBytes first = plat::ReadWholeFile(a, kLargestCompared);
    if (first.status != plat::ReadStatus::Ok) return false;
    const plat::FileBytes second = plat::ReadWholeFile(b, kLargestCompared);
    return second.status == plat::ReadStatus::Ok && first.bytes == second.bytes;
}

CTilvaneDoc::CTilvaneDoc(DocumentPlatform platform)
    : platform_(platform),
      parts_{routeData.tiles,
             routeData.loTiles,
             routeData.selection,
             textures,
             season,
             routeFolder,
             [this](bool m) { SetModified(m); },
             [this] { return modified_; }},
      editOps_(parts_),
      commands_(parts_, patchClipboard, *this) {
    trackEnvironment.SetRouteSections(&routeSections);
    // Track edits from the view, the bars and the pages reach this route's network.
    editOps_.SetTrackNetwork(&routeData.tracks);
    RebuildShadePalette();
}

void CTilvaneDoc::RebuildShadePalette() {
    const CTilvaneAppSettings& settings = TheApp().settings;
    shadePalette = BuildShadePalette(settings.sunAzimuth, settings.sunAngle);
}

CTilvaneDoc::~CTilvaneDoc() {
    ResetRoute();
    if (TheApp().document == this) TheApp().document = nullptr;
}

void CTilvaneDoc::SetTitleListener(std::function<void(const std::string&)> listener) {
    titleListener_ = std::move(listener);
    if (titleListener_) titleListener_(title_);
}

void CTilvaneDoc::SetTitle(const std::string& title) {
    title_ = title;
    if (titleListener_) titleListener_(title_);
}

void CTilvaneDoc::SetModified(bool modified) {
    modified_ = modified;
    SetTitle(modified ? routeName + "*" : routeName);
}

int CTilvaneDoc::AddInitialUpdateListener(std::function<void()> listener) {
    initialUpdate_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void CTilvaneDoc::RemoveInitialUpdateListener(int id) {
    std::erase_if(initialUpdate_, [id](const auto& entry) { return entry.first == id; });
}

void CTilvaneDoc::InitialUpdate() {
    const auto listeners = initialUpdate_;
    for (const auto& [id, listener] : listeners)
        if (listener) listener();
}

void CTilvaneDoc::ResetTileExtent() {
    tileExtent = {kExtentEmptyMax, kExtentEmptyMax, kExtentEmptyMin, kExtentEmptyMin};
}

bool CTilvaneDoc::FileNew() {
    if (!CanCloseRoute()) return false;
    return OnNewDocument();
}

bool CTilvaneDoc::OnNewDocument() {
    CTilvaneApp& app = TheApp();
    app.document = this;
    // The Goode projection has a fixed sphere (radius 6370997 m): nothing to set up.
    if (app.initialising) {
        // The framework's own new document at start-up: an empty, unmodified route.
        ResetTileExtent();
        modified_ = false;
        SetTitle(std::string(kUntitledTitle));
        InitialUpdate();
        return true;
    }
    const std::optional<std::string> chosen =
        platform_.chooser.Choose(RouteSearchPattern(app.settings.mstsPath));
    // Nothing has changed yet: the old route keeps its edits, its flag and its title, so
    // the exit question still protects them.
    if (!chosen || chosen->empty()) return false;

    routeLoaded = 1;
    routeFolder = plat::ResolvePath(app.settings.mstsPath, "Routes/" + *chosen);
    routeName = *chosen;
    SetModified(false);
    if (busy_) busy_(true);
    ResetRoute();
    app.terrainSet = kTerrainSetStandard;
    LoadRoute();
    if (busy_) busy_(false);
    UpdateAllViews(nullptr, kHintRepaintAll);
    InitialUpdate();
    return true;
}

void CTilvaneDoc::ResetRoute() {
    currentTexture = nullptr;
    routeData.Reset();
    textures.FreeAll();
    patchClipboard.Clear();
    // The count goes with the table, so a failed reload cannot leave a count of records
    // that are not there.
    routeSections.Free();
    routeStart = {0, 0};
    routeStartRead = false;
    editOps_.ClearTrackEdited();
    insertedOutside_.clear();
}

bool CTilvaneDoc::CanCloseRoute() {
    // The track database is never written: what was laid goes with the route.
    if (editOps_.TrackEdited() &&
        platform_.prompter.Message(kMsgTrackEditsNotSaved, plat::MessageButtons::OkCancel,
                                   plat::MessageIcon::Warning) != plat::Answer::Ok)
        return false;
    return SaveModified();
}

bool CTilvaneDoc::SaveModified() {
    if (!modified_) return true;
    switch (platform_.prompter.Message(kMsgSaveChanges, plat::MessageButtons::YesNoCancel,
                                       plat::MessageIcon::Question)) {
    case plat::Answer::Yes:
        // A save that left something unsaved has said why; stay, so nothing is lost.
        return SaveRouteEdits();
    case plat::Answer::No:
        return true;
    default:
        return false;
    }
}

int CTilvaneDoc::FindFreeTextureNumber() const {
    std::vector<bool> used(kTextureNumbers, false);
    auto mark = [&](std::string_view name) {
        const int n = TextureNumberOf(name);
        if (n >= 0) used[std::size_t(n)] = true;
    };
    for (int s : {kSeasonSummer, kSeasonSnow}) {
        if (auto files = plat::FindFiles(SeasonTextureFolder(routeFolder, s), "tilvane_*.ace"))
            for (const plat::DirEntry& e : *files)
                if (!e.isDirectory) mark(e.name);
    }
    for (const CTileList* list : {&routeData.tiles, &routeData.loTiles})
        for (const CTerrainTile& tile : list->tiles)
            for (const TerrainShader& shader : tile.shaders)
                for (const TextureSlot& slot : shader.slots)
                    if (slot.fileName.utf8.starts_with(kTexturePrefix)) mark(slot.fileName.utf8);
    // Records not yet saved hold their numbers too, in a slot or not (a pasted texture
    // that was replaced again still gets written by the next save).
    for (const auto& record : textures.Records())
        if (StartsWithNoCase(record->name, kTexturePrefix)) mark(record->name);
    for (int n = 0; n < kTextureNumbers; ++n)
        if (!used[std::size_t(n)]) return n;
    return -1;
}

void CTilvaneDoc::OnInsertAceTexture() {
    plat::OpenFileRequest request;
    request.title = "Select ACE file";
    request.filters = plat::ParseFilterList("ACE texture files|*.ace||");
    request.defaultExtension = "ACE";
    request.initialFolder = SeasonTextureFolder(routeFolder, season).string();
    request.mustExist = true;
    request.multiSelect = true;
    const std::optional<std::vector<std::string>> chosen = platform_.prompter.OpenFiles(request);
    if (!chosen) return;
    std::string refused;
    for (const std::string& path : *chosen) {
        const std::filesystem::path file(path);
        const std::string name = file.filename().string();
        // The name becomes a string in terrain files and a file in the route's texture
        // folders: one that could be neither would sit in the palette and never be
        // assigned or saved.
        const char* why = !IsSafeTextureName(name)   ? kUnsafeNameReason
                          : !FitsTerrainString(name) ? kLongNameReason
                                                     : nullptr;
        if (why) {
            refused += (refused.empty() ? "" : "\n") + name + " was not inserted: " + why;
            continue;
        }
        const bool inRoute = InFolder(file, SeasonTextureFolder(routeFolder, season));
        // A picture of another file under the same name would be shown in the palette and
        // then swapped for the route's own by the save, or the other way round.
        if (!inRoute) {
            if (std::string clash = OutsideTextureClash(file); !clash.empty()) {
                refused += (refused.empty() ? "" : "\n") + clash;
                continue;
            }
        }
        CTextureRecord* record = textures.FindTexture(name);
        if (!record) {
            record = textures.AddTexture(name);
            if (inRoute)
                LoadAceTexture(file.parent_path(), *record, season);
            else
                LoadOutsideTexture(file, *record);
        }
        if (record->status[season] == kTextureNotLoaded)
            LoadAceTexture(SeasonTextureFolder(routeFolder, season), *record, season);
        record->PutInPalette();
    }
    UpdateAllViews(nullptr, HintPaletteChanged);
    if (!refused.empty()) platform_.prompter.Message(refused);
}

std::array<std::filesystem::path, 2> CTilvaneDoc::OutsideSources(
    const std::filesystem::path& file) const {
    std::array<std::filesystem::path, 2> sources;
    sources[std::size_t(season)] = file;
    // The other season's picture of the same name where MSTS keeps it: the "snow" folder
    // beside a summer texture, the folder above a snow one.
    const std::filesystem::path folder = file.parent_path();
    std::filesystem::path twinFolder;
    if (season == kSeasonSummer)
        twinFolder = plat::ResolvePath(folder, "snow");
    else if (plat::NameEqualNoCase(folder.filename().string(), "snow"))
        twinFolder = folder.parent_path();
    if (twinFolder.empty()) return sources;
    std::error_code ec;
    const std::filesystem::path twin = plat::ResolvePath(twinFolder, file.filename().string());
    if (std::filesystem::is_regular_file(twin, ec))
        sources[std::size_t(season == kSeasonSnow ? kSeasonSummer : kSeasonSnow)] = twin;
    return sources;
}

std::string CTilvaneDoc::OutsideTextureClash(const std::filesystem::path& file) const {
    const std::string name = file.filename().string();
    const std::array<std::filesystem::path, 2> sources = OutsideSources(file);
    for (int s : {season, season == kSeasonSnow ? kSeasonSummer : kSeasonSnow}) {
        const std::filesystem::path& source = sources[std::size_t(s)];
        if (source.empty()) continue;
        std::error_code ec;
        const std::filesystem::path own =
            plat::ResolvePath(SeasonTextureFolder(routeFolder, s), name);
        if (std::filesystem::exists(own, ec) && !SameFileContents(source, own))
            return source.string() +
                   " was not inserted: the route already has another picture "
                   "of that name, " +
                   own.string() + ". Give one of the two files another name to use both.";
        for (const OutsideTexture& earlier : insertedOutside_) {
            const std::filesystem::path& before = earlier.source[std::size_t(s)];
            if (earlier.record->name == name && !before.empty() && before != source &&
                !SameFileContents(source, before))
                return source.string() +
                       " was not inserted: the palette already has another "
                       "picture of that name, from " +
                       before.string() + ". Give one of the two files another name to use both.";
        }
    }
    return {};
}

void CTilvaneDoc::LoadOutsideTexture(const std::filesystem::path& file, CTextureRecord& record) {
    OutsideTexture outside;
    outside.record = &record;
    const std::array<std::filesystem::path, 2> sources = OutsideSources(file);
    for (int s : {season, season == kSeasonSnow ? kSeasonSummer : kSeasonSnow}) {
        const std::filesystem::path& source = sources[std::size_t(s)];
        if (source.empty()) continue;
        LoadAceTexture(source.parent_path(), record, s);
        if (record.status[s] == kTextureLoaded) outside.source[std::size_t(s)] = source;
    }
    insertedOutside_.push_back(outside);
}

void CTilvaneDoc::AddTo(plat::CommandMap& map) {
    commands_.AddTo(map);
    map.On(ids::kSaveRouteEdits, [this] { OnSaveRouteEdits(); });
    map.On(ids::kInsertAceTexture, [this] { OnInsertAceTexture(); });
}

}  // namespace tilvane
