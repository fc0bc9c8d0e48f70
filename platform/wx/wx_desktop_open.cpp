#include "platform/wx/wx_desktop_open.h"

#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#include "platform/desktop/desktop_open.h"

namespace plat {
namespace {

using Command = std::vector<std::string>;

void Fail(std::function<void()> failed) {
    // Never from inside the process handling that found the failure: the message the
    // caller shows runs a loop of its own.
    if (!failed || !wxTheApp) return;
    wxTheApp->CallAfter(std::move(failed));
    // A command's end is noticed outside the loop's usual turn: without a wake-up the
    // message would wait for the next mouse move or key.
    wxWakeUpIdle();
}

void StartNext(std::deque<Command> commands, std::function<void()> failed);

// One command running; when it ends with a failure the next is tried. The process
// object goes with the command's end.
class PageOpenProcess : public wxProcess {
public:
    PageOpenProcess(std::deque<Command> rest, std::function<void()> failed)
        : rest_(std::move(rest)), failed_(std::move(failed)) {}
    void OnTerminate(int, int status) override {
        if (status != 0) StartNext(std::move(rest_), std::move(failed_));
        delete this;
    }

private:
    std::deque<Command> rest_;
    std::function<void()> failed_;
};

void StartNext(std::deque<Command> commands, std::function<void()> failed) {
    while (!commands.empty()) {
        const Command command = std::move(commands.front());
        commands.pop_front();
        std::vector<const char*> argv;
        for (const std::string& a : command) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        auto* process = new PageOpenProcess(commands, failed);
        // wx reports a command that cannot start as a logged error of its own, which
        // would come before the caller's message.
        wxLogNull quiet;
        if (wxExecute(argv.data(), wxEXEC_ASYNC, process) > 0) return;
        delete process;
    }
    Fail(std::move(failed));
}

}  // namespace

void OpenPageOnDesktop(const std::string& page, std::function<void()> failed) {
    const char* path = std::getenv("PATH");
    const std::vector<Command> commands =
        PageOpenCommands(page, DesktopDirs::FromEnvironment(), path ? path : "");
    StartNext(std::deque<Command>(commands.begin(), commands.end()), std::move(failed));
}

}  // namespace plat
