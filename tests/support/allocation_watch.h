// The program's own operator new and delete, through which every allocation of the test
// program (and of the libraries it loads) passes, so that a test can see the largest
// single request a call made or make large requests fail as a full memory would.
//
// The replacements are definitions, not declarations: include this header in exactly
// one source file of a test program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace test_support {

// The largest size asked for since a test last set it to 0.
inline std::atomic<std::size_t> largestRequest{0};
// Every size asked for, added up, and the number of requests: a reader that copies what it
// holds again and again (a buffer grown by one line at a time, a path stored once for each
// of its levels) shows here as a total far beyond its input, whatever the machine's speed.
inline std::atomic<std::size_t> requestedBytes{0};
inline std::atomic<std::size_t> requestCount{0};
// Requests of this size and more fail with std::bad_alloc; 0: none fails.
inline std::atomic<std::size_t> failFrom{0};

inline void* WatchedAllocate(std::size_t n) {
    requestedBytes.fetch_add(n, std::memory_order_relaxed);
    requestCount.fetch_add(1, std::memory_order_relaxed);
    std::size_t seen = largestRequest.load();
    while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
    }
    const std::size_t limit = failFrom.load();
    if (limit != 0 && n >= limit) throw std::bad_alloc();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

// What a piece of code asks for between its construction and a call.
struct RequestsSince {
    std::size_t bytes0 = requestedBytes.load();
    std::size_t count0 = requestCount.load();
    std::size_t Bytes() const { return requestedBytes.load() - bytes0; }
    std::size_t Count() const { return requestCount.load() - count0; }
};

// Fails every request of `from` bytes and more while it lives.
struct FailLargeAllocations {
    explicit FailLargeAllocations(std::size_t from) { failFrom = from; }
    ~FailLargeAllocations() { failFrom = 0; }
    FailLargeAllocations(const FailLargeAllocations&) = delete;
    FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
};

}  // namespace test_support

void* operator new(std::size_t n) {
    return test_support::WatchedAllocate(n);
}
void* operator new[](std::size_t n) {
    return test_support::WatchedAllocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return test_support::WatchedAllocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return test_support::WatchedAllocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
