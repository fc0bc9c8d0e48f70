// The one open of an existing file that every reader in the platform layer goes through.
#pragma once

#include <filesystem>

namespace plat {

enum class RegularOpenFailure { None, Missing, Unreadable, NotRegular };

// A descriptor of `file` opened for reading (or reading and writing), blocking again once
// it is known to be a regular file; -1 when it is missing, cannot be opened or is not a
// regular file (a pipe, a device, a folder), `failure` saying which. A pipe named like an
// input file is refused at once: opening it would wait for a writer, and reading it would
// wait for an end that may never come.
int OpenRegularDescriptor(const std::filesystem::path& file, bool readWrite,
                          RegularOpenFailure* failure = nullptr);

}  // namespace plat
