#include "editor/app/route_chooser.h"

#include "platform/files.h"
#include "platform/prompts.h"

#include <filesystem>

namespace tilvane {
namespace {

// "folder/pattern" split at its last separator of either kind; a bare pattern searches
// the current folder.
void SplitPattern(std::string_view full, std::string& folder, std::string& pattern) {
    const std::size_t cut = full.find_last_of("/\\");
    if (cut == std::string_view::npos) {
        folder = ".";
        pattern = std::string(full);
        return;
    }
    folder = cut == 0 ? std::string(1, '/') : std::string(full.substr(0, cut));
    pattern = std::string(full.substr(cut + 1));
}

std::filesystem::path ResolveFolder(const std::string& folder) {
    // A folder starting with '/' is resolved with no base; any other is resolved against the
    // current folder.
    if (!folder.empty() && folder.front() == '/') return plat::ResolvePath({}, folder);
    return plat::ResolvePath(".", folder);
}

}  // namespace

std::string RouteSearchPattern(std::string_view mstsPath) {
    return std::string(mstsPath) + "/Routes/*";
}

RouteFolderListing ListRouteFolders(std::string_view searchPattern) {
    RouteFolderListing listing;
    std::string folder, pattern;
    SplitPattern(searchPattern, folder, pattern);
    const auto found = plat::FindFiles(ResolveFolder(folder), pattern);
    // If the folder cannot be listed, the result has readable false and no routes.
    if (!found) return listing;
    listing.readable = true;
    // FindFiles already sorts as the installation's own listing does.
    for (const plat::DirEntry& entry : *found)
        if (entry.isDirectory && !entry.name.empty() && entry.name.front() != '.')
            listing.routes.push_back(entry.name);
    return listing;
}

bool OpenRouteChooser(RouteChooserState& state, plat::Prompter& prompter) {
    RouteFolderListing listing = ListRouteFolders(state.searchPattern);
    state.routes = std::move(listing.routes);
    // The routes, selection and chosen route are reset before the readable check, so a failed open
    // also leaves an empty state. An empty but readable folder still returns true.
    state.selection = state.routes.empty() ? -1 : 0;
    state.selectedRoute.clear();
    if (!listing.readable) {
        prompter.Message(state.searchPattern + std::string(kMsgCantLocateRoutes));
        return false;
    }
    return true;
}

}  // namespace tilvane
