#pragma once

// Failing calls of a save: the n-th call of one kind (a write, a flush, a close, a
// rename, ...) that the platform's file code makes fails with the error a full or broken
// disk gives, through the write-step hook, and the test looks at what the save said and
// left. FailAtEveryCall runs the save for n = 1, 2, ... until a run gets through without
// making an n-th call of that kind.

#include <cerrno>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/write_steps.h"

namespace test_support {

namespace write_step_fault_detail {
inline plat::WriteStepKind kind = plat::WriteStepKind::Write;
inline int error = EIO;
inline int callsLeft = 0;
inline bool hit = false;
inline int Fault(plat::WriteStepKind k) {
    if (k != kind || hit || --callsLeft > 0) return 0;
    hit = true;
    return error;
}
}  // namespace write_step_fault_detail

// While it lives, the `n`-th call of `kind` fails with `error`.
class ScopedWriteFault {
public:
    ScopedWriteFault(plat::WriteStepKind kind, int error, int n) {
        namespace d = write_step_fault_detail;
        d::kind = kind;
        d::error = error;
        d::callsLeft = n;
        d::hit = false;
        before_ = plat::SetWriteStepFault(&d::Fault);
    }
    ~ScopedWriteFault() { plat::SetWriteStepFault(before_); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
    // True once the failure was handed out.
    bool Hit() const { return write_step_fault_detail::hit; }

private:
    plat::WriteStepFault before_ = nullptr;
};

inline const char* KindName(plat::WriteStepKind kind) {
    switch (kind) {
    case plat::WriteStepKind::Create:
        return "create";
    case plat::WriteStepKind::Write:
        return "write";
    case plat::WriteStepKind::Sync:
        return "fsync";
    case plat::WriteStepKind::Close:
        return "close";
    case plat::WriteStepKind::Rename:
        return "rename";
    case plat::WriteStepKind::Link:
        return "link";
    case plat::WriteStepKind::Remove:
        return "remove";
    }
    return "?";
}

// Runs `prepare` then `save` with the n-th call of `kind` failing, for n = 1, 2, ..., and
// `check(n)` after each run that reached that call; answers how many such calls the whole
// save makes.
inline int FailAtEveryCall(plat::WriteStepKind kind, int error,
                           const std::function<void()>& prepare, const std::function<void()>& save,
                           const std::function<void(int n)>& check) {
    constexpr int kMostCalls = 400;
    for (int n = 1; n <= kMostCalls; ++n) {
        prepare();
        bool hit = false;
        {
            ScopedWriteFault fault(kind, error, n);
            save();
            hit = fault.Hit();
        }
        if (!hit) return n - 1;
        SCOPED_TRACE(std::string("the ") + std::to_string(n) + ". " + KindName(kind) +
                     " failed with " + std::to_string(error));
        check(n);
    }
    ADD_FAILURE() << "the save made more than " << kMostCalls << " calls of that kind";
    return kMostCalls;
}

}  // namespace test_support
