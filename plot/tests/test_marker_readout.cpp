/*
 * Checks the text shown for a marker and the search for the sample it stands on. MarkerReadout
 * takes a line number of the control, finds the point on that line and words its value for the
 * chart kind; it can also use series that were computed before. NearestSample goes from a mouse
 * position to a sample, SampleOnLine from a line to a sample. WrapReadout then breaks the finished
 * text to the width at hand.
 */
#include "plot/marker_readout.h"

#include "plot/rf_math.h"
#include "plot/tests/plot_test_traces.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

struct ReadoutCase {
    const char* name;
    ChartKind kind;
    Complex value;
    std::wstring readout;
};

// The Smith value is built backwards from Z = 50 + j25 at 50 ohms. Its magnitude is 0.2425, so the
// VSWR is 1.2425 / 0.7575 = 1.64 and the return loss 12.30 dB. The phase just short of zero is
// about -0.000006 degrees, which must not show as "-0.00".
const ReadoutCase kReadouts[] = {
    {"dB", ChartKind::LogMagnitude, {0.1, 0}, L"1.500 GHz   -20.00 dB"},
    {"zero in dB", ChartKind::LogMagnitude, {0, 0}, L"1.500 GHz   -inf dB"},
    {"phase", ChartKind::Phase, {0, 0.5}, L"1.500 GHz   90.00\u00B0"},
    {"phase just short of zero", ChartKind::Phase, {1, -1e-7}, L"1.500 GHz   0.00\u00B0"},
    {"parts", ChartKind::RealImaginary, {0.5, -0.25}, L"1.500 GHz   0.5000 - j0.2500"},
    {"VSWR", ChartKind::Vswr, {0, -0.5}, L"1.500 GHz   VSWR 3.00"},
    {"VSWR of a short", ChartKind::Vswr, {-1, 0}, L"1.500 GHz   VSWR inf"},
    {"Smith", ChartKind::Smith, ReflectionFromImpedance({50, 25}, 50.0),
     L"1.500 GHz   Z = 50.00 + j25.00 \u03A9   VSWR 1.64   RL 12.30 dB"},
    {"Smith, a short", ChartKind::Smith, {-1, 0}, L"1.500 GHz   Z = 0.00 + j0.00 \u03A9   VSWR inf   RL 0.00 dB"},
    {"Smith, an open", ChartKind::Smith, {1, 0}, L"1.500 GHz   Z = inf \u03A9   VSWR inf   RL 0.00 dB"},
};

TEST(MarkerReadout, ReadoutsOfEveryChart)
{
    for (const ReadoutCase& c : kReadouts) {
        SCOPED_TRACE(c.name);
        // The point on the control's line 2, after one on line 1.
        const TraceCurves curves = CurvesFromDataLines(DataLinesOf({1e9, 1.5e9}, {{1, 0}, c.value}), 1);
        EXPECT_EQ(MarkerReadout(curves, c.kind, {}, 2), c.readout);
        EXPECT_EQ(MarkerReadout(curves, c.kind, {}, 3), L"");  // no point on that line
    }
}

TEST(MarkerReadout, UnwrappedPhaseAndGroupDelayComeFromTheWholeCurve)
{
    const TraceCurves curves = DelayLineOf(201, 1e9, 5e6, 1e-9);
    EXPECT_EQ(MarkerReadout(curves, ChartKind::GroupDelay, {}, 101), L"1.500 GHz   1.000 ns");
    // The same from the series a chart keeps; series that do not fit read nothing.
    EXPECT_EQ(MarkerReadout(curves, ChartKind::GroupDelay, {}, 101, ComputeSeries(curves, ChartKind::GroupDelay, {})),
              L"1.500 GHz   1.000 ns");
    // With an empty list of series the frequency still comes from the curve, but the delay has no
    // source and reads nan.
    EXPECT_EQ(MarkerReadout(curves, ChartKind::GroupDelay, {}, 101, {}), L"1.500 GHz   nan ns");
    // Three quarters of a turn after the first point, which reads 0 degrees.
    EXPECT_EQ(MarkerReadout(curves, ChartKind::Phase, {false, 50.0, {}}, 151), L"1.750 GHz   90.00\u00B0");
    EXPECT_EQ(MarkerReadout(curves, ChartKind::Phase, {true, 50.0, {}}, 151), L"1.750 GHz   -270.00\u00B0");
}

