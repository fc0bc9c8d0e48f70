// Running an external program (the texture converter) and waiting for it.
//
// The caller blocks until the program ends and no events are handled meanwhile, so a
// save that runs the converter cannot be re-entered by a second command.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct ProcessResult {
    bool started = false;  // false: the program could not be started at all
    int exitCode = -1;     // the program's exit code; -1 when it was ended by a signal
    int signal = 0;        // the signal that ended it, else 0
    std::string error;     // why it could not be started or waited for

    static ProcessResult Exited(int code) {
        ProcessResult r;
        r.started = true;
        r.exitCode = code;
        return r;
    }
    static ProcessResult CannotStart(std::string why) {
        ProcessResult r;
        r.error = std::move(why);
        return r;
    }
    bool Succeeded() const { return started && exitCode == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // argv[0] is the program: a path (a relative one starts from `workingDir`), or a
    // bare name looked up in PATH. The arguments go to the program as they are, never
    // through a shell. An empty `workingDir` keeps the current folder.
    virtual ProcessResult RunAndWait(const std::vector<std::string>& argv,
                                     const std::filesystem::path& workingDir = {}) = 0;
};

class PosixProcessRunner : public ProcessRunner {
public:
    ProcessResult RunAndWait(const std::vector<std::string>& argv,
                             const std::filesystem::path& workingDir = {}) override;
};

// Records every call and answers from a script, for tests.
class FakeProcessRunner : public ProcessRunner {
public:
    struct Call {
        std::vector<std::string> argv;
        std::filesystem::path workingDir;
    };
    // Runs when its call comes, before the result is answered: lets a test write the
    // output file that the real program would have written.
    using Action = std::function<void(const Call&)>;

    // Queues the answer to the next unanswered call.
    void Script(ProcessResult result, Action action = {});
    // The answer once the script has run out (at first: started, exit code 0).
    void SetDefault(ProcessResult result) { default_ = std::move(result); }

    ProcessResult RunAndWait(const std::vector<std::string>& argv,
                             const std::filesystem::path& workingDir = {}) override;

    const std::vector<Call>& Calls() const { return calls_; }

private:
    struct Step {
        ProcessResult result;
        Action action;
    };
    std::deque<Step> script_;
    ProcessResult default_ = ProcessResult::Exited(0);
    std::vector<Call> calls_;
};

}  // namespace plat
