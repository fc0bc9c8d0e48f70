// Tar member extraction. Headers are 512-byte blocks; a member's data follows in blocks
// padded with zeros. Only the name, size, type flag and magic are read.
#include "terrain_generator/input/archives/tar_extract.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/files.h"
#include "platform/prompts.h"

namespace ravok {
namespace {

constexpr std::size_t kNameOffset = 0, kNameSize = 100;
constexpr std::size_t kSizeOffset = 124, kSizeSize = 12;
constexpr std::size_t kTypeOffset = 156;
constexpr std::size_t kMagicOffset = 257;

// At most 12 octal digits after leading blanks; nullopt when there is none.
std::optional<std::uint64_t> OctalSize(const unsigned char* field) {
    std::size_t i = 0;
    while (i < kSizeSize && field[i] == ' ') ++i;
    if (i == kSizeSize || field[i] < '0' || field[i] > '7') return std::nullopt;
    std::uint64_t size = 0;
    for (; i < kSizeSize && field[i] >= '0' && field[i] <= '7'; ++i)
        size = size * 8 + (field[i] - '0');
    return size;
}

// The bytes from the current position to the end, asked once: every further position
// follows from what the walk reads and skips, so a header costs no seeks of its own.
std::int64_t BytesLeft(std::FILE* archive) {
    const long here = std::ftell(archive);
    if (here < 0 || std::fseek(archive, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(archive);
    if (end < 0 || std::fseek(archive, here, SEEK_SET) != 0) return -1;
    return end - here;
}

void NoteSdtsName(const std::string& name, SdtsTarNames& names) {
    if (name.size() < 12) return;
    if (name.compare(4, 8, "CATD.DDF") == 0) names.prefix = name.substr(0, 4);
    if (name.compare(8, 4, ".DDF") == 0 && name.compare(4, 2, "CE") == 0)
        names.cellNumber = name.substr(6, 2);
}

// Copies `size` bytes of member data to `out` (or discards them when out is null).
TarResult CopyData(std::FILE* archive, std::uint64_t size, std::FILE* out) {
    unsigned char chunk[kTarBlockSize];
    while (size > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kTarBlockSize));
        if (std::fread(chunk, 1, n, archive) != n) return TarResult::ReadError;
        if (out && std::fwrite(chunk, 1, n, out) != n) return TarResult::WriteError;
        size -= n;
    }
    return TarResult::Ok;
}

// Passes over `size` bytes of member data, already known to lie inside the archive.
TarResult SkipData(std::FILE* archive, std::uint64_t size) {
    if (size == 0) return TarResult::Ok;
    if (size > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(archive, static_cast<long>(size), SEEK_CUR) != 0)
        return TarResult::ReadError;
    return TarResult::Ok;
}

}  // namespace

std::string_view TarResultMessage(TarResult result) {
    switch (result) {
    case TarResult::ReadError:
        return "Error reading TAR header.";
    case TarResult::WriteError:
        return "Error writing temp files.";
    case TarResult::Ok:
        break;
    }
    return {};
}

std::string SafeTarMemberName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return {};
    if (name.size() >= 2 && name[1] == ':') return {};  // a drive letter
    std::string last;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty()) last = std::string(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (last.empty() || last == "." || last == "..") return {};
    return last;
}

TarResult ExtractTarMembers(std::FILE* archive, std::span<unsigned char, kTarBlockSize> header,
                            const std::filesystem::path& folder, SdtsTarNames& names,
                            std::vector<std::string>* written, const TarMemberFilter& keep) {
    std::int64_t left = BytesLeft(archive);
    for (;;) {
        if (std::fread(header.data(), 1, kTarBlockSize, archive) != kTarBlockSize)
            return TarResult::Ok;
        left -= static_cast<std::int64_t>(kTarBlockSize);
        if (std::memcmp(header.data() + kMagicOffset, "ustar", 5) != 0) return TarResult::Ok;

        const auto size = OctalSize(header.data() + kSizeOffset);
        if (!size || left < 0 || *size > static_cast<std::uint64_t>(left))
            return TarResult::ReadError;
        left -= static_cast<std::int64_t>(*size);

        const char* rawName = reinterpret_cast<const char*>(header.data() + kNameOffset);
        const std::string_view fullName(rawName, strnlen(rawName, kNameSize));
        const char type = static_cast<char>(header[kTypeOffset]);
        std::string name = (type == '0' || type == '\0') ? SafeTarMemberName(fullName) : "";
        const bool skipped = !name.empty() && (folder.empty() || (keep && !keep(name)));
        // Writing the archive being read would destroy it.
        if (!name.empty() && !skipped && plat::IsSameFile(archive, folder / name)) name.clear();

        TarResult result;
        if (skipped) {
            NoteSdtsName(name, names);
            result = SkipData(archive, *size);
        } else if (name.empty()) {
            result = CopyData(archive, *size, nullptr);
        } else {
            std::FILE* out = plat::CreateFileNoFollow(folder / name);  // never through a link
            if (!out) return TarResult::WriteError;
            result = CopyData(archive, *size, out);
            if (std::fclose(out) != 0 && result == TarResult::Ok) result = TarResult::WriteError;
            if (result == TarResult::Ok) {
                NoteSdtsName(name, names);
                if (written) written->push_back(name);
            }
        }
        if (result != TarResult::Ok) return result;

        const std::size_t tail = static_cast<std::size_t>(*size % kTarBlockSize);
        if (tail > 0 && CopyData(archive, kTarBlockSize - tail, nullptr) != TarResult::Ok)
            return TarResult::Ok;  // an archive cut in its last padding keeps its members
        if (tail > 0) left -= static_cast<std::int64_t>(kTarBlockSize - tail);
    }
}

void DeleteSdtsTempFiles(std::FILE*& archive, const std::filesystem::path& folder,
                         plat::Prompter& prompter) {
    if (archive) std::fclose(archive);
    archive = nullptr;
    std::error_code ec;
    // remove_all removes a link itself, never what it points to.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec)) ||
        std::filesystem::remove_all(folder, ec) == static_cast<std::uintmax_t>(-1) || ec)
        prompter.Message("Can't find tempfiles");
}

}  // namespace ravok
