// Large blocks: zero-filled, writable over their whole size, aligned to large pages
// from that size on, and given back without leaving their pages mapped.
#include "platform/memory/large_blocks.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(LargeBlocks, AreZeroedWritableAndAlignedFromTheLargePageSizeOn) {
    const struct {
        std::size_t size;
        bool aligned;
    } cases[] = {{1, false},
                 {100 * 1024, false},
                 {plat::kLargePageSize, true},
                 {plat::kLargePageSize * 3 / 2 + 7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto* block = static_cast<unsigned char*>(plat::MapLargeBlock(c.size));
        ASSERT_NE(block, nullptr);
        if (c.aligned) {
            EXPECT_EQ(std::uintptr_t(block) % plat::kLargePageSize, 0u);
        }
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[c.size - 1], 0);
        std::memset(block, 0xA5, c.size);
        EXPECT_EQ(block[c.size / 2], 0xA5);
        plat::UnmapLargeBlock(block, c.size);
    }
    EXPECT_EQ(plat::MapLargeBlock(0), nullptr);
    EXPECT_EQ(plat::MapLargeBlock(std::size_t(-1)), nullptr);
}

}  // namespace
