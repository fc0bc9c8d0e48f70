// Memory blocks for large arrays that live as long as a loaded route: mapped on their
// own and aligned to the system's large pages, with the system asked to back them with
// large pages where it offers them. A route's first load writes tens of megabytes of
// fresh memory; page by page, the faults that bring it in cost far more than the reads
// of the route's files, while one fault per large page costs next to nothing. Where
// large pages are not offered the block behaves as ordinary memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace plat {

// The large page the blocks are aligned to.
inline constexpr std::size_t kLargePageSize = std::size_t(2) << 20;

// A zero-filled block of at least `size` bytes; null when the system has no memory for
// it. From kLargePageSize on, the size is rounded up to whole large pages and the block
// aligned to them; a smaller block is ordinary memory (a large page would be mostly
// unused and still resident).
void* MapLargeBlock(std::size_t size);

// Returns a block of MapLargeBlock with the size it was asked for.
void UnmapLargeBlock(void* block, std::size_t size);

// Asks the system to back the whole large pages inside [start, start + size) of memory
// allocated elsewhere (a std::vector's storage, reserved and not yet written) with large
// pages. Only advice: memory not touched yet gets it, and where it is refused or the
// range holds no whole large page nothing changes. Inline, so that code built from a few
// sources (the fuzz targets) needs no further platform file for it.
inline void AdviseLargePages(void* start, std::size_t size) {
    const std::uintptr_t from = std::uintptr_t(start);
    if (size < kLargePageSize || from > UINTPTR_MAX - size) return;
    const std::uintptr_t first = (from + kLargePageSize - 1) & ~(kLargePageSize - 1);
    const std::uintptr_t last = (from + size) & ~(kLargePageSize - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace plat
