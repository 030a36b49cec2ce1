/*
 * Checks the path from measured data to what a chart draws. Data lines or an ExchangeTrace first
 * become TraceCurves, one or two lists of points that keep their frequency, value and line number.
 * ComputeSeries then turns those curves into ChartSeries for one chart kind, with a sample for
 * each point. A sample is marked as a gap where it cannot be computed and as clipped where its
 * value is infinite. The tests pin the line numbering, since a marker is found again by its line,
 * and then the numbers, names and gaps of the series.
 */
#include "plot/chart_series.h"

#include "plot/rf_math.h"
#include "plot/tests/plot_test_traces.h"

#include "core/text_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

// Gathers the names in series order, so that one comparison checks the count, the order and the
// wording together.
std::vector<std::wstring> NamesOf(const std::vector<ChartSeries>& series)
{
    std::vector<std::wstring> names;
    for (const ChartSeries& one : series)
        names.push_back(one.name);
    return names;
}

// ------------------------------------------------------------------ curves

TEST(TraceCurves, TwoValuesPerFrequencyMakeTwoCurvesOfTheAlternateLines)
{
    TextCheck check;
    check.SetText({L"# DataVersStimFactor = 2", L"1e9; 0.5; 0", L"1e9; 0.25; 0", L"", L"2e9; 0.125; 0",
                   L"2e9; 0.0625; 0"});
    const TraceCurves curves = CurvesFromDataLines(check.DataLines(), 2);
    ASSERT_EQ(curves.curveCount, 2);
    ASSERT_EQ(curves.curves[0].size(), 2u);
    ASSERT_EQ(curves.curves[1].size(), 2u);
    EXPECT_EQ(curves.curves[0][0].line, 1u);
    EXPECT_EQ(curves.curves[1][0].line, 2u);
    EXPECT_EQ(curves.curves[0][1].line, 4u);  // the blank line counts in the control, not among the data
    EXPECT_EQ(curves.curves[1][1].line, 5u);
    EXPECT_EQ(curves.curves[0][1].value, Complex(0.125, 0));
    EXPECT_EQ(curves.curves[1][1].value, Complex(0.0625, 0));
    EXPECT_EQ(curves.curves[1][1].frequency, 2e9);

    const std::vector<ChartSeries> series = ComputeSeries(curves, ChartKind::LogMagnitude, {});
    EXPECT_EQ(NamesOf(series), (std::vector<std::wstring>{L"Value 1", L"Value 2"}));
    EXPECT_EQ(series[1].curve, 1);
    // The second curve starts with 0.25, and 20 * log10(0.25) is -12.0412 dB.
    EXPECT_NEAR(series[1].samples[0].y, -12.0412, 1e-4);
}

TEST(TraceCurves, UnreadableLinesAreLeftOutAndOrderStaysAsItStands)
{
    TextCheck check;
    // Two of the four lines below the header give no point: "x; y" holds no numbers and "2e9; 0.5"
    // lacks the imaginary part. The points left keep their own line numbers, 1 and 3, and are not
    // sorted by frequency.
    check.SetText({L"# DataVersStimFactor = 1", L"3e9; 0.5; 0", L"x; y", L"1e9; 0.25; 0", L"2e9; 0.5"});
    const TraceCurves curves = CurvesFromDataLines(check.DataLines(), 1);
    ASSERT_EQ(curves.curveCount, 1);
    ASSERT_EQ(curves.curves[0].size(), 2u);
    EXPECT_EQ(curves.curves[0][0].frequency, 3e9);
    EXPECT_EQ(curves.curves[0][1].frequency, 1e9);
    EXPECT_EQ(curves.curves[0][1].line, 3u);
    EXPECT_TRUE(curves.curves[1].empty());

    // No data means no curves at all, not one empty curve, and empty curves in turn give no
    // series, even for the Smith chart.
    EXPECT_EQ(CurvesFromDataLines(std::vector<DataLineValues>{}, 1).curveCount, 0);
    EXPECT_TRUE(ComputeSeries({}, ChartKind::Smith, {}).empty());
}

