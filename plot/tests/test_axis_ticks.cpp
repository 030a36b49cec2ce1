#include "plot/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> LabelsOf(const std::vector<AxisTick>& ticks)
{
    std::vector<std::wstring> labels;
    for (const AxisTick& tick : ticks)
        labels.push_back(tick.label);
    return labels;
}

TEST(AxisTicks, RoundStepsAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double span;
        int maxTicks;
        double step;
    };
    const Case cases[] = {
        {10, 10, 1},     {10, 5, 2},      {10, 4, 5},     {10, 2, 5},     {10, 1, 10},   {2e9, 5, 5e8},
        {3e9, 6, 5e8},   {2.9e9, 6, 5e8}, {1.2e9, 6, 2e8}, {0.3, 6, 0.05}, {0.7, 7, 0.1}, {-10, 5, 2},
        {1e-7, 10, 1e-8}, {360, 8, 50},   {0, 5, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundStep(c.span, c.maxTicks), c.step) << c.span << " in " << c.maxTicks;
}

TEST(AxisTicks, RangesWidenToWholeSteps)
{
    struct Case {
        double low, high;
        int maxTicks;
        double roundedLow, roundedHigh;
    };
    const Case cases[] = {
        {-37.2, 0.4, 8, -40, 10},     // step 5 would need 9 steps: 10 it is
        {1e6, 3e9, 6, 0, 3e9},
        {0.5, 9.5, 9, 0, 10},         // step 1 would need 10 steps: 2 it is
        {2.1, 2.1, 5, 1.9, 2.3},      // a single value, widened around it
        {-20, -20, 5, -21, -19},
        {0, 0, 5, -1, 1},
        {5.5, 1, 4, 0, 6},            // the wrong way round
        {NAN, 1, 5, 0, 1},
    };
    for (const Case& c : cases) {
        const AxisRange range = RoundedRange(c.low, c.high, c.maxTicks);
        EXPECT_NEAR(range.low, c.roundedLow, 1e-9 * std::abs(c.roundedHigh - c.roundedLow)) << c.low << ".." << c.high;
        EXPECT_NEAR(range.high, c.roundedHigh, 1e-9 * std::abs(c.roundedHigh - c.roundedLow)) << c.low << ".." << c.high;
    }
}

TEST(AxisTicks, FrequencyLabelsShareOneEngineeringUnit)
{
    struct Case {
        AxisRange range;
        int maxTicks;
        std::vector<std::wstring> labels;
    };
    const Case cases[] = {
        {{1e9, 2e9}, 2, {L"1.0 GHz", L"1.5 GHz", L"2.0 GHz"}},
        {{0, 3e9}, 6, {L"0.0 GHz", L"0.5 GHz", L"1.0 GHz", L"1.5 GHz", L"2.0 GHz", L"2.5 GHz", L"3.0 GHz"}},
        {{0, 2e9}, 2, {L"0 GHz", L"1 GHz", L"2 GHz"}},
        {{100e6, 900e6}, 4, {L"200 MHz", L"400 MHz", L"600 MHz", L"800 MHz"}},
        {{1.49e6, 1.51e6}, 2, {L"1.49 MHz", L"1.50 MHz", L"1.51 MHz"}},
        {{0, 500}, 1, {L"0 Hz", L"500 Hz"}},
        {{0, 25e3}, 5, {L"0 kHz", L"5 kHz", L"10 kHz", L"15 kHz", L"20 kHz", L"25 kHz"}},
        {{999.5e6, 1000.5e6}, 2, {L"0.9995 GHz", L"1.0000 GHz", L"1.0005 GHz"}},
    };
    for (const Case& c : cases) {
        const std::vector<AxisTick> ticks = FrequencyTicks(c.range, c.maxTicks);
        EXPECT_EQ(LabelsOf(ticks), c.labels) << c.range.low << ".." << c.range.high;
        for (const AxisTick& tick : ticks) {
            EXPECT_GE(tick.value, c.range.low);
            EXPECT_LE(tick.value, c.range.high);
        }
    }
}

TEST(AxisTicks, ValueLabelsHaveTheStepsPrecisionAndNoNegativeZero)
{
    struct Case {
        AxisRange range;
        int maxTicks;
        std::vector<std::wstring> labels;
    };
    const Case cases[] = {
        {{-40, 0}, 4, {L"-40", L"-30", L"-20", L"-10", L"0"}},
        {{-0.3, 0.3}, 6, {L"-0.3", L"-0.2", L"-0.1", L"0.0", L"0.1", L"0.2", L"0.3"}},
        {{-180, 180}, 4, {L"-100", L"0", L"100"}},
        {{-1e-6, 1e-6}, 2, {L"-0.000001", L"0.000000", L"0.000001"}},
        {{1, 1.001}, 2, {L"1.0000", L"1.0005", L"1.0010"}},
        {{2e12, 4e12}, 2, {L"2000000000000", L"3000000000000", L"4000000000000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelsOf(ValueTicks(c.range, c.maxTicks)), c.labels) << c.range.low << ".." << c.range.high;
    EXPECT_TRUE(ValueTicks({0, INFINITY}, 5).empty());
}

TEST(AxisTicks, DataRangeLeavesOutGapsAndClippedSamples)
{
    ChartSeries one;
    one.samples = {{1e9, -3}, {2e9, -INFINITY, 2, false, true}, {5e9, NAN, 3, true}, {3e9, -12}};
    ChartSeries two;
    two.samples = {{0.5e9, 4}};
    const AxisRange x = DataRange({one, two}, true);
    const AxisRange y = DataRange({one, two}, false);
    EXPECT_EQ(x.low, 0.5e9);
    EXPECT_EQ(x.high, 3e9);
    EXPECT_EQ(y.low, -12);
    EXPECT_EQ(y.high, 4);
    const AxisRange none = DataRange({}, false);
    EXPECT_EQ(none.low, 0.0);
    EXPECT_EQ(none.high, 1.0);
}

} // namespace
