#include "terrain_generator/app/tile_writing/tile_work_buffer.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace ravok;

TEST(HeightQuantisation, StoredValuesTruncateAndStayWithinTheirSixteenBits) {
    // Floor 80, top 220: a step of 140 / 65536 m, a power of two apart, so every height
    // below is exact.
    const HeightQuantisation q = QuantisationForRange(100.7, 200);
    ASSERT_EQ(q.floor, 80);
    ASSERT_EQ(q.top, 220);
    const double step = 140.0 / 65536;
    ASSERT_EQ(double(q.scale), step);
    struct Case {
        double height;
        std::uint16_t stored;
    };
    const Case cases[] = {
        {80, 0},                     // the floor itself
        {80 + step * 0.75, 0},       // less than one step up
        {80 + step, 1},              // exactly one step
        {80 + step * 1.5, 1},        // truncated, not rounded
        {80 + step * 65535, 65535},  // the last step
        {80 + step * 65535.75, 65535},
        {220, 65535},   // the top is one step too far: kept
        {5000, 65535},  // far above
        {79.999, 0},    // below the floor: no wrap-around
        {-20000, 0},    // a height, far below the floor
        {-20000.5, 0},  // no height
        {std::numeric_limits<double>::infinity(), 65535},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(QuantiseHeight(c.height, q), c.stored) << c.height;

    // A tile whose range is empty has a scale of 0: nothing above the floor wraps.
    const HeightQuantisation flat{100, 100, 0.0f};
    EXPECT_EQ(QuantiseHeight(100, flat), 0);
    EXPECT_EQ(QuantiseHeight(100.5, flat), 65535);
    EXPECT_EQ(QuantiseHeight(99.5, flat), 0);
}

}  // namespace
