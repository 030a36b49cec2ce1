/*
 * Checks the axis arithmetic by tables of cases: a test runs one function over its rows and mostly
 * prints the row's input when a check fails. The functions choose a round step, widen a range to
 * whole steps, place labelled ticks and thin them out by the width of their labels. Labels are
 * compared as whole strings, so that unit, decimals and number of ticks are checked together.
 */
#include "plot/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Leaves out the tick values, so that a whole axis compares with a list of strings at once; where
// the positions matter, a test has to look at the values itself.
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
    // The limit counts the steps in the span, not the tick marks: 10 with a limit of 5 takes step
    // 2, but with 4 it needs 5, as step 2 would make five steps. 360 with 8 takes 50 (7.2 steps),
    // since 20 would make 18. The sign of the span does not matter, and a span of 0 gives 1.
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
    // Limits the wrong way round are taken in order: 5.5 and 1 span 4.5, which in at most 4 steps
    // needs step 2, so the range widens to 0 and 6. A NaN limit gives 0 to 1 rather than a NaN
    // axis.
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
        // The tolerance follows the width of the expected range: 3 for 0 to 3e9, but 4e-10 for 1.9
        // to 2.3. One fixed tolerance could not suit both.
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
    // The larger end sets the unit for the whole axis, so 999.5 MHz reads 0.9995 GHz beside 1.0005
    // GHz, and the step of 0.0005 GHz gives all three labels four decimals. An axis need not begin
    // on a tick: 100 to 900 MHz in steps of 200 has its first at 200.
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
        // The values are checked apart from the labels, because a rounded label would hide a tick
        // lying slightly outside the range.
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
    // A multiple of 0.1 may come out a rounding error below 0 and would then print as -0.0. For
    // -180 to 180 in at most 4 steps the step is 100, and the ends get no tick because they are
    // not multiples of it.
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
    // No finite number of steps reaches an infinite end, so the list must be empty.
    EXPECT_TRUE(ValueTicks({0, INFINITY}, 5).empty());
}

TEST(AxisTicks, TheNearestRoundStepGivesTicksAboutTheTargetApart)
{
    struct Case {
        double span, length, target;
        double step;
    };
    // The wanted step is span * target / length. For 100 over 500 at 80 that is 16, and 20 / 16 =
    // 1.25 is a smaller ratio than 16 / 10 = 1.6. The result may lie on either side of the wanted
    // step, so the target is a wish and not a limit.
    const Case cases[] = {
        {4.9e9, 400, 80, 1e9},     // 0.98 GHz wanted
        {4.9e9, 800, 80, 5e8},     // 0.49 GHz: 0.5 is nearer than 0.2
        {4.9e9, 250, 80, 2e9},     // 1.57 GHz: 2 is nearer by ratio than 1
        {100, 500, 50, 10},
        {100, 500, 80, 20},        // 16: 20 is nearer than 10
        {0.24e9, 700, 80, 2e7},    // 27.4 MHz: 20 rather than 50
        {7, 400, 80, 1},           // 1.4: nearer 1 by ratio than 2
        {0, 400, 80, 1},           // no span: any step
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NearestRoundStep(c.span, c.length, c.target), c.step) << c.span << " over " << c.length;
}

TEST(AxisTicks, TicksAtAStepFromAnOriginHaveTheDecimalsBothNeed)
{
    struct Case {
        AxisRange range;
        double step, origin, unitScale;
        std::vector<std::wstring> labels;
    };
    // Ticks lie at the origin plus whole multiples of the step: from -3 by 10 down to -33. Step 1
    // from 0.5 needs a decimal because of the origin, step 0.25 needs two because of itself.
    // Labels show the value divided by unitScale, without a unit name. A step of 0 would not
    // advance and gives no ticks.
    const Case cases[] = {
        {{-1, 0}, 0.25, 0, 1, {L"-1.00", L"-0.75", L"-0.50", L"-0.25", L"0.00"}},
        {{-33, 0}, 10, -3, 1, {L"-33", L"-23", L"-13", L"-3"}},
        {{-1, 1}, 1, 0.5, 1, {L"-0.5", L"0.5"}},
        {{1e9, 1.6e9}, 2e8, 0, 1e9, {L"1.0", L"1.2", L"1.4", L"1.6"}},
        {{0, 1}, 0, 0, 1, {}},
        {{0, 1}, 1e-6, 0, 1, {}},  // more than a thousand ticks
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelsOf(TicksAtStep(c.range, c.step, c.origin, c.unitScale)), c.labels) << c.step << " from " << c.origin;
}

