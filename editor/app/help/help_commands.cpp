// The frame's help commands.
#include "editor/app/help/help_commands.h"

#include "editor/app/state/command_ids.h"
#include "platform/files.h"
#include "platform/prompts.h"

namespace tilvane {

std::filesystem::path HelpFileFor(const std::filesystem::path& executable) {
    std::filesystem::path file = executable;
    file.replace_extension(".chm");
    return file;
}

void OpenHelpFile(const std::filesystem::path& file, const HelpOpener& opener,
                  plat::Prompter& prompter) {
    if (!plat::FileSize(file)) {
        prompter.Message("Cannot find the help file \"" + file.string() + "\".");
        return;
    }
    if (!opener || !opener(file.string())) prompter.Message("Failed to launch help.");
}

void AddHelpCommands(plat::CommandMap& map, std::function<void()> openHelp) {
    for (int id : {ids::kHelpTopics, ids::kHelp, ids::kContextHelp, ids::kDefaultHelp})
        map.On(id, openHelp);
}

}  // namespace tilvane
