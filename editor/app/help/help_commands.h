// Help Topics, Help, context help and default help: the program's help page, named after
// the program and lying beside it, shown in the user's web browser. When the page is not
// there the user is told so, as the framework's help handlers tell it; when nothing on
// the desktop can show it, the user is told where it is, to open it by hand.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/command_router.h"

namespace tilvane {

// The help page of the program at `executable`: its name with ".htm", in its folder.
std::filesystem::path HelpFileFor(const std::filesystem::path& executable);

// Starts showing `file`; `failed` runs later when nothing could show it.
using HelpOpener = std::function<void(const std::string& file, std::function<void()> failed)>;
// Opens the help page with `opener`. A page that is not there is reported through
// `tell` at once; one that nothing could show, when the opener says so, with where it is.
void OpenHelpFile(const std::filesystem::path& file, const HelpOpener& opener,
                  const std::function<void(const std::string& message)>& tell);

// The four help commands of the frame, each opening the help file.
void AddHelpCommands(plat::CommandMap& map, std::function<void()> openHelp);

}  // namespace tilvane
