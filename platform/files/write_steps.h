// Every call through which the platform changes what is on disk (creating a file, writing
// it, flushing or closing what was written, renaming, linking, removing) is announced here
// first. Nothing listens in the programs; a crash-safety test listens in a child process
// and ends it just before the k-th such call, then looks at what a crash there would have
// left. A failure test makes the k-th call fail instead, with the error a full or broken
// disk gives, and looks at what the program said and left.
#pragma once

namespace plat {

using WriteStepObserver = void (*)();

// Installs `observer` (nullptr: none) and answers the one it replaces.
WriteStepObserver SetWriteStepObserver(WriteStepObserver observer);

// Called by the platform's file code just before each call that changes the disk.
void NoteWriteStep();

// The kinds of call a failure test can make fail.
enum class WriteStepKind { Create, Write, Sync, Close, Rename, Link, Remove };

// Answers 0 to let the call go on, or the errno it is to fail with.
using WriteStepFault = int (*)(WriteStepKind kind);

// Installs `fault` (nullptr: none) and answers the one it replaces.
WriteStepFault SetWriteStepFault(WriteStepFault fault);

// Announces the call (NoteWriteStep) and answers the errno it is to fail with (0: go on).
// A call told to fail is not made (a close is: the descriptor goes either way), and errno
// holds the error, as after a real failure.
int NoteWriteStep(WriteStepKind kind);

}  // namespace plat
