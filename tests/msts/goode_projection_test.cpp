#include "msts/goode_projection.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace msts {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

TEST(GoodeProjection, RoundTripOnEveryLobe) {
    const struct {
        double lon, lat;
    } points[] = {
        // northern lobes, sinusoidal band and homolosine caps
        {-100, 20},
        {-100, 60},
        {30, 20},
        {30, 60},
        {-122.4, 37.8},
        {-41, 70},
        {179, 45},
        // southern lobes
        {-140, -20},
        {-140, -60},
        {-60, -20},
        {-60, -60},
        {30, -20},
        {30, -60},
        {130, -20},
        {130, -60},
        {-21, -50},
        {-19, -50},
        // the equator and the lobe seams at the equator
        {0, 0},
        {-40, 0.5},
        {-20, -0.5},
        {80, -0.5},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << p.lon << ", " << p.lat);
        double x = 0, y = 0;
        ASSERT_TRUE(GoodeForward(p.lon * kDeg, p.lat * kDeg, x, y));
        EXPECT_LE(std::fabs(y), kGoodeSphereRadius * std::numbers::pi / 2);
        EXPECT_EQ(y > 0, p.lat > 0);
        double lon = 0, lat = 0;
        ASSERT_EQ(GoodeInverse(x, y, lon, lat), GoodeStatus::Ok);
        EXPECT_NEAR(lon / kDeg, p.lon, 1e-7);
        EXPECT_NEAR(lat / kDeg, p.lat, 1e-7);
    }
}

TEST(GoodeProjection, InterruptionsAndTheMapEdgeAreRefused) {
    // On the southern seam at -20 degrees the two lobes pull apart away from the
    // equator; at 50 degrees south, just west of where -20 degrees lies on the equator,
    // is the gap between them.
    double x = 0, y = 0;
    ASSERT_TRUE(GoodeForward(-20 * kDeg, -50 * kDeg, x, y));
    const double gapX = kGoodeSphereRadius * -20.04 * kDeg;
    double lon = 123, lat = 456;
    EXPECT_EQ(GoodeInverse(gapX, y, lon, lat), GoodeStatus::InInterruption);
    // The northern seam at -40 degrees, at 60 degrees north.
    ASSERT_TRUE(GoodeForward(-40 * kDeg, 60 * kDeg, x, y));
    EXPECT_EQ(GoodeInverse(kGoodeSphereRadius * -40.04 * kDeg, y, lon, lat),
              GoodeStatus::InInterruption);
    EXPECT_EQ(lon, 123);
    EXPECT_EQ(lat, 456);

    const double edge = kGoodeSphereRadius * std::numbers::pi / 2;
    EXPECT_EQ(GoodeInverse(0, edge * 1.0001, lon, lat), GoodeStatus::OutsideMap);
    EXPECT_EQ(GoodeInverse(0, -edge * 1.0001, lon, lat), GoodeStatus::OutsideMap);
    EXPECT_EQ(GoodeInverse(NAN, 0, lon, lat), GoodeStatus::OutsideMap);
    EXPECT_EQ(lon, 123);
}

}  // namespace
}  // namespace msts
