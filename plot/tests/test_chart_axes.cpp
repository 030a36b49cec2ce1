/*
 * Checks how a chart gets its axes. Curves are written by hand or made by the trace helpers,
 * turned into series by ComputeSeries and handed to ChartAxesFor together with a manual scale and
 * a zoom. The frequency axis must follow the curves, while the value axis follows the zoom, then
 * the manual scale, then the drawable values. The functions for extents, autoscaling and manual
 * scales are also tested directly. Value axes are asked for at 400 pixels with a spacing of 48 and
 * 30, and the expected spans and tick counts belong to that size.
 */
#include "plot/chart_axes.h"

#include "plot/tests/plot_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

TEST(ChartAxes, TheFrequencyExtentHoldsEveryFrequencyTheValuesOnlyTheDrawable)
{
    TraceCurves curves;
    curves.curveCount = 2;
    // The points are out of order on purpose of the check: the high end, 5e9, is neither the last
    // point nor one with a usable value, and the point with a NaN frequency must not count. The
    // low end comes from the second curve, so both curves have to be searched.
    curves.curves[0] = {{1e9, {1, 0}}, {2e9, {0, 0}}, {5e9, {NAN, 0}}, {3e9, {0.5, 0}}, {NAN, {1, 0}}};
    curves.curves[1] = {{0.5e9, {1, 0}}};
    const AxisRange x = FrequencyExtent(curves);
    EXPECT_EQ(x.low, 0.5e9);
    EXPECT_EQ(x.high, 5e9);

    ChartSeries one;
    // The infinite and the NaN sample must stay out of the range, since no finite scale could hold
    // them. That leaves -3 and -12 here and 4 in the other series, hence -12 to 4.
    one.samples = {{1e9, -3}, {2e9, -INFINITY, 2, false, true}, {5e9, NAN, 3, true}, {3e9, -12}};
    ChartSeries two;
    two.samples = {{0.5e9, 4}};
    const std::optional<AxisRange> y = DrawableValueRange({one, two});
    ASSERT_TRUE(y.has_value());
    EXPECT_EQ(y->low, -12);
    EXPECT_EQ(y->high, 4);
    // With no series, or with none that has a drawable value, the result is empty, and the caller
    // has to choose a range.
    EXPECT_FALSE(DrawableValueRange({}).has_value());
    EXPECT_FALSE(DrawableValueRange({ChartSeries{L"", 0, false, {{2e9, INFINITY, 1, false, true}}}}).has_value());
    // One frequency alone: a little room around it.
    const AxisRange around = FrequencyExtent(CurveOf(1, 2e9, 1, [](double) { return Complex(1, 0); }));
    // Low and high must move apart, because a PlotMapping over a range without span has scale 0
    // and puts all points on one edge.
    EXPECT_LT(around.low, 2e9);
    EXPECT_GT(around.high, 2e9);
    EXPECT_EQ(FrequencyExtent(TraceCurves{}).high, 1.0);
}

TEST(ChartAxes, PointsWithoutADrawableValueStillSpanTheFrequencyAxis)
{
    // 1.00 to 1.24 GHz: no magnitude at the first point (no dB), total
    // reflection at the last (no VSWR).
    std::vector<double> frequencies;
    std::vector<Complex> values;
    for (int i = 0; i <= 24; ++i) {
        frequencies.push_back(1e9 + 1e7 * i);
        // The first point has a level of minus infinity in dB and the last an infinite VSWR. An
        // axis taken from the drawable samples would therefore begin at 1.01 GHz for one kind, or
        // end at 1.23 GHz for the other.
        values.push_back(i == 0 ? Complex(0, 0) : i == 24 ? Complex(1, 0) : Complex(0.3, 0.1));
    }
    const TraceCurves curves = CurvesFromDataLines(DataLinesOf(frequencies, values), 1);
    for (const ChartKind kind : {ChartKind::LogMagnitude, ChartKind::Vswr}) {
        const std::vector<ChartSeries> series = ComputeSeries(curves, kind, {});
        const ChartAxes axes = ChartAxesFor(curves, series, kind, {}, {}, 400, {48, 30});
        EXPECT_EQ(axes.x.range.low, 1e9) << ChartKindName(kind).size();
        EXPECT_EQ(axes.x.range.high, 1.24e9) << ChartKindName(kind).size();
    }
}

