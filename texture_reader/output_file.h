// An output file that appears complete or not at all: written to a new file beside the
// target and renamed over it, so a failed write never leaves a half file, and an existing
// target (even a read-only one) is replaced as a whole. A target that is a symbolic link
// is written through: the file it points to is replaced and the link stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace pellux {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // removes the new file unless it was put in place

    bool Open(const std::string& target);
    // Collects the bytes and writes them to the new file a large block at a time: the
    // writers hand over one row per call, and a long thin picture has thousands of rows.
    // False once any write has failed.
    bool Write(const void* data, std::size_t size);
    // Flushes, closes and renames over the target; false on any failure of the three.
    bool Commit();

    // Commits two files so that either both targets are replaced or neither: when the
    // second cannot be put in place, the first target gets its old contents back.
    static bool CommitBoth(OutputFile& first, OutputFile& second);

private:
    // Flushes and closes the new file, keeping it for Publish.
    bool Prepare();
    // Renames the prepared file over the target.
    bool Publish();
    void Discard();
    // Writes what Write has collected.
    bool Flush();

    std::optional<plat::NewFile> file_;
    std::vector<std::uint8_t> pending_;
    bool failed_ = false;
    bool prepared_ = false;
    std::string target_;  // the file to replace, after following symbolic links
    std::string temp_;
};

}  // namespace pellux
