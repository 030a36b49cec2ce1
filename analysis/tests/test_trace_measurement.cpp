/*
 * Checks measurements on a trace's curve in decibels: its extremes, whether it is a peak or a
 * notch, and the bandwidth and Q around a point. MeasureTrace goes from a trace to all of these in
 * one call, while DecibelCurveOf, the index searches and BandwidthAround do it in steps for a
 * point of the caller's choice. The expected crossings come from Bisect, which works on the
 * continuous function and so is independent of the sampled points. Crossings that do not exist are
 * reported as absent values, not as errors.
 */
#include "analysis/marker_search.h"
#include "analysis/trace_measurement.h"
#include "analysis/tests/analysis_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

constexpr double kCentre = 2e9;
// The half-power points lie 2e9 / 50 = 40 MHz apart.
constexpr double kQ = 50.0;

/// A resonance: 1 / (1 + j Q (f/f0 - f0/f)), at 0 dB on f0, -3.01 dB at f0/(2Q) either side.
Complex Resonance(double f)
{
    // On the centre the bracket is 0 and the value exactly 1. The frequency must not be 0, because
    // it is a divisor.
    return 1.0 / Complex(1.0, kQ * (f / kCentre - kCentre / f));
}

/// A notch of -20 dB at f0.
Complex Notch(double f)
{
    // On the centre this is 1 - 0.9 = 0.1, or -20 dB; far from it the resonance fades and the
    // value approaches 1, or 0 dB.
    return 1.0 - 0.9 * Resonance(f);
}

/// Where 20 log10|value(f)| crosses the level between a and b (one side of
/// it at each), by bisection on the function itself.
double Bisect(const std::function<Complex(double)>& value, double level, double a, double b)
{
    const auto above = [&](double f) { return 20.0 * std::log10(std::abs(value(f))) > level; };
    const bool aAbove = above(a);
    // The middle replaces the end on its own side of the level, so the crossing stays between a
    // and b. 200 halvings are far more than a double can resolve; the ends stop moving well before
    // that.
    for (int i = 0; i < 200; ++i) {
        const double middle = (a + b) / 2.0;
        (above(middle) == aAbove ? a : b) = middle;
    }
    return (a + b) / 2.0;
}

TEST(TraceMeasurement, AResonancesBandwidthAndQ)
{
    // 2001 points over 400 MHz lie 200 kHz apart and place one exactly on the centre, so the
    // maximum's frequency can be compared for equality.
    const ExchangeTrace trace = TraceOf(Frequencies(1.8e9, 2.2e9, 2001), Resonance);
    const Outcome<TraceMeasurement> measured = MeasureTrace(trace);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->kind, ExtremumKind::Peak);
    EXPECT_NEAR(measured->maxDb, 0.0, 1e-12);
    EXPECT_EQ(measured->maxFrequency, kCentre);
    // The curve is symmetric in the ratio f/f0, not in f: at 1.8 GHz the bracket is -0.211, at 2.2
    // GHz 0.191, so the lower end is further down.
    EXPECT_EQ(measured->minFrequency, 1.8e9);
    EXPECT_NEAR(measured->minDb, 20.0 * std::log10(std::abs(Resonance(1.8e9))), 1e-12);
    const Bandwidth& bandwidth = measured->bandwidth;
    EXPECT_EQ(bandwidth.centre, kCentre);
    // No level was passed, and the default is 3 dB below the peak.
    EXPECT_NEAR(bandwidth.level, -3.0, 1e-12);
    const double lower = Bisect(Resonance, -3.0, 1.8e9, kCentre);
    const double upper = Bisect(Resonance, -3.0, kCentre, 2.2e9);
    // Linear in dB between points 200 kHz apart: within a few kHz.
    ASSERT_TRUE(bandwidth.lower && bandwidth.upper && bandwidth.bandwidth && bandwidth.q);
    EXPECT_NEAR(*bandwidth.lower, lower, 5e3);
    EXPECT_NEAR(*bandwidth.upper, upper, 5e3);
    EXPECT_EQ(*bandwidth.bandwidth, *bandwidth.upper - *bandwidth.lower);
    EXPECT_EQ(*bandwidth.q, kCentre / *bandwidth.bandwidth);
    // Half-power points of this resonance lie f0/Q apart, at -3.0103 dB.
    EXPECT_NEAR(*bandwidth.q, kCentre / (upper - lower), 0.05);
    // Measured at exactly -3 dB instead of -3.0103 dB the width is slightly smaller and Q about
    // 50.12, hence the wider tolerance.
    EXPECT_NEAR(*bandwidth.q, kQ, 0.2);
}

