#pragma once

// A named pipe put where a reader expects an input file, and a check that the reader
// refuses it at once instead of waiting for a writer that never comes.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace test_support {

// Replaces `file` (if any) with a FIFO.
inline bool MakePipeAt(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return ::mkfifo(file.c_str(), 0600) == 0;
}

// Runs `call` on a thread of its own and answers whether it came back without waiting on
// the pipe. A call that is still blocked after a few seconds (far longer than a refusal
// takes) counts as waiting; it is then let go by opening and closing the pipe's writing
// end, which ends its open or its read, so a failing test still ends.
template <class Call>
bool ReturnsWithoutWaitingOn(const std::filesystem::path& pipe, Call call) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }
    done.get();
    return false;
}

}  // namespace test_support
