// The announcement of each call that changes the disk.
#include "platform/files/write_steps.h"

#include <atomic>

namespace plat {
namespace {

// The only listener is a test's child process; atomic so that a helper thread writing a
// file never reads a torn pointer.
std::atomic<WriteStepObserver> observer{nullptr};

}  // namespace

WriteStepObserver SetWriteStepObserver(WriteStepObserver next) {
    return observer.exchange(next);
}

void NoteWriteStep() {
    if (const WriteStepObserver o = observer.load(std::memory_order_relaxed)) o();
}

}  // namespace plat
