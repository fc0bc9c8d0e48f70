// Helpers of the tools tests: a temporary folder and running a built program with a
// fixed argument vector (no shell), its error output caught in a file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace tools_test {

namespace fs = std::filesystem;

using TempDir = test_support::TempFolder;

struct RunResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit
    std::string errors;
};

// Starts the program directly (no PATH search, so `program` must be a path), waits for it, and
// returns its exit status and everything it wrote to standard error; standard output goes to
// /dev/null. `scratch` must exist and be writable, and a program ended by a signal leaves exitCode
// at -1.
inline RunResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                            const fs::path& scratch) {
    const fs::path errFile = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The truncating open gives each run an empty error file.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn takes non-const char*; these pointers stay valid because `all` is not changed
    // after this.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read even when spawning failed: a missing file gives empty errors.
    std::ifstream in(errFile);
    result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ec;
    // The error_code overload keeps a missing file from throwing.
    fs::remove(errFile, ec);
    return result;
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Little-endian read, e.g. bytes 01 02 03 04 at `at` give 0x04030201; `at + 3` must be inside `b`.
inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The inverse of Le32: the lowest byte goes to `at`.
inline void SetLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

}  // namespace tools_test
