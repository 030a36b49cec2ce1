#include "plot/rf_math.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RfMath, MagnitudeOfZeroIsMinusInfinity)
{
    EXPECT_EQ(MagnitudeDb({0.0, 0.0}), -INFINITY);
}
