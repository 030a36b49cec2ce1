/*
 * Checks the way from a response value to a pixel and back. Data lines become curves, the curves
 * become a chart series, and a PlotMapping places its samples in one fixed plot area. The Smith
 * chart tests take the same path through SmithMapping, then hold the grid circles and label
 * positions against reflections worked out from impedances. The expected pixels are derived by
 * hand from kArea, so a change to that rectangle means working them out again.
 */
#include "plot/plot_mapping.h"

#include "plot/chart_series.h"
#include "plot/rf_math.h"
#include "plot/smith_grid.h"
#include "plot/tests/plot_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// A 1200 x 800 image with a margin round the plot area.
constexpr PlotRect kArea{60, 20, 1100, 740};

struct LandingCase {
    const char* name;
    ChartKind kind;
    Complex value;         // the response value of the one point
    AxisRange valueAxis;
    double expectedPy;     // where its value lands
};

// The area runs from y = 20 down to 20 + 740 = 760. A phase of +90 on ±180 is (180 - 90) / 360 = a
// quarter of the way down, 185 pixels. A reflection of 0.5 has the VSWR 1.5 / 0.5 = 3, the middle
// of 1..5, so 370 pixels down.
const LandingCase kLandings[] = {
    {"0 dB at the top of 0..-40 dB", ChartKind::LogMagnitude, {1, 0}, {-40, 0}, 20},
    {"-20 dB half way down", ChartKind::LogMagnitude, {0.1, 0}, {-40, 0}, 20 + 370},
    {"-20 dB, a reflection of 0.1 the other way", ChartKind::LogMagnitude, {0, -0.1}, {-40, 0}, 390},
    {"+90 degrees a quarter from the top of ±180", ChartKind::Phase, {0, 0.5}, {-180, 180}, 20 + 185},
    {"-90 degrees a quarter from the bottom", ChartKind::Phase, {0, -2}, {-180, 180}, 20 + 555},
    {"VSWR 3 on 1..5", ChartKind::Vswr, {0.5, 0}, {1, 5}, 20 + 370},
    {"imaginary part", ChartKind::RealImaginary, {0, -1}, {-1, 1}, 760},
};

TEST(PlotMapping, WhereValuesLandOnTheValueAxis)
{
    for (const LandingCase& c : kLandings) {
        SCOPED_TRACE(c.name);
        const TraceCurves curves = CurvesFromDataLines(DataLinesOf({2e9}, {c.value}), 1);
        // The real/imaginary chart's last series is the imaginary part, which back() picks: -1
        // lands on the bottom edge at 760, where the real part 0 would land at 390.
        const ChartSeries series = ComputeSeries(curves, c.kind, {}).back();
        const PlotMapping mapping(kArea, {1e9, 3e9}, c.valueAxis);
        // 2 GHz is the middle of 1..3 GHz, so x is the left edge plus half of 1100 for every case.
        EXPECT_NEAR(mapping.X(series.samples[0].x), 60 + 550, 1e-9);
        EXPECT_NEAR(mapping.Y(series.samples[0].y), c.expectedPy, 1e-4);
    }
}

TEST(PlotMapping, PixelsMapBackToData)
{
    const PlotMapping mapping(kArea, {1e9, 3e9}, {-40, 10});
    // 4 GHz lies beyond the axis, at pixel 60 + 1.5 * 1100 = 1710. It must come back unchanged, so
    // neither direction may clamp to the area.
    for (const double x : {1e9, 1.7e9, 3e9, 4e9})
        EXPECT_NEAR(mapping.DataX(mapping.X(x)), x, 1e-3);
    for (const double y : {-40.0, -3.25, 10.0})
        EXPECT_NEAR(mapping.DataY(mapping.Y(y)), y, 1e-9);
    // The low end of the value axis is at the larger y, because pixels count downwards.
    EXPECT_DOUBLE_EQ(mapping.Y(-40), 760);
    EXPECT_DOUBLE_EQ(mapping.X(1e9), 60);
}

struct SmithCase {
    const char* name;
    Complex gamma;
    double px, py;
};

// The Smith chart in the same area: a circle of radius 370 round (610, 390).
const SmithCase kSmithLandings[] = {
    {"0 at the centre", {0, 0}, 610, 390},
    {"+1 at the right edge", {1, 0}, 980, 390},
    {"-1 at the left edge", {-1, 0}, 240, 390},
    {"+j at the top", {0, 1}, 610, 20},
    {"-j at the bottom", {0, -1}, 610, 760},
};

