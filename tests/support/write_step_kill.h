#pragma once

// Crash safety of a save: the save runs in a child process that is killed (SIGKILL, so
// nothing of it runs on: no destructor, no buffer flush) just before its k-th write step,
// the platform's announcement of each call that changes the disk. The test runs it for
// k = 1, 2, ... until a run gets through without reaching step k, and after each run looks
// at what the files hold, as a crash at that moment would have left them.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/files/write_steps.h"
#include "tests/support/temp_folder.h"

namespace test_support {

enum class ChildEnd {
    Killed,    // stopped just before the step
    Finished,  // the save came back (true) before reaching the step
    Failed,    // the save came back false, or the child ended some other way
};

namespace write_step_kill_detail {
inline int stepsLeft = 0;
inline void CountDown() {
    if (--stepsLeft == 0) ::kill(::getpid(), SIGKILL);
}
}  // namespace write_step_kill_detail

// Runs `save` in a child process that is killed just before its write step `k` (from 1).
inline ChildEnd RunKilledAtStep(int k, const std::function<bool()>& save) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        write_step_kill_detail::stepsLeft = k;
        plat::SetWriteStepObserver(&write_step_kill_detail::CountDown);
        const bool ok = save();
        ::_exit(ok ? 0 : 1);
    }
    if (child < 0) return ChildEnd::Failed;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ChildEnd::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

// Runs RunKilledAtStep for k = 1, 2, ... (each time after `prepare`, which puts the old
// files back) and calls `check` after every killed run; answers the number of write steps
// of the whole save. Fails the test when a run fails or the save never ends.
inline int KillAtEveryStep(const std::function<void()>& prepare, const std::function<bool()>& save,
                           const std::function<void(int k)>& check) {
    constexpr int kMostSteps = 400;
    for (int k = 1; k <= kMostSteps; ++k) {
        prepare();
        const ChildEnd end = RunKilledAtStep(k, save);
        if (end == ChildEnd::Failed) {
            ADD_FAILURE() << "the save failed when it was to be killed at step " << k;
            return k;
        }
        if (end == ChildEnd::Finished) return k - 1;
        SCOPED_TRACE("killed before write step " + std::to_string(k));
        check(k);
    }
    ADD_FAILURE() << "the save did not end within " << kMostSteps << " write steps";
    return kMostSteps;
}

inline std::vector<unsigned char> FileBytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void PutFileBytes(const std::filesystem::path& file, const std::vector<unsigned char>& b) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A fresh folder for one crash test, removed with everything in it: in memory
// (/dev/shm) where the system has it, since the test flushes files to disk hundreds of
// times and a flush to memory costs nothing, while the renames keep their order.
class CrashFolder : public TempFolder {
public:
    explicit CrashFolder(const std::string& tag) : TempFolder(tag, Parent()) {}

private:
    static std::filesystem::path Parent() {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        return std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                   ? shm
                   : std::filesystem::temp_directory_path();
    }
};

// The names in `folder`, hidden ones included.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Empties `folder` and puts `files` (name, bytes) in it.
inline void ResetFolder(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files) PutFileBytes(folder / name, bytes);
}

}  // namespace test_support
