/*
 * Picks the elevation file to open, either from the Open chooser or from the command line.
 * ChooseElevationFile seeds app.dempath when it is empty and opens the chooser there; after a
 * choice it keeps only the folder, through FolderWithSeparator, and stores it at once, so the next
 * chooser starts where this one ended.
 */
#include "terrain_generator/app/state/elevation_file_open.h"

#include "platform/prompts.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok {

std::string FolderWithSeparator(std::string_view path) {
    // Either separator is searched for from the end: "C:\dem/a.hgt" is cut after the '/', giving
    // "C:\dem/".
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return {};
    return std::string(path.substr(0, cut + 1));
}

std::optional<std::string> ChooseElevationFile(CRavok2App& app, plat::Prompter& prompter,
                                               plat::SettingsStore& store,
                                               const std::string& currentFolder) {
    if (app.dempath.empty()) app.dempath = currentFolder;

    plat::OpenFileRequest request;
    request.title = kOpenDemTitle;
    request.defaultExtension = kOpenDemExtension;
    request.filters = plat::ParseFilterList(kOpenDemFilter);
    request.filterIndex = 0;
    request.initialFolder = app.dempath;
    request.mustExist = true;
    const std::optional<std::vector<std::string>> chosen = prompter.OpenFiles(request);
    // On a cancel, dempath keeps its old value, or the current folder seeded above, and that
    // seeded value is not stored.
    if (!chosen || chosen->empty()) return std::nullopt;

    const std::string& path = chosen->front();
    app.dempath = FolderWithSeparator(path);
    StoreSetting(app, store, "dempath");
    return path;
}

std::optional<std::string> CommandLineFile(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Empty arguments are skipped as well, so a "" before the path does not end the search.
        if (argument.empty() || argument.front() == '-') continue;
        return argument;
    }
    return std::nullopt;
}

}  // namespace ravok
