// Building a palette texture's new ACE file name from the typed one.
#include "editor/app/palette/ace_rename.h"

namespace tilvane {

std::string AceFileNameFromTyped(std::string_view typed) {
    std::string name(typed);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (name.empty()) return name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ace") != 0) name += ".ace";
    return name;
}

}  // namespace tilvane
