// What the benchmark programs share: a temporary folder of the run's own, checked to be
// empty when the benchmarks are done, and the quick mode in which the test run starts
// them.
//
// While a program runs, TMPDIR names its own folder under the system's temporary
// folder, so every file a fixture makes lands there. Fixtures made once for several
// benchmarks register their clean-up with AtEnd; it runs when the benchmarks are done.
// Anything still in the folder then was left by a fixture that does not clean up after
// itself: the program names it and fails. The folder itself is removed either way, so
// the system's temporary folder is left as the program found it.
//
// With --quick each benchmark runs a single iteration after its fixture is made: the
// test run does that to see that every figure can still be had, and that nothing is
// left behind. The figures themselves come from a full run.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace bench_support {

namespace fs = std::filesystem;

inline bool& QuickFlag() {
    static bool quick = false;
    return quick;
}
// True when the program was started with --quick.
inline bool Quick() {
    return QuickFlag();
}
// The iterations of a benchmark that fixes its count: one in the quick mode.
inline int Iterations(int full) {
    return Quick() ? 1 : full;
}

inline std::vector<std::function<void()>>& EndActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}
// Runs `action` when the benchmarks are done, before the temporary folder is checked;
// the last registered runs first.
inline void AtEnd(std::function<void()> action) {
    EndActions().push_back(std::move(action));
}
inline void RunEndActions() {
    std::vector<std::function<void()>>& actions = EndActions();
    while (!actions.empty()) {
        std::function<void()> action = std::move(actions.back());
        actions.pop_back();
        action();
    }
}

// The one T of the run, for a fixture made once for several benchmarks: made on first
// use, deleted when the benchmarks are done.
template <class T>
T& RunFixture() {
    static T* const made = [] {
        T* fixture = new T;
        AtEnd([fixture] { delete fixture; });
        return fixture;
    }();
    return *made;
}

// A fresh folder in the run's temporary folder for a fixture made once for several
// benchmarks, removed with its files when the benchmarks are done.
inline fs::path FixtureFolder(const std::string& tag) {
    auto folder = std::make_shared<test_support::TempFolder>(tag);
    AtEnd([folder]() mutable { folder.reset(); });
    return folder->path();
}

// The process's peak resident memory since the last ResetPeakMemory (since its start
// before the first), in MiB: a benchmark of a hostile file resets it once its fixture is
// made and freed, so the figure is what reading the file took beside what the program
// already held. 0 where the system does not say.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
inline double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Heap in use, large blocks (which glibc maps on their own) included.
inline std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Runs `args` (the program found through PATH) and answers what it printed, or nothing
// when it could not be started or failed; what it says on its error output is dropped.
// A benchmark times a load in a fresh process this way, the child printing its figures.
inline std::optional<std::string> RunAndCapture(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, buffer + std::size_t(n));
    ::close(out[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// This program's own path, for running it again as such a child.
inline std::string ThisProgram() {
    return fs::read_symlink("/proc/self/exe").string();
}

// Takes --quick out of the arguments (the benchmark library refuses arguments it does
// not know) and, when it was there, asks the library for one iteration of each
// benchmark that does not fix its own count.
inline void TakeQuickFlag(int& argc, char**& argv) {
    static std::vector<char*> args;
    static char minTime[] = "--benchmark_min_time=0.000001";
    args.clear();
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            QuickFlag() = true;
        else
            args.push_back(argv[i]);
    }
    if (Quick()) args.insert(args.begin() + (args.empty() ? 0 : 1), minTime);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
}

// Runs the end actions and reports what they left in the folder; false when something
// is left.
inline bool FinishRun(const test_support::TmpdirFolder& folder) {
    RunEndActions();
    const std::vector<std::string> left = folder.Names();
    for (const std::string& name : left)
        std::fprintf(stderr, "left in the temporary folder: %s\n", name.c_str());
    return left.empty();
}

// main() of a benchmark program: `registerMore` may register benchmarks that depend on
// the quick mode or on what is installed.
inline int Main(int argc, char** argv, const std::string& name,
                const std::function<void()>& registerMore = {}) {
    TakeQuickFlag(argc, argv);
    bool clean = false;
    {
        test_support::TmpdirFolder folder(name);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        if (registerMore) registerMore();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        clean = FinishRun(folder);
    }
    return clean ? 0 : 1;
}

}  // namespace bench_support

// In place of BENCHMARK_MAIN().
#define BENCH_SUPPORT_MAIN(name)                      \
    int main(int argc, char** argv) {                 \
        return bench_support::Main(argc, argv, name); \
    }