TEST(TraceMeasurement, ANotchIsMeasuredAboveItsMinimum)
{
    const ExchangeTrace trace = TraceOf(Frequencies(1.8e9, 2.2e9, 2001), Notch);
    const Outcome<TraceMeasurement> measured = MeasureTrace(trace, 6.0);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->kind, ExtremumKind::Notch);
    EXPECT_NEAR(measured->minDb, -20.0, 1e-9);
    EXPECT_EQ(measured->bandwidth.centre, kCentre);
    // For a notch the level counts upwards from the minimum: -20 + 6 = -14 dB.
    EXPECT_NEAR(measured->bandwidth.level, -14.0, 1e-9);
    ASSERT_TRUE(measured->bandwidth.lower && measured->bandwidth.upper);
    EXPECT_NEAR(*measured->bandwidth.lower, Bisect(Notch, -14.0, 1.8e9, kCentre), 5e3);
    EXPECT_NEAR(*measured->bandwidth.upper, Bisect(Notch, -14.0, kCentre, 2.2e9), 5e3);
}

TEST(TraceMeasurement, CrossingsInterpolateLinearlyInDecibels)
{
    // -12, -6, 0, -6, -12 dB: the -3 dB points halfway between the peak and
    // its neighbours in dB, and the -6 dB points on the neighbours themselves.
    const ExchangeTrace trace =
        TraceOf({1e9, 2e9, 3e9, 4e9, 5e9},
                {Complex(0.25, 0), Complex(0.5, 0), Complex(1, 0), Complex(0.5, 0), Complex(0.25, 0)});
    const Outcome<TraceMeasurement> measured = MeasureTrace(trace, 3.0);
    ASSERT_TRUE(measured);
    const double sixDb = 20.0 * std::log10(2.0);
    // One step to a neighbour is 6.0206 dB over 1 GHz, so 3 dB is 0.4983 of it: the crossings lie
    // at about 2.5017 and 3.4983 GHz.
    EXPECT_NEAR(*measured->bandwidth.lower, 3e9 - 1e9 * 3.0 / sixDb, 1e-3);
    EXPECT_NEAR(*measured->bandwidth.upper, 3e9 + 1e9 * 3.0 / sixDb, 1e-3);
    const Outcome<TraceMeasurement> onThePoints = MeasureTrace(trace, sixDb);
    ASSERT_TRUE(onThePoints);
    // A level that falls on a point gives that point's frequency itself, with no rounding from
    // interpolation.
    EXPECT_EQ(*onThePoints->bandwidth.lower, 2e9);
    EXPECT_EQ(*onThePoints->bandwidth.upper, 4e9);
}

TEST(TraceMeasurement, WhatIsNotFoundIsAbsent)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A flat trace and a single point count as peaks. A maximum on the first point has nothing
    // below it in frequency, so only the upper crossing exists. With a minimum of -inf the level,
    // 3 dB higher, is still -inf.
    const struct {
        const char* name;
        ExchangeTrace trace;
        ExtremumKind kind;
        bool lower;
        bool upper;
        double minDb;
    } cases[] = {
        {"flat: a peak with no crossing", TraceOf(Frequencies(1e9, 2e9, 5), [](double) { return Complex(0.5, 0); }),
         ExtremumKind::Peak, false, false, 20.0 * std::log10(0.5)},
        {"a single point", TraceOf({1e9}, {Complex(0.1, 0.1)}), ExtremumKind::Peak, false, false,
         20.0 * std::log10(std::abs(Complex(0.1, 0.1)))},
        {"a peak at the first point", TraceOf({1e9, 2e9, 3e9}, {Complex(1, 0), Complex(0.1, 0), Complex(0.1, 0)}),
         ExtremumKind::Peak, false, true, -20.0},
        {"a zero at the notch: -inf, which nothing crosses",
         TraceOf({1e9, 2e9, 3e9}, {Complex(1, 0), Complex(0, 0), Complex(1, 0)}), ExtremumKind::Notch, false, false,
         -inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<TraceMeasurement> measured = MeasureTrace(c.trace);
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->kind, c.kind);
        // EXPECT_NEAR would subtract two infinities and get NaN, so the infinite minimum is
        // compared for equality.
        if (std::isinf(c.minDb))
            EXPECT_EQ(measured->minDb, c.minDb);
        else
            EXPECT_NEAR(measured->minDb, c.minDb, 1e-12);
        EXPECT_EQ(measured->bandwidth.lower.has_value(), c.lower);
        EXPECT_EQ(measured->bandwidth.upper.has_value(), c.upper);
        // No case has both crossings, and without both there is neither a width nor a Q.
        EXPECT_FALSE(measured->bandwidth.bandwidth);
        EXPECT_FALSE(measured->bandwidth.q);
    }
}

TEST(TraceMeasurement, OnlyTheFirstValueIsMeasured)
{
    // The second value is a notch, so a result of Peak shows that it plays no part.
    const ExchangeTrace trace = TraceOf(Frequencies(1.8e9, 2.2e9, 401), Resonance, Notch);
    const Outcome<TraceMeasurement> measured = MeasureTrace(trace);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->kind, ExtremumKind::Peak);
}