TEST(TraceCurves, ATraceNumberedAsItsTextWouldBe)
{
    TextCheck check;
    check.SetText({L"# DataVersStimFactor = 2", L"", L"1e9; 0.5; 0", L"1e9; 0.25; 0.5", L"2e9; 0.125; 0",
                   L"2e9; 0.0625; -1"});
    ExchangeTrace trace;
    trace.frequencies = {1e9, 2e9};
    trace.valuesPerFrequency = 2;
    trace.values[0] = {Complex(0.5, 0), Complex(0.125, 0)};
    trace.values[1] = {Complex(0.25, 0.5), Complex(0.0625, -1)};
    TraceCurves fromTrace;
    CurvesFromTrace(trace, 2, fromTrace);
    const TraceCurves fromText = CurvesFromDataLines(check.DataLines(), 2);
    ASSERT_EQ(fromTrace.curveCount, 2);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(fromTrace.curves[k].size(), fromText.curves[k].size());
        for (std::size_t i = 0; i < fromText.curves[k].size(); ++i) {
            EXPECT_EQ(fromTrace.curves[k][i].frequency, fromText.curves[k][i].frequency);
            EXPECT_EQ(fromTrace.curves[k][i].value, fromText.curves[k][i].value);
            EXPECT_EQ(fromTrace.curves[k][i].line, fromText.curves[k][i].line);
            // Each point carries two numbers, its line in the control and its data line, and both
            // must agree whether the point came from text or from a trace.
            EXPECT_EQ(fromTrace.curves[k][i].dataLine, fromText.curves[k][i].dataLine);
        }
    }
    // Values that do not match the frequencies give no curves.
    trace.values[1].pop_back();
    // The same output object is passed again while it still holds the two curves from above, so a
    // refused trace must also clear what was there before.
    CurvesFromTrace(trace, 2, fromTrace);
    EXPECT_EQ(fromTrace.curveCount, 0);
    EXPECT_TRUE(fromTrace.curves[0].empty());
}

TEST(TraceCurves, TheSecondValueOfAnUnreadableFrequencyIsLeftOut)
{
    std::vector<DataLineValues> lines = DataLinesOf({1e9, 1e9, 2e9, 2e9}, {0.1, 0.2, 0.3, 0.4});
    lines[1].carriesFrequency = lines[3].carriesFrequency = false;
    lines[2].readable = false;
    const TraceCurves curves = CurvesFromDataLines(lines, 2);
    EXPECT_EQ(curves.curves[0].size(), 1u);
    ASSERT_EQ(curves.curves[1].size(), 1u);
    EXPECT_EQ(curves.curves[1][0].line, 2u);
    // Any other factor is taken as 1.
    EXPECT_EQ(CurvesFromDataLines(DataLinesOf({1, 2}, {0.1, 0.2}), 3).curveCount, 1);
}

// ------------------------------------------------------------------ series

