// Help Topics, Help, context help and default help: the program's help file, named after
// the program and lying beside it, opened with the desktop's opener for it. No help
// content ships; when the file is not there the user is told so, as the framework's
// help handlers tell it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/command_router.h"

namespace plat {
class Prompter;
}

namespace tilvane {

// The help file of the program at `executable`: its name with the help extension, in
// its folder.
std::filesystem::path HelpFileFor(const std::filesystem::path& executable);

// Opens the help file with `opener` (true when it could); a file that is not there, or
// one the opener cannot open, is reported through `prompter`.
using HelpOpener = std::function<bool(const std::string& file)>;
void OpenHelpFile(const std::filesystem::path& file, const HelpOpener& opener,
                  plat::Prompter& prompter);

// The four help commands of the frame, each opening the help file.
void AddHelpCommands(plat::CommandMap& map, std::function<void()> openHelp);

}  // namespace tilvane
