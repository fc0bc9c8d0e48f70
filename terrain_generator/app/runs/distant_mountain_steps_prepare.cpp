// Steps 0 and 1: choosing the temporary route, and preparing the route for distant
// mountains (its terrain index and the ".trk" Mountains record).
#include <optional>
#include <string>

#include "msts/stf_text_reader.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/text.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/runs/distant_mountain_steps.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxTrkFileBytes = 16u << 20;
constexpr std::u16string_view kMountainsHead = u"Mountains (";
constexpr std::u16string_view kMountainsOff = u"Mountains ( 00000000 )";
constexpr std::u16string_view kMountainsOn = u"Mountains ( 00000001 )";

// The route's track file: "<N>.trk" after the route folder's own name, else the first
// "*.trk" of the folder, the same file the route loader reads.
std::optional<fs::path> FindTrackFile(const fs::path& route) {
    const std::string own = route.filename().empty() ? route.parent_path().filename().string()
                                                     : route.filename().string();
    if (!own.empty()) {
        const fs::path named = plat::ResolvePath(route, own + ".trk");
        if (plat::FileSize(named)) return named;
    }
    const auto found = plat::FindFiles(route, "*.trk");
    if (!found) return std::nullopt;
    for (const plat::DirEntry& entry : *found)
        if (!entry.isDirectory) return route / entry.name;
    return std::nullopt;
}

// The same folder however it is spelt: a trailing separator, a link, "..".
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const auto normal = [](const fs::path& p) {
        std::error_code ignored;
        fs::path n = fs::absolute(p, ignored).lexically_normal();
        return n.has_filename() ? n : n.parent_path();
    };
    return normal(a) == normal(b);
}

bool UnitsEqual(std::u16string_view units, std::size_t unit, std::u16string_view text) {
    return units.size() >= unit + text.size() && units.compare(unit, text.size(), text) == 0;
}

}  // namespace

std::vector<std::uint8_t> LoTdIndexFileBytes() {
    plat::Utf16Writer out(true);
    out.Write(u"SIMISA@@@@@@@@@@JINX0D0t______\r\n");
    out.Write(u"\r\n");
    out.Write(u"terrain_desc (\r\n");
    out.Write(u"\tterrain_desc_size ( 67108864 )\r\n");
    out.Write(u"\tDepth ( 6 )\r\n");
    out.Write(u"\tterrain_desc_tiles (\r\n");
    out.Write(u"\t)\r\n");
    out.Write(u")\r\n");
    return out.Bytes();
}

MountainsRecord FindMountainsRecord(const std::vector<std::uint8_t>& trk) {
    MountainsRecord record;
    std::u16string units(trk.size() / 2, u'\0');
    for (std::size_t u = 0; u < units.size(); ++u)
        units[u] = char16_t(plat::ReadU16At(trk, 2 * u).value_or(0));
    // The record, not a quoted description or name that mentions it: switching text
    // inside a string would report the route prepared and leave the record off.
    const std::size_t u = msts::FindOutsideQuotes(units, kMountainsHead);
    if (u == std::u16string::npos) return record;
    record.byteOffset = 2 * u;
    record.state = UnitsEqual(units, u, kMountainsOff)  ? MountainsState::Off
                   : UnitsEqual(units, u, kMountainsOn) ? MountainsState::On
                                                        : MountainsState::Other;
    return record;
}

std::optional<fs::path> TemporaryRouteFolder(const CRavok2App& app, RouteChooser& chooser) {
    if (!app.temporarypath.empty()) return fs::path(app.temporarypath);
    const RouteChoice choice =
        chooser.Choose(kCaptionTemporaryRoute, RouteSearchPattern(app.mstsPath));
    const std::optional<std::string> folder = ChosenRouteFolder(choice, app.mstsPath);
    if (!folder) return std::nullopt;
    return fs::path(*folder);
}

bool SelectTemporaryRoute(CRavok2App& app, RouteChooser& chooser, plat::SettingsStore& store,
                          plat::Prompter& prompter) {
    if (app.busy()) return false;
    const RouteChoice choice =
        chooser.Choose(kCaptionTemporaryRoute, RouteSearchPattern(app.mstsPath));
    const std::optional<std::string> folder = ChosenRouteFolder(choice, app.mstsPath);
    if (!folder) return false;
    // Step 3 would copy the route's lo_tiles into its own tiles folder, among its
    // standard tiles, and Step 5 would then take those for distant-mountain tiles.
    if (!app.routeFolder.empty() && SameFolder(*folder, app.routeFolder)) {
        prompter.Message(kMsgTemporaryIsTheRoute, plat::MessageButtons::Ok,
                         plat::MessageIcon::Warning);
        return false;
    }
    app.temporarypath = *folder;
    StoreSetting(app, store, "temporarypath");
    return true;
}

RunOutcome PrepareRoute(CRavok2App& app, plat::Prompter& prompter) {
    if (app.busy() || app.routeFolder.empty()) return RunOutcome::NotReady;
    const fs::path route(app.routeFolder);
    const fs::path td = plat::ResolvePath(route, kTdFolder);
    const fs::path index = plat::ResolvePath(td, kLoTdIndexFile);
    if (plat::FileSize(index) &&
        prompter.Message(kMsgLoTdIndexExists, plat::MessageButtons::OkCancel,
                         plat::MessageIcon::Question) != plat::Answer::Ok)
        return RunOutcome::Cancelled;

    // The ".trk" and its record first: a route that cannot be prepared keeps its index.
    const std::optional<fs::path> trkFile = FindTrackFile(route);
    plat::FileBytes trk;
    if (trkFile) trk = plat::ReadWholeFile(*trkFile, kMaxTrkFileBytes);
    if (!trkFile || trk.status != plat::ReadStatus::Ok) {
        prompter.Message(kMsgNoTrkFile);
        return RunOutcome::Stopped;
    }
    const MountainsRecord record = FindMountainsRecord(trk.bytes);
    if (record.state == MountainsState::Missing || record.state == MountainsState::Other) {
        prompter.Message(kMsgNoMountainsRecord);
        return RunOutcome::Stopped;
    }

    // MSTS makes "td" with the route; one that went missing is made again.
    const std::vector<std::uint8_t> indexBytes = LoTdIndexFileBytes();
    if (!plat::MakeFolder(td) ||
        !plat::WriteFileAtomic(index, indexBytes.data(), indexBytes.size())) {
        prompter.Message(
            "Can't write " + index.string() + "\n" + std::string(kMsgPreparationFailed),
            plat::MessageButtons::Ok, plat::MessageIcon::Error);
        return RunOutcome::Stopped;
    }

    if (record.state == MountainsState::Off) {
        for (std::size_t k = 0; k < kMountainsOn.size(); ++k) {
            trk.bytes[record.byteOffset + 2 * k] = std::uint8_t(kMountainsOn[k] & 0xFF);
            trk.bytes[record.byteOffset + 2 * k + 1] = std::uint8_t(kMountainsOn[k] >> 8);
        }
        if (!plat::WriteFileAtomic(*trkFile, trk.bytes.data(), trk.bytes.size())) {
            prompter.Message(
                "Can't write " + trkFile->string() + "\n" + std::string(kMsgPreparationFailed),
                plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return RunOutcome::Stopped;
        }
    }
    prompter.Message(kMsgRoutePrepared);
    return RunOutcome::Reported;
}

}  // namespace ravok