TEST(ChartSeries, NonFiniteValuesAndFrequenciesLeaveGapsInEveryChart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Three kinds of bad input among good points: index 1 has a real part that is not a number,
    // index 3 has no usable frequency, and index 4 has an infinite imaginary part. The samples
    // keep their places, seven in and seven out, so an index means the same point in curve and
    // series.
    const TraceCurves curves =
        CurvesFromDataLines(DataLinesOf({1e9, 2e9, 3e9, nan, 5e9, 6e9, 7e9},
                                        {{0.5, 0.1}, {nan, 0.1}, {0.5, 0.1}, {0.5, 0.1}, {0.5, inf}, {0.5, 0.2},
                                         {0.5, 0.1}}),
                            1);
    for (const ChartKind kind : kAllChartKinds) {
        const std::wstring kindName = ChartKindName(kind);
        SCOPED_TRACE(std::string(kindName.begin(), kindName.end()));
        for (const ChartSeries& series : ComputeSeries(curves, kind, {})) {
            ASSERT_EQ(series.samples.size(), 7u);
            std::vector<bool> gaps;
            for (const ChartSample& sample : series.samples)
                gaps.push_back(sample.gap);
            // The gaps expected of a chart that needs both the whole value and its frequency. The
            // chart kinds that need less or more change single entries below.
            std::vector<bool> expected = {false, true, false, true, true, false, false};
            if (kind == ChartKind::Smith)
                expected[3] = false;  // needs no frequency
            // The dashed series is the imaginary part, which is finite at index 1, while the real
            // part is finite at index 4. Each therefore loses one gap that the whole value would
            // have.
            if (kind == ChartKind::RealImaginary)
                expected[series.dashed ? 1 : 4] = false;  // each part on its own
            // Index 0 has only the gap at 1 beside it, and index 2 stands between the gaps at 1
            // and 3. Index 5 still has index 6 to take a difference with, so it stays readable.
            if (kind == ChartKind::GroupDelay)
                expected[0] = expected[2] = true;  // no neighbour to take a difference with
            EXPECT_EQ(gaps, expected) << std::string(series.name.begin(), series.name.end());
        }
    }
}

