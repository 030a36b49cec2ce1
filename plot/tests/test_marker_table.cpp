/*
 * Checks the table that compares several traces at several markers, and the helpers around it.
 * SeriesAt reads one series at any frequency, between points too, and ComputeMarkerTable gathers
 * such readings into a row for each marker. The first trace is the edited one, against which the
 * others are compared, and the first marker is the reference for the later ones. The remaining
 * tests cover the wording of values, the point a dragged marker lands on, the overlay styles and
 * the way back from curves to an ExchangeTrace.
 */
#include "plot/marker_table.h"
#include "plot/overlay_style.h"
#include "plot_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Complex = std::complex<double>;

/// A one-series chart of the given frequencies and values on a dB chart.
struct Chart {
    TraceCurves curves;
    std::vector<ChartSeries> series;

    Chart(const std::vector<double>& frequencies, const std::vector<Complex>& values, ChartKind kind = ChartKind::LogMagnitude,
          const ChartOptions& options = {})
    {
        curves = CurvesFromDataLines(DataLinesOf(frequencies, values), 1);
        series = ComputeSeries(curves, kind, options);
    }
    // Hands out pointers to this object's own members, so the Chart has to outlive the trace and
    // stay where it is.
    ChartTrace Trace() const { return {&curves, &series}; }
};

// A real value of the given level, as amplitude: -20 dB gives 0.1.
Complex Db(double decibels)
{
    return {std::pow(10.0, decibels / 20), 0.0};
}

struct SeriesAtCase {
    const char* name;
    std::vector<double> frequencies;
    std::vector<Complex> values;
    double at;
    // Empty where the series must give no reading at that frequency.
    std::optional<double> expected;  // dB
};

class SeriesAtTest : public testing::TestWithParam<SeriesAtCase> { };

TEST_P(SeriesAtTest, ReadsTheCurveWhereItHasPoints)
{
    const SeriesAtCase& c = GetParam();
    const Chart chart(c.frequencies, c.values);
    const std::optional<SeriesReading> reading = SeriesAt(chart.series[0], chart.curves.curves[0], c.at);
    ASSERT_EQ(reading.has_value(), c.expected.has_value());
    if (c.expected) {
        EXPECT_NEAR(reading->y, *c.expected, 1e-6);
        EXPECT_DOUBLE_EQ(reading->x, c.at);
    }
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits. In the second case a quarter of the way from -10 to -20 dB is -12.5; interpolating the
// magnitudes instead would give about -11.6 dB.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesAtTest,
    testing::Values(SeriesAtCase{"AtAPoint", {1e9, 2e9, 3e9}, {Db(-10), Db(-20), Db(-30)}, 2e9, -20.0},
                    SeriesAtCase{"BetweenLinearInTheChartsUnit", {1e9, 2e9}, {Db(-10), Db(-20)}, 1.25e9, -12.5},
                    SeriesAtCase{"BelowTheFirst", {1e9, 2e9}, {Db(-10), Db(-20)}, 0.5e9, std::nullopt},
                    SeriesAtCase{"AboveTheLast", {1e9, 2e9}, {Db(-10), Db(-20)}, 2.5e9, std::nullopt},
                    SeriesAtCase{"BesideAGap", {1e9, 2e9, 3e9}, {Db(-10), Complex(NAN, 0), Db(-30)}, 2.5e9, std::nullopt},
                    // -inf dB is read at its own frequency only: no line runs to it.
                    SeriesAtCase{"BesideAZero", {1e9, 2e9}, {Db(-10), Complex(0, 0)}, 1.5e9, std::nullopt},
                    SeriesAtCase{"OnePoint", {1e9}, {Db(-3)}, 1e9, -3.0},
                    // Frequencies out of order: the first pair in line order that holds it.
                    SeriesAtCase{"OutOfOrder", {3e9, 1e9, 2e9}, {Db(-30), Db(-10), Db(-20)}, 1.5e9, -15.0},
                    SeriesAtCase{"NotANumber", {1e9, 2e9}, {Db(-10), Db(-20)}, NAN, std::nullopt}),
    [](const testing::TestParamInfo<SeriesAtCase>& info) { return info.param.name; });