TEST(AxisTicks, ReadableTicksKeepLabelsApartAtAnyFontSize)
{
    // A font of 7 or of 30 pixels a character, labels side by side with 10
    // pixels between them: 1 to 1.24 GHz over 480 pixels.
    const AxisRange range{1e9, 1.24e9};
    const TickSpacing spacing{80, 10};
    struct Case {
        double perCharacter;
        std::vector<std::wstring> labels;
    };
    // 80 of 480 pixels are 0.04 GHz, nearest to the round step 0.05, which is 100 pixels. At 7 a
    // character, four characters take 28 + 10 and fit. At 30 they take 120 + 10, so the step grows
    // to 0.1 GHz, 200 pixels, where three characters take 90 + 10.
    const Case cases[] = {
        {7, {L"1.00", L"1.05", L"1.10", L"1.15", L"1.20"}},  // about 80 pixels apart: 100
        {30, {L"1.0", L"1.1", L"1.2"}},                       // 4 characters would touch
    };
    for (const Case& c : cases) {
        // A fixed width per character replaces a real font, so the result does not depend on the
        // machine's fonts.
        const LabelWidth width = [&c](std::wstring_view text) { return c.perCharacter * static_cast<double>(text.size()); };
        const std::vector<AxisTick> ticks = ReadableTicks(range, 480, spacing, 1e9, width);
        EXPECT_EQ(LabelsOf(ticks), c.labels) << c.perCharacter;
        // The next line reads the first two ticks, so the test must stop here if there are fewer.
        ASSERT_GE(ticks.size(), 2u);
        const double pixels = (ticks[1].value - ticks[0].value) / (range.high - range.low) * 480;
        for (const AxisTick& tick : ticks)
            EXPECT_LE(width(tick.label) + spacing.minimum, pixels) << c.perCharacter;
    }
    // A value axis: ticks at least the least spacing apart, from a given step
    // by its round multiples.
    const std::vector<AxisTick> values = ReadableTicks({-50, 0}, 100, {48, 30}, 1.0, {}, 5.0);
    // The axis has 2 pixels a unit, so the given step of 5 is 10 pixels and twice that is 20, both
    // under the least 30. Five times the step is 50 pixels, hence ticks 25 apart.
    EXPECT_EQ(LabelsOf(values), (std::vector<std::wstring>{L"-50", L"-25", L"0"}));
}

TEST(AxisTicks, FrequencySpanTextsResolveAThousandthOfTheSpan)
{
    struct Case {
        AxisRange range;
        FrequencySpanTexts texts;
    };
    // A thousandth of a 240 MHz span is 0.00024 GHz, so start, stop and centre get four decimals.
    // The span itself is written in its own unit, where 0.24 MHz asks for one. Hertz stay whole,
    // although a thousandth of 500 Hz is half a hertz.
    const Case cases[] = {
        {{1e9, 5.9e9},
         {L"Start 1.000 GHz", L"Stop 5.900 GHz", L"Centre 3.450 GHz", L"Span 4.900 GHz", L"1.000 - 5.900 GHz"}},
        {{1e9, 1.24e9},
         {L"Start 1.0000 GHz", L"Stop 1.2400 GHz", L"Centre 1.1200 GHz", L"Span 240.0 MHz", L"1.0000 - 1.2400 GHz"}},
        {{100e3, 300e3},
         {L"Start 100.0 kHz", L"Stop 300.0 kHz", L"Centre 200.0 kHz", L"Span 200.0 kHz", L"100.0 - 300.0 kHz"}},
        {{0, 500}, {L"Start 0 Hz", L"Stop 500 Hz", L"Centre 250 Hz", L"Span 500 Hz", L"0 - 500 Hz"}},
    };
    for (const Case& c : cases) {
        const FrequencySpanTexts texts = FrequencySpanTextsOf(c.range);
        EXPECT_EQ(texts.start, c.texts.start);
        EXPECT_EQ(texts.stop, c.texts.stop);
        EXPECT_EQ(texts.centre, c.texts.centre);
        EXPECT_EQ(texts.span, c.texts.span);
        EXPECT_EQ(texts.startToStop, c.texts.startToStop);
    }
    // The upper end decides: 1 MHz to 3 GHz is in GHz, and 999 kHz is still short of MHz.
    EXPECT_EQ(FrequencyAxisUnitOf({1e6, 3e9}).name, L"GHz");
    EXPECT_EQ(FrequencyAxisUnitOf({0, 999e3}).name, L"kHz");
}

} // namespace
