/*
 * Runs the three marker commands of the main window against the application's settings. Each
 * command asks through the prompter in a fixed order: a confirmation or the dialog first, then the
 * file choosers. It returns at the first cancel, before any marker file is written.
 * OffsetMarkerFile and WriteWaypointMarkers do the file work, and the status they return decides
 * the message shown. The settings changed here, "usapath" and "showmarkers", are written to the
 * store as soon as they change.
 */
#include "terrain_generator/app/markers/marker_tools.h"

#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/text.h"
#include "terrain_generator/app/markers/marker_tools_offset.h"
#include "terrain_generator/app/markers/marker_tools_waypoints.h"
#include "terrain_generator/app/state/elevation_file_open.h"
#include "terrain_generator/app/state/options_dialog_data.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok {
namespace {

// The installation's "routes" folder, in whatever case it was copied with.
std::string RoutesFolder(const CRavok2App& app) {
    // With no installation path the chooser gets an empty initial folder, not a "routes" folder
    // taken relative to the working directory.
    if (app.mstsPath.empty()) return {};
    return plat::ResolvePath(app.mstsPath, "routes").string();
}

std::optional<std::string> ChooseOne(plat::Prompter& prompter,
                                     const plat::OpenFileRequest& request) {
    // A cancelled chooser, an empty selection and an empty first name all come back as nullopt;
    // only the first of several chosen files is used.
    const std::optional<std::vector<std::string>> chosen = prompter.OpenFiles(request);
    if (!chosen || chosen->empty() || chosen->front().empty()) return std::nullopt;
    return chosen->front();
}

plat::OpenFileRequest OpenRequest(std::string_view title, std::string_view extension,
                                  std::string_view filter, std::string folder) {
    plat::OpenFileRequest request;
    request.title = title;
    request.defaultExtension = extension;
    request.filters = plat::ParseFilterList(filter);
    request.initialFolder = std::move(folder);
    // Callers that may name a new file clear this afterwards, as the waypoint command does for its
    // marker file.
    request.mustExist = true;
    return request;
}

void ShowCount(plat::Prompter& prompter, int count, std::string_view tail) {
    // Each tail begins with a blank, so 12 and " waypoints offset." read "12 waypoints offset."
    prompter.Message(plat::FormatC("%d", count) + std::string(tail));
}

}  // namespace

MarkerOffsetDialogData MarkerOffsetDialogFromApp(const CRavok2App& app) {
    MarkerOffsetDialogData data;
    data.eastText = FormatReal(-app.longoffset);
    data.northText = FormatReal(-app.latoffset);
    data.datumIndex = 0;
    return data;
}

void OffsetMarkersCommand(const CRavok2App& app, plat::Prompter& prompter,
                          const MarkerOffsetDialogRunner& runDialog) {
    MarkerOffsetDialogData data = MarkerOffsetDialogFromApp(app);
    // An unset runner counts as a cancelled dialog.
    if (!runDialog || !runDialog(data)) return;
    MarkerShift shift;
    // The dialog showed the Options offsets negated and these lines negate them back: with
    // longoffset 0.5 the dialog opens at "-0.5", and shift.east becomes 0.5, the amount subtracted
    // from every longitude.
    shift.east = -TypedRealFromText(data.eastText);
    shift.north = -TypedRealFromText(data.northText);
    shift.datum = MarkerDatumRow(data.datumIndex);

    const std::optional<std::string> source = ChooseOne(
        prompter, OpenRequest(kSelectSourceMarkerTitle, "MKR", kMarkerFilter, RoutesFolder(app)));
    if (!source) return;

    plat::SaveFileRequest save;
    save.title = kSelectDestinationMarkerTitle;
    save.defaultExtension = "MKR";
    save.filters = plat::ParseFilterList(kMarkerFilter);
    // The destination chooser opens in the source's folder, so writing beside the source takes no
    // browsing.
    save.initialFolder = FolderWithSeparator(*source);
    // The old destination becomes the backup, so there is nothing to ask.
    save.askOverwrite = false;
    const std::optional<std::string> destination = prompter.SaveFile(save);
    if (!destination || destination->empty()) return;

    const OffsetMarkersResult result = OffsetMarkerFile(*source, *destination, shift);
    // Only a failed write gets its own message; an unreadable source leaves the count at 0 and is
    // shown as "0 waypoints offset."
    if (result.status == OffsetMarkersResult::Status::WriteFailed) {
        prompter.Message(kMsgMarkerFileError);
        return;
    }
    ShowCount(prompter, result.count, kMsgWaypointsOffset);
}

void CreateUsaPhotoMapsMarkersCommand(CRavok2App& app, plat::Prompter& prompter,
                                      plat::SettingsStore& store,
                                      const std::string& currentFolder) {
    const std::string startFolder = app.usapath.empty() ? currentFolder : app.usapath;
    // The Options offsets are subtracted from every waypoint, so a nonzero one is confirmed first;
    // any answer but OK ends the command.
    if (app.latoffset != 0.0 || app.longoffset != 0.0) {
        if (prompter.Message(kMsgDatumOffsetSet, plat::MessageButtons::OkCancel) !=
            plat::Answer::Ok)
            return;
    }

    const std::optional<std::string> waypoints = ChooseOne(
        prompter, OpenRequest(kSelectWaypointFileTitle, "XML", kWaypointFilter, startFolder));
    if (!waypoints) return;
    // The waypoint folder is kept and stored even if the marker chooser is then cancelled.
    app.usapath = FolderWithSeparator(*waypoints);
    StoreSetting(app, store, "usapath");

    plat::OpenFileRequest markerRequest =
        OpenRequest(kSelectMarkerFileTitle, "MKR", kMarkerFilter, RoutesFolder(app));
    markerRequest.mustExist = false;  // a new marker file may be named here
    const std::optional<std::string> markers = ChooseOne(prompter, markerRequest);
    if (!markers) return;

    const WaypointMarkersResult result =
        WriteWaypointMarkers(*waypoints, *markers, app.latoffset, app.longoffset);
    // Every status of the result has its own case, so each outcome shows exactly one message.
    switch (result.status) {
    case WaypointMarkersResult::Status::Created:
        ShowCount(prompter, result.count, kMsgWaypointsCreated);
        break;
    case WaypointMarkersResult::Status::Appended:
        ShowCount(prompter, result.count, kMsgWaypointsAppended);
        break;
    case WaypointMarkersResult::Status::NotUtf16:
        prompter.Message(kMsgMarkerFileNotUtf16);
        break;
    case WaypointMarkersResult::Status::TooLarge:
        prompter.Message(kMsgMarkerFileTooLarge);
        break;
    case WaypointMarkersResult::Status::WriteFailed:
        prompter.Message(kMsgMarkerFileError);
        break;
    }
}

void ShowMarkersCommand(CRavok2App& app, plat::SettingsStore& store) {
    // Any value other than 1, not only 0, turns the markers on.
    app.showmarkers = app.showmarkers == 1 ? 0 : 1;
    StoreSetting(app, store, "showmarkers");
}

}  // namespace ravok