TEST(ChartSeries, ZeroMagnitudeAndTotalReflectionAreClipped)
{
    // The three points have magnitudes 0, 0.5 and 1. Zero is minus infinity in dB, and a magnitude
    // of 1 makes the divisor of (1 + m) / (1 - m) zero. Such samples are clipped and not gaps: the
    // value is known but lies beyond any axis. For 0.5 the ratio is 1.5 / 0.5 = 3.
    const TraceCurves curves = CurvesFromDataLines(DataLinesOf({1, 2, 3}, {{0, 0}, {0.5, 0}, {0, -1}}), 1);
    const ChartSeries db = ComputeSeries(curves, ChartKind::LogMagnitude, {})[0];
    EXPECT_TRUE(db.samples[0].clipped);
    EXPECT_EQ(db.samples[0].y, -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(db.samples[0].gap);
    EXPECT_FALSE(db.samples[1].clipped);
    const ChartSeries vswr = ComputeSeries(curves, ChartKind::Vswr, {})[0];
    EXPECT_FALSE(vswr.samples[0].clipped);
    EXPECT_DOUBLE_EQ(vswr.samples[1].y, 3.0);
    EXPECT_TRUE(vswr.samples[2].clipped);
    EXPECT_EQ(vswr.samples[2].y, std::numeric_limits<double>::infinity());
}

TEST(ChartSeries, RealAndImaginaryPartsAreTwoSeriesPerCurve)
{
    TraceCurves two = CurvesFromDataLines(DataLinesOf({1, 1}, {{0.5, -0.25}, {0.125, 1}}), 2);
    // Series come curve by curve, the real part before the imaginary one, so index 3 is the
    // imaginary part of the second curve. The curve field says which curve a series belongs to, as
    // the series index alone no longer does.
    const std::vector<ChartSeries> series = ComputeSeries(two, ChartKind::RealImaginary, {});
    EXPECT_EQ(NamesOf(series), (std::vector<std::wstring>{L"Value 1 real", L"Value 1 imaginary", L"Value 2 real",
                                                          L"Value 2 imaginary"}));
    EXPECT_EQ(series[1].samples[0].y, -0.25);
    EXPECT_TRUE(series[1].dashed);
    EXPECT_FALSE(series[2].dashed);
    EXPECT_EQ(series[3].curve, 1);
    EXPECT_EQ(series[3].samples[0].y, 1.0);

    const TraceCurves one = CurvesFromDataLines(DataLinesOf({1}, {{0.5, -0.25}}), 1);
    // With a single curve there is nothing to tell apart, so the names drop the "Value 1" prefix.
    EXPECT_EQ(NamesOf(ComputeSeries(one, ChartKind::RealImaginary, {})),
              (std::vector<std::wstring>{L"Real", L"Imaginary"}));
    EXPECT_EQ(NamesOf(ComputeSeries(one, ChartKind::Vswr, {})), std::vector<std::wstring>{L"VSWR"});
}

TEST(ChartSeries, PhaseIsWrappedUnlessUnwrapped)
{
    // 100 degrees a step: wrapped it jumps back, unwrapped it climbs.
    const TraceCurves curves = CurveOf(5, 1e6, 1e6, [](double f) {
        return std::polar(1.0, (f / 1e6 - 1) * 100.0 * std::numbers::pi / 180.0);
    });
    // The third point lies at 200 degrees, which wraps to 200 - 360 = -160. Unwrapping adds the
    // turn back, and the fifth point reads 400 instead of 40.
    const std::vector<double> wrapped = {0, 100, -160, -60, 40};
    const std::vector<double> unwrapped = {0, 100, 200, 300, 400};
    for (const bool unwrap : {false, true}) {
        const ChartSeries phase = ComputeSeries(curves, ChartKind::Phase, {unwrap, 50.0, {}})[0];
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(phase.samples[i].y, (unwrap ? unwrapped : wrapped)[i], 1e-4) << i;
    }
}

TEST(ChartSeries, GroupDelayOfAOneNanosecondLineIsOneNanosecond)
{
    // A 1 ns delay line from 1 MHz to 3 GHz, its values stored as floats: the
    // phase turns 3 times, 0.54 degrees a step.
    const TraceCurves curves = DelayLineOf(2001, 1e6, 1.4995e6, 1e-9);
    const ChartSeries delay = ComputeSeries(curves, ChartKind::GroupDelay, {})[0];
    ASSERT_EQ(delay.samples.size(), 2001u);
    // The ends are held to the same tolerance as the middle, although they have a neighbour on one
    // side only. ASSERT stops at the first bad sample instead of reporting up to 2001 of them.
    for (const ChartSample& sample : delay.samples) {
        ASSERT_FALSE(sample.gap) << sample.line;
        ASSERT_NEAR(sample.y, 1.0, 1e-4) << sample.line;
    }
    EXPECT_EQ(delay.name, L"Group delay");
}

TEST(ChartSeries, GroupDelayGapsWhereTheFrequencyDoesNotMove)
{
    const TraceCurves curves = CurvesFromDataLines(
        DataLinesOf({1e9, 1e9, 1e9, 2e9, 2e9}, {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}}), 1);
    const ChartSeries delay = ComputeSeries(curves, ChartKind::GroupDelay, {})[0];
    std::vector<bool> gaps;
    for (const ChartSample& sample : delay.samples)
        gaps.push_back(sample.gap);
    // The ends and the second point take differences between equal
    // frequencies; the third and fourth from 1 GHz to 2 GHz, half a turn back.
    EXPECT_EQ(gaps, (std::vector<bool>{true, true, false, false, true}));
    // The phase falls by 180 degrees between the two neighbours, half a cycle over 1 GHz, which is
    // 0.5 ns.
    EXPECT_NEAR(delay.samples[2].y, 0.5, 1e-9);
    EXPECT_NEAR(delay.samples[3].y, 0.5, 1e-9);
}

