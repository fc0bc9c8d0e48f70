// The announcement of each call that changes the disk, and the failures a test asks for.
#include "platform/files/write_steps.h"

#include <atomic>
#include <cerrno>

namespace plat {
namespace {

// The only listeners are tests; atomic so that a helper thread writing a file never
// reads a torn pointer.
std::atomic<WriteStepObserver> observer{nullptr};
std::atomic<WriteStepFault> fault{nullptr};

}  // namespace

WriteStepObserver SetWriteStepObserver(WriteStepObserver next) {
    return observer.exchange(next);
}

WriteStepFault SetWriteStepFault(WriteStepFault next) {
    return fault.exchange(next);
}

void NoteWriteStep() {
    if (const WriteStepObserver o = observer.load(std::memory_order_relaxed)) o();
}

int NoteWriteStep(WriteStepKind kind) {
    NoteWriteStep();
    const WriteStepFault f = fault.load(std::memory_order_relaxed);
    const int error = f ? f(kind) : 0;
    if (error != 0) errno = error;
    return error;
}

}  // namespace plat
