#pragma once

// The largest single allocation a piece of code makes, through malloc or new and in any
// library it calls (libtiff, wx, zlib), as the address sanitizer sees them: a reader
// refusing a hostile file is shown to ask for little memory, not timed. In a build
// without the sanitizer nothing is measured (Measured() is false).

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace test_support {

namespace allocation_probe_detail {
inline std::atomic<std::size_t> largest{0};
inline std::atomic<bool> watching{false};
inline void OnMalloc(const volatile void*, std::size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
}
inline void OnFree(const volatile void*) {}
inline bool Installed() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks != nullptr &&
        __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return installed;
}
}  // namespace allocation_probe_detail

// Watches from its construction to its destruction (one at a time).
class LargestAllocation {
public:
    LargestAllocation() : measured_(allocation_probe_detail::Installed()) {
        allocation_probe_detail::largest = 0;
        allocation_probe_detail::watching = true;
    }
    ~LargestAllocation() { allocation_probe_detail::watching = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    bool Measured() const { return measured_; }
    std::size_t Bytes() const { return allocation_probe_detail::largest.load(); }

private:
    bool measured_;
};

}  // namespace test_support
