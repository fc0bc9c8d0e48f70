// Expansion of gzip-compressed elevation files (".gz") before they are read: every
// member of the file in turn, as gzip itself writes concatenated members.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace ravok {

enum class GunzipResult {
    Ok,
    NotGzip,     // missing, unreadable, or not gzip at all (a plain file named .gz)
    Damaged,     // corrupt data, a bad check value, or a member cut short
    WriteError,  // the expanded file could not be written whole, or would fill the disk
    TooLarge,    // it expands (or says in its trailer it expands) past the limit given
};

// No limit on the expanded size beyond the disk's own.
inline constexpr std::uintmax_t kGunzipNoLimit = ~std::uintmax_t{0};

// The free space for files in a folder; nullopt when it cannot be told.
using FreeSpaceProbe = std::function<std::optional<std::uintmax_t>(const std::filesystem::path&)>;

// What an expansion leaves free on the disk it writes to: a small member can expand to
// gigabytes, and a disk filled to the last byte takes the rest of the system with it.
inline constexpr std::uintmax_t kGunzipDiskReserve = std::uintmax_t{64} << 20;

// Expands `from` into `to`, replacing any file there. Only a whole, intact input gives
// Ok; on every other result a file at `to` is removed, so a partial expansion (or an
// older file of that name) is never read as if it were the input.
// Before each piece is written the free space of `to`'s folder is asked again, and the
// expansion stops with WriteError when the piece would leave less than the reserve; a
// disk whose free space cannot be told is written as long as writes succeed.
GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same with the free space told by `probe`.
GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          const FreeSpaceProbe& probe);
// The same, stopping with TooLarge as soon as more than `maxBytes` have come out. A
// file whose trailer gives its last member a size above the limit (a member holds at
// least the size its trailer states, counted modulo 4 GiB) is refused with TooLarge
// before anything is expanded, unless no DEFLATE data of the file's size could expand
// that far: such a trailer is no trailer, and the expansion goes on under the limit.
GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::uintmax_t maxBytes, const FreeSpaceProbe& probe);
GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::uintmax_t maxBytes);

}  // namespace ravok