TEST(SmithMapping, WhereReflectionsLand)
{
    // The square has the side 740, the shorter of the two, and is centred in the width: 60 + 1100
    // / 2 = 610. Reflections from -1 to 1 span that side, so one unit is 370 pixels.
    const PlotMapping mapping = SmithMapping(kArea);
    // Unequal sides would scale the two parts of a reflection differently and draw the grid's
    // circles as ellipses.
    EXPECT_DOUBLE_EQ(mapping.Area().width, mapping.Area().height);
    for (const SmithCase& c : kSmithLandings) {
        SCOPED_TRACE(c.name);
        const TraceCurves curves = CurvesFromDataLines(DataLinesOf({1e9}, {c.gamma}), 1);
        // at() throws when there is no series or sample, so an empty result fails the test instead
        // of reading past the end.
        const ChartSample sample = ComputeSeries(curves, ChartKind::Smith, {}).at(0).samples.at(0);
        EXPECT_NEAR(mapping.X(sample.x), c.px, 1e-9);
        EXPECT_NEAR(mapping.Y(sample.y), c.py, 1e-9);
    }
}

TEST(SmithGrid, ImpedancesLieOnTheirCircles)
{
    // 50 + j50 ohm: normalised 1 + j1, on the unit-resistance and unit-reactance circles.
    const Complex gamma = ReflectionFromImpedance({50, 50}, 50.0);
    // The reflection here is j / (2 + j) = 0.2 + 0.4j. The resistance circle has its centre at 0.5
    // and the radius 0.5, and the distance between them is |-0.3 + 0.4j| = 0.5.
    const GridCircle resistance = ConstantResistanceCircle(1.0);
    const GridCircle reactance = ConstantReactanceCircle(1.0);
    EXPECT_NEAR(std::abs(gamma - Complex(resistance.cx, resistance.cy)), resistance.r, 1e-12);
    EXPECT_NEAR(std::abs(gamma - Complex(reactance.cx, reactance.cy)), reactance.r, 1e-12);
    // In pixels too: as far from the circle's centre as its radius.
    const PlotMapping mapping = SmithMapping(kArea);
    // Subtracting two mapped points cancels the offset of the area and leaves only the scale. The
    // flipped sign of dy does not matter to hypot.
    const double dx = mapping.X(gamma.real()) - mapping.X(resistance.cx);
    const double dy = mapping.Y(gamma.imag()) - mapping.Y(resistance.cy);
    EXPECT_NEAR(std::hypot(dx, dy), resistance.r * 370, 1e-9);

    for (const double value : SmithGridValues()) {
        SCOPED_TRACE(value);
        for (const double x : {value, -value}) {
            const GridCircle circle = ConstantReactanceCircle(x);
            // The resistance 0.7 is only a sample: a reactance circle holds the reflections of
            // every resistance with that reactance.
            const Complex onIt = ReflectionFromImpedance({50 * 0.7, 50 * x}, 50.0);
            EXPECT_NEAR(std::abs(onIt - Complex(circle.cx, circle.cy)), circle.r, 1e-12);
            const Complex label = SmithLabelPosition(false, x);
            EXPECT_NEAR(std::abs(label), 1.0, 1e-12);  // on the rim
            EXPECT_NEAR(std::abs(label - Complex(circle.cx, circle.cy)), circle.r, 1e-12);
        }
        const GridCircle circle = ConstantResistanceCircle(value);
        // The roles are swapped here: the resistance is fixed by the circle and the reactance of
        // -3 is the free choice.
        const Complex onIt = ReflectionFromImpedance({50 * value, -50 * 3.0}, 50.0);
        EXPECT_NEAR(std::abs(onIt - Complex(circle.cx, circle.cy)), circle.r, 1e-12);
        const Complex label = SmithLabelPosition(true, value);
        // Resistance labels stand exactly on the real axis, so this is compared without a
        // tolerance.
        EXPECT_EQ(label.imag(), 0.0);
        EXPECT_NEAR(std::abs(label - Complex(circle.cx, circle.cy)), circle.r, 1e-12);
    }
}

} // namespace
