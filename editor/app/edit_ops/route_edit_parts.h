// The parts of the open route that the texture edits and the document's commands work
// on: both tile sets, the user's patch selection, the texture records, the shown season,
// the route folder and the document's modified flag. The document owns them all and
// hands them over by reference; the edits keep nothing of the route themselves.
#pragma once

#include <filesystem>
#include <functional>

namespace tilvane {

class CTileList;
class CPatchSelection;
class CTextureList;

struct RouteEditParts {
    CTileList& tiles;         // the standard tiles ("tiles")
    CTileList& distantTiles;  // the distant-mountain tiles ("lo_tiles")
    CPatchSelection& selection;
    CTextureList& textures;
    int& season;  // 0 summer ("terrtex"), 1 snow ("terrtex/snow")
    const std::filesystem::path& routeFolder;
    // The document's modified flag (the document also puts it into its title).
    std::function<void(bool)> setModified;
    std::function<bool()> isModified;
};

}  // namespace tilvane
