// The ACE file name a palette texture gets from what the user typed in the rename
// dialog. Whether the texture may take it (a safe file name, no other texture's name
// or file) is the rename operation's to decide.
#pragma once

#include <string>
#include <string_view>

namespace tilvane {

// Lower-cased, with ".ace" appended unless its last four characters are ".ace"; empty
// for an empty name (the rename does not happen).
std::string AceFileNameFromTyped(std::string_view typed);

}  // namespace tilvane
