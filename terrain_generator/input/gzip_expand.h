// Expansion of gzip-compressed elevation files (".gz") before they are read: every
// member of the file in turn, as gzip itself writes concatenated members.
#pragma once

#include <filesystem>

namespace ravok {

enum class GunzipResult {
    Ok,
    NotGzip,     // missing, unreadable, or not gzip at all (a plain file named .gz)
    Damaged,     // corrupt data, a bad check value, or a member cut short
    WriteError,  // the expanded file could not be written whole
};

// Expands `from` into `to`, replacing any file there. Only a whole, intact input gives
// Ok; on every other result a file at `to` is removed, so a partial expansion (or an
// older file of that name) is never read as if it were the input.
GunzipResult GunzipToFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ravok
