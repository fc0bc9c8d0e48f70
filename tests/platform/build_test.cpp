/*
 * Checks only that the test binary builds, links and runs an assertion.
 */
#include <gtest/gtest.h>

TEST(Build, TestsRun) { EXPECT_EQ(1 + 1, 2); }
