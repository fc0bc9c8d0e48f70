#include "platform/memory/large_blocks.h"

#include <unistd.h>

#include <cstdint>

#include <sys/mman.h>

namespace plat {
namespace {

std::size_t Rounded(std::size_t size) {
    const std::size_t granule =
        size < kLargePageSize ? std::size_t(::sysconf(_SC_PAGESIZE)) : kLargePageSize;
    return (size + granule - 1) / granule * granule;
}

}  // namespace

void* MapLargeBlock(std::size_t size) {
    if (size == 0 || size > SIZE_MAX - 2 * kLargePageSize) return nullptr;
    const std::size_t wanted = Rounded(size);
    if (size < kLargePageSize) {
        void* block =
            ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    // Mapped one large page longer, then trimmed to an aligned run: the system backs
    // only aligned large pages with large pages.
    const std::size_t mapped = wanted + kLargePageSize;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t start = std::uintptr_t(raw);
    const std::uintptr_t aligned = (start + kLargePageSize - 1) & ~(kLargePageSize - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + wanted;
    if (start + mapped > end) ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: refused, the block still works with small pages.
    AdviseLargePages(block, wanted);
    return block;
}

void UnmapLargeBlock(void* block, std::size_t size) {
    if (block != nullptr && size != 0) ::munmap(block, Rounded(size));
}

}  // namespace plat