TEST(MarkerTable, ReadsEveryTraceAtEveryMarkerWithItsDifferenceToTheEditedOne)
{
    const Chart edited({1e9, 2e9, 3e9}, {Db(-10), Db(-20), Db(-30)});
    const Chart overlay({1.5e9, 2.5e9}, {Db(-11), Db(-21)});
    const ChartTrace traces[] = {edited.Trace(), overlay.Trace()};
    // The markers are deliberately not in order of frequency: the first in the list is the
    // reference, not the lowest.
    const double markers[] = {2e9, 1e9, 2.25e9};
    MarkerTable table;
    ComputeMarkerTable(traces, ChartKind::LogMagnitude, {}, markers, table);

    // Says where the readings of each trace begin within a row, with the total at the end. Each
    // trace has one series here, so trace 0 starts at 0, trace 1 at 1, and a row holds 2.
    ASSERT_EQ(table.firstReading, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(table.rows.size(), 3U);
    // Marker 1 at 2 GHz: -20 dB; the overlay there -16 dB, 4 dB above.
    EXPECT_NEAR(table.rows[0].readings[0].at->y, -20.0, 1e-5);
    EXPECT_FALSE(table.rows[0].readings[0].delta.has_value());
    EXPECT_NEAR(table.rows[0].readings[1].at->y, -16.0, 1e-5);
    EXPECT_NEAR(*table.rows[0].readings[1].delta, 4.0, 1e-5);
    // At 1 GHz the overlay has no value: no reading, no difference.
    EXPECT_FALSE(table.rows[1].readings[1].at.has_value());
    EXPECT_FALSE(table.rows[1].readings[1].delta.has_value());
    // Against marker 1: the frequency and the edited trace's value.
    EXPECT_DOUBLE_EQ(table.rows[1].frequencyFromFirst, -1e9);
    // At 1 GHz the edited trace reads -10 dB, 10 above the -20 at marker 1. At 2.25 GHz it reads
    // -22.5, which is 2.5 below.
    EXPECT_NEAR(*table.rows[1].valueFromFirst, 10.0, 1e-5);
    EXPECT_NEAR(*table.rows[2].valueFromFirst, -2.5, 1e-5);

    // Computed again into the same table: nothing left over from before.
    const double one[] = {3e9};
    // Fewer traces and fewer markers than before, so both the rows and the readings within a row
    // have to shrink.
    ComputeMarkerTable(std::span(traces, 1), ChartKind::LogMagnitude, {}, one, table);
    ASSERT_EQ(table.rows.size(), 1U);
    EXPECT_EQ(table.rows[0].readings.size(), 1U);
}

TEST(MarkerTable, PhaseDifferencesAreWrappedUnlessTheChartUnwraps)
{
    const auto degrees = [](double angle) { return std::polar(1.0, angle * std::numbers::pi / 180); };
    for (const bool unwrap : {false, true}) {
        // The same options go to the series and to the table, since the table has to know whether
        // the phases it subtracts were unwrapped.
        ChartOptions options;
        options.unwrapPhase = unwrap;
        const Chart edited({1e9, 2e9}, {degrees(170), degrees(170)}, ChartKind::Phase, options);
        const Chart overlay({1e9, 2e9}, {degrees(-170), degrees(-170)}, ChartKind::Phase, options);
        const ChartTrace traces[] = {edited.Trace(), overlay.Trace()};
        const double markers[] = {1e9};
        MarkerTable table;
        ComputeMarkerTable(traces, ChartKind::Phase, options, markers, table);
        // -170 less 170 is -340, which is +20 once wrapped.
        EXPECT_NEAR(*table.rows[0].readings[1].delta, unwrap ? -340.0 : 20.0, 1e-6) << unwrap;
    }
}

TEST(MarkerTable, ValuesAreToldInTheChartsUnit)
{
    // The last digit follows the stored double, not the written decimal: -12.345 is stored
    // slightly beyond the half and gives -12.35, while 1.2345 is stored slightly below it and
    // gives 1.234. The third argument asks for a plus sign, as a difference needs.
    EXPECT_EQ(ChartValueText(ChartKind::LogMagnitude, -12.345), L"-12.35 dB");
    EXPECT_EQ(ChartValueText(ChartKind::LogMagnitude, 0.42, true), L"+0.42 dB");
    EXPECT_EQ(ChartValueText(ChartKind::LogMagnitude, -INFINITY), L"-inf dB");
    EXPECT_EQ(ChartValueText(ChartKind::Phase, 45), L"45.00\u00B0");
    EXPECT_EQ(ChartValueText(ChartKind::GroupDelay, 1.2345), L"1.234 ns");
    EXPECT_EQ(SmithReadingText({0.5, -0.25}), L"0.5000 - j0.2500");
}

TEST(MarkerTable, TheNearestPointIsWhereADraggedMarkerLands)
{
    const Chart chart({1e9, 2e9, 3e9}, {Db(-1), Db(-2), Db(-3)});
    EXPECT_EQ(NearestPointFrequency(chart.curves.curves[0], 2.4e9), 2e9);
    // Beyond the ends the marker stops at the last point. A curve without points gives no
    // frequency at all.
    EXPECT_EQ(NearestPointFrequency(chart.curves.curves[0], 9e9), 3e9);
    EXPECT_FALSE(NearestPointFrequency({}, 1e9).has_value());
}

TEST(OverlayStyle, EveryOverlayHasAHueAndADashOfItsOwn)
{
    // Sets drop duplicates, so a set as large as the number of overlays proves that no two styles
    // share that colour or dash pattern.
    std::set<std::uint32_t> light;
    std::set<std::uint32_t> dark;
    std::set<std::vector<double>> dashes;
    for (std::size_t index = 0; index < kMaxOverlays; ++index) {
        const OverlayStyle& style = OverlayStyleOf(index);
        light.insert(style.lightRgb);
        dark.insert(style.darkRgb);
        const std::size_t count = DashCount(style);
        // A pattern is made of pairs, a dash and the space after it. Only the first DashCount
        // entries of the array belong to it, so the rest is kept out of the comparison.
        EXPECT_EQ(count % 2, 0U);
        dashes.insert(std::vector<double>(style.dashes.begin(), style.dashes.begin() + static_cast<std::ptrdiff_t>(count)));
    }
    EXPECT_EQ(light.size(), kMaxOverlays);
    EXPECT_EQ(dark.size(), kMaxOverlays);
    EXPECT_EQ(dashes.size(), kMaxOverlays);
    // An index past the last style starts again from the first. The addresses are compared to show
    // that it is the same entry and not an equal copy.
    EXPECT_EQ(&OverlayStyleOf(kMaxOverlays), &OverlayStyleOf(0));
}

TEST(TraceOfCurves, PairsTheCurvesWhereTheyShareTheirFrequencies)
{
    // The lines alternate between the curves: -1 and -3 dB go to the first, -2 and -4 dB to the
    // second.
    TraceCurves curves = CurvesFromDataLines(DataLinesOf({1e9, 1e9, 2e9, 2e9}, {Db(-1), Db(-2), Db(-3), Db(-4)}), 2);
    ExchangeTrace trace;
    TraceOfCurves(curves, trace);
    EXPECT_EQ(trace.valuesPerFrequency, 2);
    EXPECT_EQ(trace.frequencies, (std::vector<double>{1e9, 2e9}));
    EXPECT_NEAR(std::abs(trace.values[1][1]), Db(-4).real(), 1e-6);
    // The second curve short of a point: the first alone.
    curves.curves[1].pop_back();
    // The trace still holds two values per frequency from the call above, so the second list must
    // be emptied and not merely left unused.
    TraceOfCurves(curves, trace);
    EXPECT_EQ(trace.valuesPerFrequency, 1);
    EXPECT_TRUE(trace.values[1].empty());
}

} // namespace
