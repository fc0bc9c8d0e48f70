#include "editor/model/terrain/patch_arena.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/memory/large_blocks.h"

namespace tilvane {
namespace {

// Blocks double from the first up to the last size, so a list of a few distant-mountain
// tiles takes little more than its patches and a route of thousands of tiles a handful
// of blocks, most of them in large pages.
constexpr std::size_t kFirstBlock = std::size_t(256) << 10;
constexpr std::size_t kMaxBlock = std::size_t(32) << 20;

}  // namespace

PatchArena::~PatchArena() {
    for (const Block& b : blocks_) plat::UnmapLargeBlock(b.data, b.size);
}

void* PatchArena::Allocate(std::size_t bytes, std::size_t alignment) {
    if (alignment == 0 || alignment > 16) throw std::bad_alloc();
    bytes = std::max<std::size_t>(bytes, 1);
    const std::size_t pad =
        left_ == 0 ? 0 : (alignment - std::uintptr_t(next_) % alignment) % alignment;
    if (left_ < pad || left_ - pad < bytes) {
        std::size_t size =
            blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kMaxBlock);
        size = std::max(size, bytes);
        void* data = plat::MapLargeBlock(size);
        if (data == nullptr) throw std::bad_alloc();
        blocks_.push_back({data, size});
        next_ = static_cast<std::byte*>(data);
        left_ = size;
        return Allocate(bytes, alignment);
    }
    next_ += pad;
    void* result = next_;
    next_ += bytes;
    left_ -= pad + bytes;
    inUse_ += bytes;
    return result;
}

}  // namespace tilvane