TEST(ChartSeries, ADelayApertureInPointsOrPercentOfTheSpan)
{
    struct Case {
        DelayAperture aperture;
        std::size_t count;
        std::size_t steps;
    };
    using Unit = DelayAperture::Unit;
    // The result is held between 1 and the number of points, and a value that is not a number
    // gives 1. A percentage is taken of the intervals, not the points: 10 percent of 201 points is
    // 10 percent of 200, so 20. A count of 0 must not wrap around when 1 is taken off it.
    const Case cases[] = {
        {{Unit::Points, 2}, 201, 2},       {{Unit::Points, 7}, 201, 7},         {{Unit::Points, 0.4}, 201, 1},
        {{Unit::Points, NAN}, 201, 1},     {{Unit::Points, 1e9}, 201, 201},     {{Unit::PercentOfSpan, 10}, 201, 20},
        {{Unit::PercentOfSpan, 100}, 2001, 2000}, {{Unit::PercentOfSpan, 0.01}, 201, 1}, {{Unit::PercentOfSpan, 5}, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApertureSteps(c.aperture, c.count), c.steps) << c.aperture.value << " of " << c.count;
}

TEST(ChartSeries, AWiderDelayApertureSmoothsTheNoiseOfClosePoints)
{
    // A 1 ns delay line in steps of 10 kHz, its values stored as floats: the
    // phase's rounding is a noise of 1e-4 ns between neighbours.
    const TraceCurves curves = DelayLineOf(2001, 1e9, 1e4, 1e-9);
    const auto largestError = [&curves](DelayAperture aperture) {
        ChartOptions options;
        options.delayAperture = aperture;
        double largest = 0;
        const std::vector<ChartSeries> series = ComputeSeries(curves, ChartKind::GroupDelay, options);
        // A gap counts as an infinite error, so an aperture that dropped samples could not pass as
        // a smoother one.
        for (const ChartSample& sample : series[0].samples)
            largest = std::max(largest, sample.gap ? INFINITY : std::abs(sample.y - 1.0));
        return largest;
    };
    const double central = largestError({});
    // Makes sure that there is noise to smooth; without it the two comparisons below would say
    // nothing.
    EXPECT_GT(central, 1e-5);
    EXPECT_LT(largestError({DelayAperture::Unit::Points, 40}), central / 5);
    // Two percent of the 2000 intervals is 40 steps, the same width as the case in points above.
    EXPECT_LT(largestError({DelayAperture::Unit::PercentOfSpan, 2}), central / 5);

    // An exact 2 ns line with a gap: every other point reads 2 ns however wide
    // the aperture, up to the ends.
    TraceCurves exact = CurveOf(101, 1e9, 1e7, [](double f) { return std::polar(1.0, -2.0 * std::numbers::pi * f * 2e-9); });
    exact.curves[0][50].value = {NAN, 0};
    // The phase turns 7.2 degrees a step, far below the half turn at which its direction would
    // become ambiguous. The widest aperture, 200, exceeds the 101 points of the curve, so it has
    // to be cut at the ends as well as at the gap.
    for (const double points : {2.0, 3.0, 10.0, 200.0}) {
        ChartOptions options;
        options.delayAperture = {DelayAperture::Unit::Points, points};
        const ChartSeries delay = ComputeSeries(exact, ChartKind::GroupDelay, options)[0];
        for (std::size_t i = 0; i < delay.samples.size(); ++i) {
            EXPECT_EQ(delay.samples[i].gap, i == 50) << points << " at " << i;
            if (i != 50) {
                EXPECT_NEAR(delay.samples[i].y, 2.0, 1e-9) << points << " at " << i;
            }
        }
    }
}

TEST(ChartSeries, VectorsAreReusedBetweenCalls)
{
    const TraceCurves curves = CurveOf(100, 1e6, 1e6, [](double) { return Complex(0.5, 0); });
    std::vector<ChartSeries> series;
    ComputeSeries(curves, ChartKind::RealImaginary, {}, series);
    // Both calls need 100 samples, so the second one can fill the storage of the first. An equal
    // address shows that the samples were not allocated anew. The surplus second series must go,
    // and the name must not remain "Real".
    const ChartSample* before = series[0].samples.data();
    ComputeSeries(curves, ChartKind::LogMagnitude, {}, series);
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].samples.data(), before);
    EXPECT_FALSE(series[0].dashed);
    EXPECT_EQ(series[0].name, L"Log magnitude");
}

} // namespace
