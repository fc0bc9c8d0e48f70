// The calls through which the platform's file code changes the disk, each announced as a
// write step first (and made to fail when a failure test asks), shared by the files that
// replace files whole. Each leaves errno saying why when it answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/types.h>

namespace plat::files_detail {

bool WriteAll(int fd, const std::uint8_t* p, std::size_t size);
int CreateLocked(const std::filesystem::path& file, mode_t mode);
void RemoveIfAbandoned(const std::filesystem::path& file);
int CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& tempPath,
                     mode_t mode);
bool SyncNoted(int fd);
// Closes `fd` whatever happens; false when the close reported a failure.
bool CloseNoted(int fd);
bool SyncAndClose(int fd);
bool RenameNoted(const std::filesystem::path& from, const std::filesystem::path& to);
bool LinkNoted(const std::filesystem::path& from, const std::filesystem::path& to);
// A file that is already gone counts as removed.
bool UnlinkNoted(const std::filesystem::path& file);
// Flushes a folder so that the renames and removals inside it survive a crash.
bool SyncFolder(const std::filesystem::path& folder);

// A temporary file beside `file` (beside the file a symbolic link names, so the link is
// written through rather than replaced by a plain file), holding what `fill` produced
// and the old file's permissions. Open (and locked), not yet flushed.
struct TempFile {
    int fd = -1;
    std::filesystem::path temp, target;
};
std::optional<TempFile> WriteTempBeside(const std::filesystem::path& file,
                                        const std::function<bool(int fd)>& fill,
                                        mode_t newFileMode);

}  // namespace plat::files_detail
