// Extraction of the members of a tar archive (ustar, GNU or PAX) into a folder, for the
// SDTS transfers that arrive as archives.
//
// Member names never choose where a file goes: a name that is absolute or holds a ".."
// component is refused, any other is reduced to its last component, and only regular
// files are written. Every size is checked against what the archive still holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Prompter;
}

namespace ravok {

inline constexpr std::size_t kTarBlockSize = 512;

// The texts noted from member names for the SDTS reader: the 4-character prefix of
// "1234CATD.DDF" and the 2-digit number of the cell module "1234CE01.DDF". Empty when
// no member matched; the last match wins.
struct SdtsTarNames {
    std::string prefix;
    std::string cellNumber;
};

enum class TarResult {
    Ok,          // walked to the end blocks, the end of the archive or a non-ustar block
    ReadError,   // a member's data runs past the archive, or its size is unreadable
    WriteError,  // a member file could not be created or written
};

// "Error reading TAR header." or "Error writing temp files."; empty for Ok.
std::string_view TarResultMessage(TarResult result);

// The file name a member name is written under, or empty when it is refused.
std::string SafeTarMemberName(std::string_view name);

// Which members to write, by the name they would be written under; an empty filter
// writes them all.
using TarMemberFilter = std::function<bool(const std::string& name)>;

// Reads the archive from its current position, header by header into `header`, and
// writes every regular member into `folder` (which must exist). Other entries, refused
// names and members `keep` turns down are skipped with their data (their names are
// still noted). `written` receives the names written. With a null `folder` nothing is
// written: the walk only notes the names and checks the sizes.
TarResult ExtractTarMembers(std::FILE* archive, std::span<unsigned char, kTarBlockSize> header,
                            const std::filesystem::path& folder, SdtsTarNames& names,
                            std::vector<std::string>* written = nullptr,
                            const TarMemberFilter& keep = {});

// Closes the archive (setting it to null) and removes the folder with everything in it,
// never following a link out of it. "Can't find tempfiles" when it cannot.
void DeleteSdtsTempFiles(std::FILE*& archive, const std::filesystem::path& folder,
                         plat::Prompter& prompter);

}  // namespace ravok
