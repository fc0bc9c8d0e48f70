// Every call through which the platform changes what is on disk (creating a file, writing
// it, flushing or closing what was written, renaming, removing) is announced here first.
// Nothing listens in the programs; a crash-safety test listens in a child process and ends
// it just before the k-th such call, then looks at what a crash there would have left.
#pragma once

namespace plat {

using WriteStepObserver = void (*)();

// Installs `observer` (nullptr: none) and answers the one it replaces.
WriteStepObserver SetWriteStepObserver(WriteStepObserver observer);

// Called by the platform's file code just before each call that changes the disk.
void NoteWriteStep();

}  // namespace plat
