// The rules of renaming a palette texture: the ACE file name built from what the user
// typed, and the names that are refused because they would write outside the route's
// texture folders, overwrite another texture, or cannot be a file name.
#pragma once

#include "editor/model/texture_record.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tilvane {

inline constexpr std::string_view kRenameUnsafeMessage =
    "A texture name may not contain \"/\", \"\\\", \"..\", quotes or control characters.";
inline constexpr std::string_view kRenameTakenMessage =
    "Another texture of this route already has this name.";
inline constexpr std::string_view kRenameFileExistsMessage =
    "A texture file of this name already exists in the route's terrtex folder.";
inline constexpr std::string_view kRenameTooLongMessage = "The texture name is too long.";

// A file name of more bytes cannot be created.
inline constexpr std::size_t kMaxTextureNameBytes = 255;

// Lower-cased, with ".ace" appended unless its last four characters are ".ace"; empty
// for an empty name (the rename does not happen).
std::string AceFileNameFromTyped(std::string_view typed);

// Why the texture may not take the name, or nullopt when it may. The name collides
// with another record of the list (of any case: they become files of one folder) or
// with a file in `terrtex` or `terrtex/snow` (case-insensitively, as on Windows) that
// is not the texture's own.
std::optional<std::string_view> RenameRefusal(std::string_view newName, const CTextureRecord& texture,
                                              const CTextureList& textures,
                                              const std::filesystem::path& terrtexFolder);

}  // namespace tilvane
