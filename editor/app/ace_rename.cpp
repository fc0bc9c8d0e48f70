// Building and checking a palette texture's new ACE file name.
#include "editor/app/ace_rename.h"

#include "platform/files.h"

#include <system_error>

namespace tilvane {

// Only ASCII A to Z are lowered and other bytes pass unchanged. The ".ace" test runs after
// lowering, so "Rock.ACE" becomes "rock.ace" with no second suffix, and "rock" becomes "rock.ace".
std::string AceFileNameFromTyped(std::string_view typed) {
    std::string name(typed);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // An empty name stays empty rather than becoming a bare ".ace".
    if (name.empty()) return name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".ace") != 0) name += ".ace";
    return name;
}

std::optional<std::string_view> RenameRefusal(std::string_view newName, const CTextureRecord& texture,
                                              const CTextureList& textures,
                                              const std::filesystem::path& terrtexFolder) {
    // The checks run in order (characters, length, another record, a file on disk), and the first
    // one that fails gives the message.
    if (!IsSafeTextureName(newName) || newName.find("..") != std::string_view::npos ||
        newName.find('\'') != std::string_view::npos)
        return kRenameUnsafeMessage;
    if (newName.size() > kMaxTextureNameBytes) return kRenameTooLongMessage;
    // When the new name equals the texture's current name in any case, the disk check below is
    // skipped, since a file found there would be the texture's own.
    const bool ownName = plat::NameEqualNoCase(newName, texture.name);
    for (const auto& rec : textures.Records())
        if (rec.get() != &texture && plat::NameEqualNoCase(rec->name, newName)) return kRenameTakenMessage;
    if (!ownName && !terrtexFolder.empty()) {
        for (const std::filesystem::path& folder : {terrtexFolder, terrtexFolder / "snow"}) {
            std::error_code ec;
            // With an error_code, exists does not throw; on an error it returns false, so the name
            // is not refused.
            if (std::filesystem::exists(plat::ResolvePath(folder, newName), ec)) return kRenameFileExistsMessage;
        }
    }
    return std::nullopt;
}

}  // namespace tilvane