TEST(ChartAxes, AutoscalingKeepsALeastSpanAndShortLabels)
{
    struct Case {
        const char* name;
        ChartKind kind;
        AxisRange values;
        double leastSpan, mostSpan;  // of the scaled axis
    };
    // The least span keeps rounding noise from filling the chart: a delay of 1 ns that varies by
    // 1.6e-6 must be drawn over at least 0.01. For delay it grows with the value, to 5 at 5000 ns,
    // while the flat lines at 0 and -6 dB share 0.1. The upper bound catches an axis so wide that
    // detail is lost.
    const Case cases[] = {
        // A constant delay of 1 ns with the float noise of its phase.
        {"1 ns of delay", ChartKind::GroupDelay, {0.9999992, 1.0000008}, 0.01, 0.05},
        {"5000 ns of delay", ChartKind::GroupDelay, {4999.9999, 5000.0001}, 5, 20},
        {"a short: 0 dB", ChartKind::LogMagnitude, {0, 0}, 0.1, 0.5},
        {"flat at -6 dB", ChartKind::LogMagnitude, {-6.0000004, -6.0000001}, 0.1, 0.5},
        {"a match: VSWR 1", ChartKind::Vswr, {1, 1}, 0.01, 0.05},
        {"a resonance", ChartKind::LogMagnitude, {-37.2, -0.4}, 37, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledAxis axis = AutoscaleValueAxis(c.values, c.kind, 400, {48, 30});
        const double span = axis.range.high - axis.range.low;
        EXPECT_GE(span, c.leastSpan);
        EXPECT_LE(span, c.mostSpan);
        // Strictly less and greater, so that no value lies on the frame: an axis from 0 to 0.5
        // would fail for the flat 0 dB.
        EXPECT_LT(axis.range.low, c.values.low);
        EXPECT_GT(axis.range.high, c.values.high);
        // The flat line in the middle part of the chart, not along an edge.
        if (c.values.high - c.values.low < c.leastSpan) {
            // The middle of the values must fall in the central half of the axis: with a span of
            // 0.2, more than 0.05 from either edge.
            const double middle = (c.values.low + c.values.high) / 2;
            EXPECT_GT(middle - axis.range.low, span / 4);
            EXPECT_GT(axis.range.high - middle, span / 4);
        }
        // Whole steps, labels that a reader takes in at a glance.
        ASSERT_GT(axis.step, 0.0);
        // std::remainder gives the signed distance to the nearest multiple, so a low end a
        // rounding error below a multiple still comes out near 0. std::fmod could return almost a
        // whole step there.
        EXPECT_NEAR(std::remainder(axis.range.low, axis.step), 0.0, 1e-9 * axis.step);
        // The step found by autoscaling goes in as the given step, so the ticks checked are the
        // ones that belong to this axis.
        const std::vector<AxisTick> ticks = ReadableTicks(axis.range, 400, {48, 30}, 1.0, {}, axis.step);
        EXPECT_GE(ticks.size(), 3u);
        for (const AxisTick& tick : ticks)
            EXPECT_LE(tick.label.size(), 7u) << std::string(tick.label.begin(), tick.label.end());
    }
    // Values all above 0 never get an axis below it.
    EXPECT_GE(AutoscaleValueAxis({1.01, 3}, ChartKind::Vswr, 400, {48, 30}).range.low, 0.0);
}

TEST(ChartAxes, NoValueToDrawGivesTheKindsUsualRange)
{
    // A short: total reflection everywhere, no VSWR and 0 dB.
    const TraceCurves curves = CurveOf(11, 1e9, 1e8, [](double) { return Complex(-1, 0); });
    // With |gamma| = 1 at all points each VSWR is infinite, so the value axis has nothing to go by
    // and falls back to 1 to 6. The frequency axis still reaches 1e9 + 10 * 1e8 = 2e9.
    const ChartAxes vswr = ChartAxesFor(curves, ComputeSeries(curves, ChartKind::Vswr, {}), ChartKind::Vswr, {}, {}, 400,
                                        {48, 30});
    EXPECT_EQ(vswr.y.range.low, 1.0);
    EXPECT_EQ(vswr.y.range.high, 6.0);
    EXPECT_EQ(vswr.x.range.high, 2e9);
}

TEST(ChartAxes, TheZoomThenTheManualScaleThenAutoscaling)
{
    const TraceCurves curves = CurveOf(11, 1e9, 1e8, [](double) { return Complex(0.1, 0); });  // -20 dB
    const std::vector<ChartSeries> series = ComputeSeries(curves, ChartKind::LogMagnitude, {});
    ValueScale manual = DefaultValueScale(ChartKind::LogMagnitude);
    // The limits below count because of this mode; an automatic scale yields no manual axis,
    // whatever its numbers.
    manual.mode = ValueScale::Mode::TopAndBottom;
    manual.top = 10;
    manual.bottom = -70;
    ChartZoom zoom;

    // With a default scale and an untouched zoom the value axis is autoscaled: less than 1 dB
    // around the flat -20 dB.
    const ChartAxes automatic = ChartAxesFor(curves, series, ChartKind::LogMagnitude, {}, zoom, 400, {48, 30});
    EXPECT_EQ(automatic.x.range.low, 1e9);
    EXPECT_EQ(automatic.x.range.high, 2e9);
    EXPECT_LT(automatic.y.range.low, -20);
    EXPECT_GT(automatic.y.range.high, -20);
    EXPECT_LT(automatic.y.range.high - automatic.y.range.low, 1);

    const ChartAxes scaled = ChartAxesFor(curves, series, ChartKind::LogMagnitude, manual, zoom, 400, {48, 30});
    EXPECT_EQ(scaled.x.range.high, 2e9);
    EXPECT_EQ(scaled.y.range.low, -70);
    EXPECT_EQ(scaled.y.range.high, 10);

    // The zoom rectangle is in pixels, so the mapping must be built from the axes it is drawn on.
    // Here a pixel is 10 MHz wide and 1 dB high: the corner (50, 40) is 1.5 GHz and 10 - 40 = -30
    // dB.
    const PlotMapping mapping({0, 0, 100, 80}, scaled.x.range, scaled.y.range);
    ASSERT_TRUE(zoom.ZoomToRectangle(mapping, {0, 0}, {50, 40}, false));
    // The manual scale is passed again, so a low end of -30 instead of -70 shows that the zoom
    // wins over it.
    const ChartAxes zoomed = ChartAxesFor(curves, series, ChartKind::LogMagnitude, manual, zoom, 400, {48, 30});
    EXPECT_DOUBLE_EQ(zoomed.x.range.high, 1.5e9);
    EXPECT_DOUBLE_EQ(zoomed.y.range.low, -30);

    const ChartAxes smith = ChartAxesFor(curves, ComputeSeries(curves, ChartKind::Smith, {}), ChartKind::Smith, manual,
                                         {}, 400, {48, 30});
    // The Smith chart keeps -1 to 1 on both axes; the manual limits of 10 and -70 must not reach
    // it.
    EXPECT_EQ(smith.x.range.low, -1.0);
    EXPECT_EQ(smith.y.range.high, 1.0);
}

TEST(ValueScale, ManualAxesFromTopAndBottomOrAReferenceLevel)
{
    struct Case {
        const char* name;
        ValueScale scale;
        AxisRange range;
        double step, origin;
    };
    using Mode = ValueScale::Mode;
    using Position = ValueScale::Position;
    // A reference scale covers ten divisions. At the top, -3 reaches down to -3 - 10 * 10 = -103;
    // at the centre five divisions lie on each side, 5 * 45 = 225; at the bottom, 1 + 10 * 0.5 =
    // 6. The reference level becomes the origin, so that a tick falls on it. Top and bottom alone
    // fix no step, which stays 0.
    const Case cases[] = {
        {"top and bottom", {Mode::TopAndBottom, 5, -45}, {-45, 5}, 0, 0},
        {"reference at the top", {Mode::ReferenceLevel, 0, 0, -3, 10, Position::Top}, {-103, -3}, 10, -3},
        {"reference at the centre", {Mode::ReferenceLevel, 0, 0, 0, 45, Position::Centre}, {-225, 225}, 45, 0},
        {"reference at the bottom", {Mode::ReferenceLevel, 0, 0, 1, 0.5, Position::Bottom}, {1, 6}, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueScaleProblem(c.scale), L"");
        const std::optional<ScaledAxis> axis = ManualValueAxis(c.scale);
        // The optional is dereferenced below, so an empty one must end the test here.
        ASSERT_TRUE(axis.has_value());
        EXPECT_DOUBLE_EQ(axis->range.low, c.range.low);
        EXPECT_DOUBLE_EQ(axis->range.high, c.range.high);
        EXPECT_EQ(axis->step, c.step);
        EXPECT_EQ(axis->origin, c.origin);
    }
    EXPECT_FALSE(ManualValueAxis(DefaultValueScale(ChartKind::Phase)).has_value());  // automatic
}

TEST(ValueScale, UnusableScalesAreRefusedWithTheirReason)
{
    struct Case {
        ValueScale scale;
        std::wstring problem;
    };
    using Mode = ValueScale::Mode;
    // Equal limits are refused like reversed ones, as neither leaves a positive span. Near 1e9
    // neighbouring doubles lie about 1.2e-7 apart, so ten divisions of 1e-9 would vanish when
    // added to the level. The automatic row has no problem text despite its NaNs, because its
    // numbers are not used.
    const Case cases[] = {
        {{Mode::TopAndBottom, -10, -10}, L"The top must be above the bottom."},
        {{Mode::TopAndBottom, -20, 0}, L"The top must be above the bottom."},
        {{Mode::TopAndBottom, NAN, 0}, L"The values must be numbers."},
        {{Mode::ReferenceLevel, 0, 0, 0, 0}, L"The units per division must be more than 0."},
        {{Mode::ReferenceLevel, 0, 0, 0, -5}, L"The units per division must be more than 0."},
        {{Mode::ReferenceLevel, 0, 0, 1e9, 1e-9}, L"The units per division are too small for the reference level."},
        {{Mode::ReferenceLevel, 0, 0, INFINITY, 1}, L"The values must be numbers."},
        {{Mode::Automatic, NAN, NAN, NAN, NAN}, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueScaleProblem(c.scale), c.problem);
        // This holds for the automatic row too: a missing manual axis does not by itself mean an
        // unusable scale, which the problem text tells.
        EXPECT_FALSE(ManualValueAxis(c.scale).has_value());
    }
}

} // namespace
