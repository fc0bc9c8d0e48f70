// The README's path through both programs, as a new user takes it, in two test programs
// that run one after the other (each program is one wx application): the first makes the
// demo installation and lets Ravok2 write the demo route's terrain, keeping a copy of the
// installation as it was before; the second opens both in the editor.
#pragma once

#include <filesystem>

namespace readme_path {

inline std::filesystem::path Folder() {
    return std::filesystem::path(PROJECT_BINARY_DIR) / "readme-path";
}
// The demo installation after Ravok2 wrote the route's terrain.
inline std::filesystem::path Written() {
    return Folder() / "demo-msts";
}
// The same installation as make-demo-msts left it.
inline std::filesystem::path Before() {
    return Folder() / "before";
}

}  // namespace readme_path
