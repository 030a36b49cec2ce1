/*
 * Checks the conversions of a reflection coefficient to decibels, phase, VSWR, return loss and
 * impedance against known values, then the unwrapping of phases, which works in place. The cases
 * include the limits where a result is infinite or a sign decides the answer.
 */
#include "plot/rf_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;

struct ReflectionCase {
    const char* name;
    Complex gamma;
    double db;        // MagnitudeDb
    double degrees;   // PhaseDegrees
    double vswr;
};

// For 0.5 the level is 20 log10(0.5) = -6.02 dB and the VSWR (1 + 0.5) / (1 - 0.5) = 3. From
// magnitude 1 upwards the VSWR is infinite; the plain formula would give -3 for magnitude 2.
const ReflectionCase kReflections[] = {
    {"unit", {1, 0}, 0.0, 0.0, INFINITY},
    {"tenth", {0.1, 0}, -20.0, 0.0, 11.0 / 9.0},
    {"half upward", {0, 0.5}, -6.020599913, 90.0, 3.0},
    {"minus one is +180, not -180", {-1, 0}, 0.0, 180.0, INFINITY},
    {"minus one with a negative zero", {-1, -0.0}, 0.0, 180.0, INFINITY},
    {"a quarter turn back", {0, -0.2}, -13.979400087, -90.0, 1.5},
    {"zero", {0, 0}, -INFINITY, 0.0, 1.0},
    {"beyond the unit circle", {0, 2}, 6.020599913, 90.0, INFINITY},
};

TEST(RfMath, ValuesOfReflections)
{
    for (const ReflectionCase& c : kReflections) {
        SCOPED_TRACE(c.name);
        // Infinities are compared for equality, since the difference of two equal infinities is
        // NaN and would fail any tolerance.
        if (std::isinf(c.db))
            EXPECT_EQ(MagnitudeDecibels(c.gamma), c.db);
        else
            EXPECT_NEAR(MagnitudeDecibels(c.gamma), c.db, 1e-9);
        EXPECT_NEAR(PhaseDegrees(c.gamma), c.degrees, 1e-12);
        if (std::isinf(c.vswr))
            EXPECT_EQ(Vswr(c.gamma), INFINITY);
        else
            EXPECT_NEAR(Vswr(c.gamma), c.vswr, 1e-12);
        // Return loss is the level with its sign turned, so a zero reflection has +infinity here.
        if (std::isinf(c.db))
            EXPECT_EQ(ReturnLossDb(c.gamma), -c.db);
        else
            EXPECT_NEAR(ReturnLossDb(c.gamma), -c.db, 1e-9);
    }
}

TEST(RfMath, ImpedanceAndReflectionAreInverse)
{
    // The open is not in this list, because an infinite impedance cannot be compared with a
    // tolerance; it is checked on its own below.
    const Complex impedances[] = {{50, 0}, {50, 50}, {25, -10}, {0, 0}, {1000, 3}, {0, 50}};
    for (const Complex z : impedances) {
        const Complex gamma = ReflectionFromImpedance(z, 50.0);
        const Complex back = ImpedanceFromReflection(gamma, 50.0);
        EXPECT_NEAR(back.real(), z.real(), 1e-9) << z;
        EXPECT_NEAR(back.imag(), z.imag(), 1e-9) << z;
    }
    EXPECT_EQ(ReflectionFromImpedance({50, 0}, 50.0), Complex(0, 0));
    EXPECT_EQ(ImpedanceFromReflection({-1, 0}, 50.0), Complex(0, 0));  // a short
    EXPECT_TRUE(std::isinf(ImpedanceFromReflection({1, 0}, 50.0).real()));  // an open
    // Dividing infinity by infinity would give NaN, so an infinite impedance has to be answered
    // with exactly 1.
    EXPECT_EQ(ReflectionFromImpedance({INFINITY, 0}, 50.0), Complex(1, 0));
}

TEST(RfMath, UnwrappingAPhaseRampGivesAStraightLine)
{
    // -7 degrees per point over six turns, wrapped as a chart shows it.
    std::vector<double> phases;
    for (int i = 0; i < 300; ++i)
        phases.push_back(PhaseDegrees(std::polar(1.0, -7.0 * i * std::numbers::pi / 180.0)));
    // Point 26 is the first beyond half a turn: -182 degrees is wrapped to +178.
    ASSERT_GT(phases[26], 0.0);  // the wrapped ramp jumps back up once per turn
    UnwrapDegrees(phases);
    for (int i = 0; i < 300; ++i)
        EXPECT_NEAR(phases[i], -7.0 * i, 1e-9) << i;
}

TEST(RfMath, UnwrappingSkipsGapsAndFoldsOnlyStepsBeyondHalfATurn)
{
    // Each value is folded against the unwrapped one before it. -170 is 340 below 170 and becomes
    // 190; 10 is then 180 below that 190 and stays. Measured from the raw -170 with its turn
    // carried along, it would end at 370.
    std::vector<double> phases = {170, NAN, -170, 10, -170, 190, 900};
    UnwrapDegrees(phases);
    EXPECT_DOUBLE_EQ(phases[0], 170);
    EXPECT_TRUE(std::isnan(phases[1]));
    EXPECT_DOUBLE_EQ(phases[2], 190);   // across the gap, against the 170 before it
    EXPECT_DOUBLE_EQ(phases[3], 10);    // exactly 180 back stays
    EXPECT_DOUBLE_EQ(phases[4], -170);
    EXPECT_DOUBLE_EQ(phases[5], -170);  // 360 up is no step at all
    EXPECT_DOUBLE_EQ(phases[6], -180);  // three turns down, 10 degrees from the -170 before
}

} // namespace
