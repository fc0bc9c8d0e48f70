// Where a tile list keeps its tiles' arrays (patches, shaders, their slots and
// calculations): large blocks (platform/memory/large_blocks.h) handed out one array after
// the other. The patches are most of a loaded route's memory and are written once when
// the route loads; from the heap, page by page, touching them the first time cost a load
// more than reading the route's files. Arrays are never given back one by one: each is
// sized once when its file is read (an edit that outgrows one leaves the old array
// unused until the list goes), and the blocks go when the last tile using them does.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace tilvane {

class PatchArena {
public:
    PatchArena() = default;
    PatchArena(const PatchArena&) = delete;
    PatchArena& operator=(const PatchArena&) = delete;
    ~PatchArena();

    // `bytes` aligned to `alignment` (at most 16); throws std::bad_alloc when the system
    // has no memory left.
    void* Allocate(std::size_t bytes, std::size_t alignment);

    // Bytes handed out so far.
    std::size_t BytesInUse() const { return inUse_; }

private:
    struct Block {
        void* data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t inUse_ = 0;
};

// A vector's allocator that takes its memory from an arena, or from the heap when it
// has none (tiles made outside a tile list). Copies of a container go to the heap, so
// copying tiles around never grows an arena.
template <typename T>
class PatchAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    PatchAllocator() = default;
    explicit PatchAllocator(std::shared_ptr<PatchArena> arena) : arena_(std::move(arena)) {}
    template <typename U>
    PatchAllocator(const PatchAllocator<U>& other) : arena_(other.Arena()) {}

    T* allocate(std::size_t n) {
        if (!arena_) return std::allocator<T>().allocate(n);
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (!arena_) std::allocator<T>().deallocate(p, n);
    }
    PatchAllocator select_on_container_copy_construction() const { return PatchAllocator(); }

    const std::shared_ptr<PatchArena>& Arena() const { return arena_; }
    template <typename U>
    bool operator==(const PatchAllocator<U>& other) const {
        return arena_ == other.Arena();
    }

private:
    std::shared_ptr<PatchArena> arena_;
};

}  // namespace tilvane