TEST(MarkerReadout, TwoValuesReadOneLineEachFromEitherLineOfThePair)
{
    std::vector<DataLineValues> lines = DataLinesOf({1e9, 1e9, 2e9, 2e9}, {0.1, 0.5, 1, 0.01});
    lines[1].carriesFrequency = lines[3].carriesFrequency = false;
    const TraceCurves curves = CurvesFromDataLines(lines, 2);
    const std::wstring expected = L"Value 1: 2.000 GHz   0.00 dB\nValue 2: 2.000 GHz   -40.00 dB";
    EXPECT_EQ(MarkerReadout(curves, ChartKind::LogMagnitude, {}, 3), expected);
    EXPECT_EQ(MarkerReadout(curves, ChartKind::LogMagnitude, {}, 4), expected);
}

TEST(MarkerReadout, NearestSampleAndSampleOnLine)
{
    ChartSeries first;
    // The fields are x, y, line, then the gap and clipped flags. The lines alternate between the
    // two series, so a line number belongs to one of them only.
    first.samples = {{10, 10, 1}, {20, 20, 3, true}, {30, 30, 5}};
    ChartSeries second;
    second.samples = {{20, 21, 2}, {40, -INFINITY, 4, false, true}};
    const std::vector<ChartSeries> series = {first, second};
    const PlotMapping mapping({0, 0, 100, 100}, {0, 100}, {0, 100});  // y upside down

    struct Case {
        double px, py;
        std::optional<std::size_t> series, sample;
    };
    // With y turned over, a sample at y = 20 is drawn at pixel 80. The second case points exactly
    // at the gap of the first series, yet finds the sample of the second series one pixel above.
    // The clipped sample is drawn at pixel 100, 3 pixels below the mouse.
    const Case cases[] = {
        {11, 90, 0, 0},
        {20, 80, 1, 0},           // the gap beside it is not drawn, so not found
        {29, 71, 0, 2},
        {40, 97, 1, 1},           // a clipped sample sits on the bottom edge
        {70, 50, std::nullopt, std::nullopt},  // nothing within 10 pixels
    };
    for (const Case& c : cases) {
        const std::optional<SampleRef> found = NearestSample(series, mapping, c.px, c.py, 10.0);
        ASSERT_EQ(found.has_value(), c.series.has_value()) << c.px << "," << c.py;
        if (found) {
            EXPECT_EQ(found->series, *c.series) << c.px << "," << c.py;
            EXPECT_EQ(found->sample, *c.sample) << c.px << "," << c.py;
        }
    }

    EXPECT_EQ(SampleOnLine(first, 5), 2u);
    EXPECT_EQ(SampleOnLine(first, 3), 1u);  // a gap still stands on its line
    EXPECT_EQ(SampleOnLine(first, 2), std::nullopt);
    EXPECT_EQ(SampleOnLine(second, 99), std::nullopt);
}

TEST(MarkerReadout, ReadoutsWrapWhereTheirPartsMeet)
{
    // 10 pixels a character.
    const LabelWidth width = [](std::wstring_view text) { return 10.0 * static_cast<double>(text.size()); };
    const std::wstring smith = L"1.500 GHz   Z = 50.00 + j25.00 \u03A9   VSWR 1.64   RL 12.30 dB";
    struct Case {
        std::wstring readout;
        double width;
        std::vector<std::wstring> lines;
    };
    // A line may break at the three spaces between parts, never at the single spaces inside one.
    // The whole Smith readout is 58 characters, 580 pixels. At 400 the first two parts take 320
    // and a third would make 440. At 200 the impedance fills the width exactly and still fits. A
    // newline in the text always starts a new line, and empty text gives one empty line.
    const Case cases[] = {
        {smith, 1000, {smith}},
        {smith, 400, {L"1.500 GHz   Z = 50.00 + j25.00 \u03A9", L"VSWR 1.64   RL 12.30 dB"}},
        {smith, 200, {L"1.500 GHz", L"Z = 50.00 + j25.00 \u03A9", L"VSWR 1.64", L"RL 12.30 dB"}},
        {L"Value 1: 1.500 GHz   -20.00 dB\nValue 2: 1.500 GHz   -3.00 dB", 200,
         {L"Value 1: 1.500 GHz", L"-20.00 dB", L"Value 2: 1.500 GHz", L"-3.00 dB"}},
        {L"", 100, {L""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapReadout(c.readout, c.width, width), c.lines) << c.width;
}

} // namespace
