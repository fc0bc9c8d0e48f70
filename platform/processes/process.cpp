// posix_spawn + waitpid: an argument vector and a plain blocking wait.
#include "platform/processes/process.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>

extern char** environ;

namespace plat {

ProcessResult PosixProcessRunner::RunAndWait(const std::vector<std::string>& argv,
                                             const std::filesystem::path& workingDir) {
    if (argv.empty() || argv[0].empty()) return ProcessResult::CannotStart("no program given");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (int err = ::posix_spawn_file_actions_init(&actions))
        return ProcessResult::CannotStart(std::strerror(err));
    if (!workingDir.empty()) {
        if (int err = ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str())) {
            ::posix_spawn_file_actions_destroy(&actions);
            return ProcessResult::CannotStart(std::strerror(err));
        }
    }
    // The child starts with no blocked signals and default handlers, whatever the GUI
    // toolkit has set up in this process.
    posix_spawnattr_t attr;
    if (int err = ::posix_spawnattr_init(&attr)) {
        ::posix_spawn_file_actions_destroy(&actions);
        return ProcessResult::CannotStart(std::strerror(err));
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // glibc's posix_spawn reports a failed exec (missing program, no permission, bad
    // folder) as its own result, so such a program is "cannot start", never a child
    // that exits with 127.
    pid_t pid = 0;
    int err = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return ProcessResult::CannotStart(std::strerror(err));

    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) break;
        if (r < 0 && errno == EINTR) continue;
        ProcessResult lost;
        lost.started = true;
        lost.error = std::string("waiting for the program failed: ") + std::strerror(errno);
        return lost;
    }
    ProcessResult result;
    result.started = true;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

void FakeProcessRunner::Script(ProcessResult result, Action action) {
    script_.push_back(Step{std::move(result), std::move(action)});
}

ProcessResult FakeProcessRunner::RunAndWait(const std::vector<std::string>& argv,
                                            const std::filesystem::path& workingDir) {
    calls_.push_back(Call{argv, workingDir});
    if (script_.empty()) return default_;
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.action) step.action(calls_.back());
    return step.result;
}

}  // namespace plat
