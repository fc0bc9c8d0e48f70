// The frame's help commands.
#include "editor/app/help/help_commands.h"

#include "editor/app/state/command_ids.h"
#include "platform/files.h"

namespace tilvane {

std::filesystem::path HelpFileFor(const std::filesystem::path& executable) {
    std::filesystem::path file = executable;
    // replace_extension swaps the program's extension, or appends one when there is none:
    // "tilvane.exe" becomes "tilvane.htm", in the same folder.
    file.replace_extension(".htm");
    return file;
}

void OpenHelpFile(const std::filesystem::path& file, const HelpOpener& opener,
                  const std::function<void(const std::string& message)>& tell) {
    // A size that tests false is reported as a missing page, and the opener is not called.
    if (!plat::FileSize(file)) {
        if (tell) tell("Cannot find the help file \"" + file.string() + "\".");
        return;
    }
    // The page is plain HTML: any browser shows it when pointed at it by hand.
    const std::string notShown =
        "Failed to launch help.\nOpen this page in a web browser:\n" + file.string();
    // Captured by value, because the opener may run it after this function has returned.
    const auto failed = [tell, notShown] {
        if (tell) tell(notShown);
    };
    if (!opener) {
        failed();
        return;
    }
    opener(file.string(), failed);
}

void AddHelpCommands(plat::CommandMap& map, std::function<void()> openHelp) {
    // All four ids share the one handler.
    for (int id : {ids::kHelpTopics, ids::kHelp, ids::kContextHelp, ids::kDefaultHelp})
        map.On(id, openHelp);
}

}  // namespace tilvane