TEST(TraceMeasurement, RefusesLevelsAndTracesItCannotMeasure)
{
    const ExchangeTrace trace = TraceOf(Frequencies(1e9, 2e9, 5), Resonance);
    for (const double decibels : {0.0, -3.0, std::numeric_limits<double>::infinity()}) {
        const Outcome<TraceMeasurement> measured = MeasureTrace(trace, decibels);
        ASSERT_FALSE(measured);
        // Finding the text at position 0 tests for a prefix; what follows is the refused number,
        // different in each round.
        EXPECT_EQ(measured.error().rfind(L"the bandwidth's level must be a number of dB above 0, not ", 0), 0u);
    }
    const Outcome<TraceMeasurement> backwards = MeasureTrace(TraceOf({2e9, 1e9}, {Complex(1, 0), Complex(1, 0)}));
    ASSERT_FALSE(backwards);
    EXPECT_EQ(backwards.error(), L"the trace's frequencies must increase: 1 GHz follows 2 GHz");
    const DecibelCurve curve = DecibelCurveOf(trace);
    // Indexes start at 0 and messages count from 1, so index 5 is reported as point 6.
    EXPECT_EQ(BandwidthAround(curve, 5, 3.0, ExtremumKind::Peak).error(), L"no point 6 in a curve of 5");
}

TEST(MarkerSearch, PeaksArePointsOrPlateausWithALowerValueOnEachSide)
{
    DecibelCurve curve;
    //            index:  0  1  2  3  4  5  6  7  8  9  10
    curve.decibels = {5, 1, 3, 3, 3, 0, 2, 4, 4, 1, 9};
    curve.frequencies = Frequencies(1e9, 2e9, curve.decibels.size());
    const std::optional<std::size_t> none;
    // A plateau is reported at its middle, rounded down: 2-4 gives 3, and 7-8 gives 7. A search
    // that starts on a plateau passes over it, so from 2 the next peak to the right is 7, not 3.
    const struct {
        std::size_t from;
        std::optional<std::size_t> right;
        std::optional<std::size_t> left;
    } cases[] = {
        // The ends (5 at 0, 9 at 10) are never peaks; the plateau 2-4 is found
        // at 3, the plateau 7-8 at 7.
        {0, 3, none}, {1, 3, none}, {2, 7, none}, {3, 7, none}, {4, 7, none},
        {5, 7, 3},    {7, none, 3}, {8, none, 3}, {9, none, 7}, {10, none, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextPeakRight(curve, c.from), c.right) << "right of " << c.from;
        EXPECT_EQ(NextPeakLeft(curve, c.from), c.left) << "left of " << c.from;
    }
    EXPECT_EQ(MaximumIndex(curve), 10u);
    EXPECT_EQ(MinimumIndex(curve), 5u);
    // Index 11 is past the last point and finds nothing instead of failing.
    EXPECT_EQ(NextPeakRight(curve, 11), none);

    const DecibelCurve empty;
    EXPECT_EQ(MaximumIndex(empty), none);
    EXPECT_EQ(MinimumIndex(empty), none);
    // The first of equal extremes; a zero's -inf dB is the minimum.
    const DecibelCurve zeros =
        DecibelCurveOf(TraceOf({1, 2, 3, 4}, {Complex(1, 0), Complex(0, 0), Complex(1, 0), Complex(0, 0)}));
    EXPECT_EQ(MaximumIndex(zeros), 0u);
    EXPECT_EQ(MinimumIndex(zeros), 1u);
    EXPECT_EQ(zeros.decibels[1], -std::numeric_limits<double>::infinity());
}

TEST(MarkerSearch, BandwidthAroundAChosenPoint)
{
    // Two resonances; the window asks about the smaller one.
    const auto twoPeaks = [](double f) { return Resonance(f) + 0.5 * Resonance(f - 0.15e9); };
    // The points are 200 kHz apart. The second resonance is shifted to 2.15 GHz at half the
    // height, about 6 dB below the first.
    const ExchangeTrace trace = TraceOf(Frequencies(1.8e9, 2.4e9, 3001), twoPeaks);
    const DecibelCurve curve = DecibelCurveOf(trace);
    const std::optional<std::size_t> main = MaximumIndex(curve);
    ASSERT_TRUE(main);
    const std::optional<std::size_t> second = NextPeakRight(curve, *main);
    ASSERT_TRUE(second);
    EXPECT_NEAR(curve.frequencies[*second], 2.15e9, 10e6);  // moved a little by the larger one's tail
    // The level is taken from the chosen point's own value, not from the curve's maximum.
    const Outcome<Bandwidth> bandwidth = BandwidthAround(curve, *second, 3.0, ExtremumKind::Peak);
    ASSERT_TRUE(bandwidth);
    const double level = curve.decibels[*second] - 3.0;
    // Bisect needs its ends on different sides of the level. The sum is about 0.11 at 2.1 GHz and
    // 0.14 at 2.3 GHz, well under the roughly 0.35 of the level.
    EXPECT_NEAR(*bandwidth->lower, Bisect(twoPeaks, level, 2.1e9, curve.frequencies[*second]), 20e3);
    EXPECT_NEAR(*bandwidth->upper, Bisect(twoPeaks, level, curve.frequencies[*second], 2.3e9), 20e3);
}

}  // namespace
