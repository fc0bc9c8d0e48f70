// Times a reference tool (GDAL's command-line programs) beside our own code in a
// benchmark: the tool is spawned once per iteration. The iteration counts either the CPU
// time the tool used (user + system), so the figures compare on a loaded machine as our
// own CPU times do, or the wall time from its start to its end, which is what a user
// waits for. Where the tool is not installed the reference is not registered.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace bench_reference {

inline bool HaveTool(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        std::error_code ec;
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

struct ToolTimes {
    double cpu = 0;   // seconds, user + system
    double wall = 0;  // seconds from the start to the end of the process
};

// The times the tool took, or nothing when it could not be started or failed. Its
// output goes to /dev/null.
inline std::optional<ToolTimes> RunToolTimes(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return ToolTimes{seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

// CPU seconds the tool used, or nothing when it could not be started or failed.
inline std::optional<double> RunTool(const std::vector<std::string>& args) {
    const std::optional<ToolTimes> times = RunToolTimes(args);
    if (!times) return std::nullopt;
    return times->cpu;
}

// Runs `args` once per iteration with the tool's wall time as the iteration's time
// (register with UseManualTime); `perItem` divides it into the counter "wall_ms_each",
// and the CPU time into "cpu_ms_each". The mean wall milliseconds per item go to
// `wallMsEach` when it is given.
inline void TimeToolWall(benchmark::State& state, const std::vector<std::string>& args,
                         double perItem = 1.0, double* wallMsEach = nullptr) {
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const std::optional<ToolTimes> t = RunToolTimes(args);
        if (!t) {
            state.SkipWithError(("reference failed: " + args.front()).c_str());
            return;
        }
        cpu += t->cpu;
        wall += t->wall;
        state.SetIterationTime(t->wall);
    }
    const double n = double(state.iterations()) * perItem;
    state.counters["wall_ms_each"] = wall * 1000.0 / n;
    state.counters["cpu_ms_each"] = cpu * 1000.0 / n;
    if (wallMsEach) *wallMsEach = wall * 1000.0 / n;
}

// Runs `args` once per iteration with the tool's CPU time as the iteration's time
// (register with UseManualTime); `perItem` divides it, e.g. by the tiles' worth of
// samples the tool produced, into the counter "cpu_ms_each".
inline void TimeTool(benchmark::State& state, const std::vector<std::string>& args,
                     double perItem = 1.0) {
    double total = 0;
    for (auto _ : state) {
        const std::optional<double> cpu = RunTool(args);
        if (!cpu) {
            state.SkipWithError(("reference failed: " + args.front()).c_str());
            return;
        }
        total += *cpu;
        state.SetIterationTime(*cpu);
    }
    state.counters["cpu_ms_each"] = total * 1000.0 / double(state.iterations()) / perItem;
}

}  // namespace bench_reference
