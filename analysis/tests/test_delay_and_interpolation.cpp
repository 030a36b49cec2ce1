/*
 * Tests the delay fit, the delay factors and the phase-keeping interpolation on traces whose exact
 * values follow from a formula. Delay and OpenLine give the true value at any frequency, so
 * results are compared with the wave itself and not with stored numbers. Tolerances are tight
 * where only rounding should remain, and equality is exact where a value has to pass through
 * untouched. Refusals are compared by their full message.
 */
#include "analysis/delay_factors.h"
#include "analysis/delay_fit.h"
#include "analysis/phase_keeping_interpolation.h"
#include "analysis/tests/analysis_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

double PhaseErrorDegrees(Complex actual, Complex expected)
{
    // The angle of the quotient is the difference already wrapped into half a turn: phases of 179
    // and -179 degrees are 2 apart, not 358. The expected value must not be 0.
    return std::fabs(std::arg(actual / expected)) * 180.0 / std::numbers::pi;
}

TEST(DelayFit, RecoversAPureDelayWithinATenthOfAPicosecond)
{
    // 2001 points as a memory trace holds them: each part a float.
    const std::vector<double> frequencies = Frequencies(1e6, 6e9, 2001);
    // The grid steps by about 3 MHz, so even 12.345 ns turns the phase by about 13 degrees a step,
    // far from the half turn where the direction becomes ambiguous. The list has both signs and no
    // delay at all.
    for (const double delay : {-85.2e-12, 1.5e-9, 12.345e-9, 0.0}) {
        std::vector<Complex> values;
        for (const double f : frequencies) {
            const Complex exact = Delay(delay, 0.7)(f);
            values.emplace_back(static_cast<float>(exact.real()), static_cast<float>(exact.imag()));
        }
        const Outcome<double> fitted = FitDelay(frequencies, values);
        ASSERT_TRUE(fitted);
        EXPECT_NEAR(fitted.value(), delay, 0.1e-12) << delay;
    }
}

TEST(DelayFit, PhasesOnTheAxesTakeTheSignOfAZeroPart)
{
    // A quarter turn back every GHz, each value on an axis, the zero parts
    // signed as a product leaves them: 0.25 ns.
    const std::vector<Complex> values{{-0.0, 1.0}, {1.0, -0.0}, {-0.0, -1.0}, {-1.0, -0.0}, {0.0, 1.0}};
    const Outcome<double> fitted = FitDelay(Frequencies(1e9, 5e9, 5), values);
    ASSERT_TRUE(fitted);
    // By std::arg the phases are 90, 0, -90, -180 and 90 degrees, and the last is -270 when
    // followed on. That is -90 degrees per GHz, or 0.25 / 1e9 s. A +0.0 imaginary part in the
    // fourth value would make it +180.
    EXPECT_NEAR(fitted.value(), 0.25e-9, 1e-24);
}

TEST(DelayFit, LeavesOutValuesWithoutAPhaseAndRefusesWhatCannotBeFitted)
{
    const std::vector<double> frequencies = Frequencies(1e9, 2e9, 11);
    // 2 ns over steps of 100 MHz is 72 degrees a step. The gap that the missing point leaves is
    // 144 degrees, still under half a turn, so the fit has one answer.
    ExchangeTrace trace = TraceOf(frequencies, Delay(2e-9));
    trace.values[0][3] = 0.0;  // no phase: not a point on the line
    const Outcome<double> fitted = FitDelay(frequencies, trace.values[0]);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(fitted.value(), 2e-9, 1e-18);

    // The second case has three values but one with a phase. It gets the message of the single
    // value, since values of 0 do not count.
    const struct {
        std::vector<double> frequencies;
        std::vector<Complex> values;
        const wchar_t* message;
    } refused[] = {
        {{1e9}, {{1, 0}}, L"no delay can be fitted to fewer than 2 values with a phase (not 0)"},
        {{1e9, 2e9, 3e9},
         {{0, 0}, {1, 1}, {0, 0}},
         L"no delay can be fitted to fewer than 2 values with a phase (not 0)"},
    };
    for (const auto& c : refused) {
        const Outcome<double> none = FitDelay(c.frequencies, c.values);
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), c.message);
    }
}

TEST(DelayFit, AddingADelayTurnsThePhaseAndKeepsEveryMagnitude)
{
    const std::vector<double> frequencies = Frequencies(1e8, 3e9, 31);
    ExchangeTrace trace = TraceOf(frequencies, [](double f) { return Complex(0.3 + f * 1e-10, -0.2); });
    // AddDelay changes the values in place, so the originals are kept for both comparisons.
    const std::vector<Complex> before = trace.values[0];
    AddDelay(frequencies, 1.7e-9, trace.values[0]);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // A delay factor has magnitude 1, so the magnitude is held to a tighter bound than the
        // parts below, whose error includes that of the angle, about 5 turns at 3 GHz.
        EXPECT_NEAR(std::abs(trace.values[0][i]), std::abs(before[i]), 1e-15) << i;
        ExpectNear(trace.values[0][i], before[i] * Delay(1.7e-9)(frequencies[i]), 1e-12, std::to_string(i));
    }
    // The opposite delay undoes the first up to rounding, hence a small tolerance and not
    // equality.
    AddDelay(frequencies, -1.7e-9, trace.values[0]);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        ExpectNear(trace.values[0][i], before[i], 1e-14, std::to_string(i));
}

/// The reflection of an open 2 ns line with a little loss: the wave goes
/// there and back, 4 ns, so the phase turns 144 degrees every 100 MHz.
Complex OpenLine(double f)
{
    // The magnitude falls in a straight line from 0.95 at 0 Hz to 0.85 at 3 GHz. With the delay
    // taken out, linear interpolation therefore has almost nothing to get wrong.
    return Delay(4e-9, 0.95 - 0.1 * f / 3e9)(f);
}

TEST(DelayFit, FactorsOneAfterAnotherMatchFactorsWorkedOutAlone)
{
    // A grid whose steps differ in their last digits, one of even steps, a
    // step that changes, a repeated frequency, and no order at all.
    std::vector<double> mixed = Frequencies(1e6, 6e9, 500);
    mixed.push_back(6e9);
    // After 7.6 GHz the list falls back to 2 GHz and then 9 kHz, so factors worked out from the
    // one before meet large steps both ways; the 4.4 GHz pair is a step of 0.
    for (const double f : {7.5e9, 7.6e9, 2e9, 9e3, 4.4e9, 4.4e9})
        mixed.push_back(f);
    std::vector<double> even;
    // These are whole numbers that a double holds exactly, so all the steps are equal to the last
    // bit.
    for (int n = 0; n < 300; ++n)
        even.push_back(1e8 + 5e6 * n);
    // The longest delay, 1 us, makes 7600 turns at 7.6 GHz, where rounding of the angle shows
    // most.
    for (const double seconds : {85.2e-12, -3.3e-9, 1e-6}) {
        for (const std::vector<double>& frequencies : {mixed, even}) {
            const std::vector<Complex> factors = DelayFactorsAt(frequencies, seconds);
            ASSERT_EQ(factors.size(), frequencies.size());
            // Starts at 1 so that the tolerance does not drop below 1e-13 for small angles.
            double largestAngle = 1.0;
            for (std::size_t i = 0; i < frequencies.size(); ++i) {
                const double f = frequencies[i];
                const Complex factor = factors[i];
                // Within what a few dozen roundings of the angles turned through carry.
                largestAngle = std::max(largestAngle, 2.0 * std::numbers::pi * std::fabs(seconds * f));
                // The bound follows the largest angle so far, not this one's: the 9 kHz factor
                // comes after 7.6 GHz and may carry the rounding made there.
                ExpectNear(factor, DelayFactor(f, seconds), 1e-13 * largestAngle, std::to_string(f));
                // The magnitude gets no such allowance: an error in the angle turns a factor but
                // must not stretch it.
                EXPECT_NEAR(std::abs(factor), 1.0, 1e-15) << f;
            }
        }
    }
}

TEST(PhaseKeepingInterpolation, ResamplingADelayLineKeepsItsPhase)
{
    const ExchangeTrace line = TraceOf(Frequencies(100e6, 3e9, 30), OpenLine);  // every 100 MHz
    const std::vector<double> targets = Frequencies(100e6, 3e9, 291);           // every 10 MHz
    const Outcome<ExchangeTrace> kept = InterpolateKeepingPhase(line, targets);
    ASSERT_TRUE(kept);
    double worstKept = 0.0;
    double worstPlain = 0.0;
    for (std::size_t n = 0; n < targets.size(); ++n) {
        worstKept = std::max(worstKept, PhaseErrorDegrees(kept->values[0][n], OpenLine(targets[n])));
        // Straight lines between the real and imaginary parts cut the corners.
        const std::size_t i = std::min<std::size_t>(n / 10, line.frequencies.size() - 2);
        // Ten targets make one grid interval, so n / 10 is the lower neighbour. The last target, n
        // = 290, would give 29 and is held at 28, which keeps i + 1 in range and makes t 1 there.
        const double t = (targets[n] - line.frequencies[i]) / (line.frequencies[i + 1] - line.frequencies[i]);
        const Complex plain = line.values[0][i] + (line.values[0][i + 1] - line.values[0][i]) * t;
        worstPlain = std::max(worstPlain, PhaseErrorDegrees(plain, OpenLine(targets[n])));
    }
    EXPECT_LT(worstKept, 1.0);
    // Shows that the grid is coarse enough to matter. A fifth of the way along a 144 degree step
    // the wave has turned about 29 degrees, but the straight line between the ends just about 10.
    EXPECT_GT(worstPlain, 10.0);
}

TEST(PhaseKeepingInterpolation, TwoValuesEachKeepTheirOwnDelay)
{
    // The delays differ in sign and size, so taking the first value's delay out of the second
    // would leave it turning 72 degrees per 50 MHz step and miss the tolerance.
    const ExchangeTrace trace = TraceOf(Frequencies(1e9, 2e9, 21), Delay(1e-9, 0.5), Delay(-3e-9, 0.25));
    // 1.0125 GHz and 1.2 GHz each lie below the target before them, which makes the interpolation
    // search anew instead of walking on. 1.5 and 1.2 GHz are grid points, the other two lie
    // between.
    const std::vector<double> targets{1.5e9, 1.0125e9, 1.9876e9, 1.2e9};  // in no order
    const Outcome<ExchangeTrace> result = InterpolateKeepingPhase(trace, targets);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->valuesPerFrequency, 2);
    EXPECT_EQ(result->frequencies, targets);
    for (std::size_t n = 0; n < targets.size(); ++n) {
        ExpectNear(result->values[0][n], Delay(1e-9, 0.5)(targets[n]), 1e-12, "first value");
        ExpectNear(result->values[1][n], Delay(-3e-9, 0.25)(targets[n]), 1e-12, "second value");
    }
}

TEST(PhaseKeepingInterpolation, TargetsOnTheGridTakeTheirValuesAsTheyAre)
{
    ExchangeTrace trace = TraceOf(Frequencies(1e9, 2e9, 11), Delay(0.37e-9, 0.8));
    trace.referenceImpedance = 75.0;
    trace.notes = {L"a note"};
    const Outcome<ExchangeTrace> same = InterpolateKeepingPhase(trace, trace.frequencies);
    ASSERT_TRUE(same);
    // Exact equality on purpose: the delay here is not 0, so values sent through its removal and
    // return could differ in their last digits.
    EXPECT_EQ(same->values[0], trace.values[0]);
    EXPECT_EQ(same->referenceImpedance, 75.0);
    EXPECT_EQ(same->notes, trace.notes);
    // A single point is its own range.
    const ExchangeTrace single = TraceOf({5e8}, {Complex(0.1, 0.2)});
    // No delay can be fitted to one value and there is no neighbour to interpolate with, so this
    // rests on the first frequency being the last as well.
    const Outcome<ExchangeTrace> one = InterpolateKeepingPhase(single, {5e8});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->values[0][0], Complex(0.1, 0.2));
}

TEST(PhaseKeepingInterpolation, NoExtrapolationBeyondOnePartInABillion)
{
    const ExchangeTrace trace = TraceOf(Frequencies(1e9, 3e9, 21), Delay(1e-9));
    // Within the tolerance of a grid's frequency, an end's value.
    const Outcome<ExchangeTrace> near = InterpolateKeepingPhase(trace, {1e9 - 0.5, 3e9 + 2.5});
    // The offsets are 0.5 parts in a billion of 1 GHz and about 0.83 of 3 GHz, both within the
    // tolerance.
    ASSERT_TRUE(near);
    EXPECT_EQ(near->values[0][0], trace.values[0].front());
    EXPECT_EQ(near->values[0][1], trace.values[0].back());

    // 4 Hz beyond 3 GHz is about 1.33 parts in a billion, just past the tolerance. In the first
    // case 2 GHz is in range, so the message has to name the second target.
    const struct {
        std::vector<double> targets;
        const wchar_t* message;
    } refused[] = {
        {{2e9, 3.1e9}, L"the frequency 3.1 GHz is outside the reference's range, 1 GHz to 3 GHz"},
        {{0.9e9}, L"the frequency 900 MHz is outside the reference's range, 1 GHz to 3 GHz"},
        {{3e9 + 4}, L"the frequency 3.000000004 GHz is outside the reference's range, 1 GHz to 3 GHz"},
        {{std::nan("")}, L"the frequency nan Hz is not a finite number"},
    };
    for (const auto& c : refused) {
        // The name passed here has to appear in the range messages in place of the default.
        const Outcome<ExchangeTrace> result = InterpolateKeepingPhase(trace, c.targets, L"the reference");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.message);
    }
}

TEST(PhaseKeepingInterpolation, RefusesTracesItCannotInterpolate)
{
    // Each trace breaks a different rule: the order, a finite value, at least one frequency, and
    // as many values as frequencies.
    const struct {
        ExchangeTrace trace;
        const wchar_t* message;
    } refused[] = {
        {TraceOf({1e9, 3e9, 2e9}, {Complex(1, 0), Complex(1, 0), Complex(1, 0)}),
         L"the trace's frequencies must increase: 2 GHz follows 3 GHz"},
        {TraceOf({1e9, 2e9}, {Complex(1, 0), Complex(std::nan(""), 0)}),
         L"the trace's value at 2 GHz is not a finite number"},
        {TraceOf({}, std::vector<Complex>{}), L"the trace has no frequencies"},
        {TraceOf({1e9, 2e9}, {Complex(1, 0)}), L"the trace's values do not match its frequencies"},
    };
    for (const auto& c : refused) {
        // 1.5 GHz lies between the first and last frequency of the traces that have any, so the
        // refusal is due to the trace and not to the target.
        const Outcome<ExchangeTrace> result = InterpolateKeepingPhase(c.trace, {1.5e9});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.message);
    }
}

TEST(ReferenceForTrace, MatchingFrequenciesOrInterpolated)
{
    const std::vector<double> grid = Frequencies(1e9, 2e9, 11);
    const ExchangeTrace trace = TraceOf(grid, Delay(0.0));
    // The ends are moved inwards by 0.5 Hz, so the grids differ but stay within one part in a
    // billion at every point.
    const ExchangeTrace reference = TraceOf(Frequencies(1e9 + 0.5, 2e9 - 0.5, 11), Delay(1e-9));
    ExchangeTrace interpolated;
    const Outcome<const ExchangeTrace*> matched =
        ReferenceForTrace(trace, reference, ReferenceFrequencies::MustMatch, interpolated);
    ASSERT_TRUE(matched);
    // The answer is the reference object itself, not a copy with the trace's frequencies.
    EXPECT_EQ(*matched, &reference);

    // Six points make steps of 200 MHz, so the second is 1.2 GHz where the trace has 1.1. The
    // message counts points from 1.
    const ExchangeTrace coarse = TraceOf(Frequencies(1e9, 2e9, 6), Delay(1e-9));
    const Outcome<const ExchangeTrace*> differs =
        ReferenceForTrace(trace, coarse, ReferenceFrequencies::MustMatch, interpolated);
    ASSERT_FALSE(differs);
    EXPECT_EQ(differs.error(), L"the frequency 1.1 GHz differs from the reference's 1.2 GHz (point 2)");
    // The same coarse reference is accepted with the other rule: 1 ns turns 72 degrees per 200
    // MHz, and the fit takes that out before interpolating.
    const Outcome<const ExchangeTrace*> onGrid =
        ReferenceForTrace(trace, coarse, ReferenceFrequencies::Interpolate, interpolated);
    ASSERT_TRUE(onGrid);
    EXPECT_EQ(*onGrid, &interpolated);
    EXPECT_EQ(interpolated.frequencies, grid);
    for (std::size_t i = 0; i < grid.size(); ++i)
        ExpectNear(interpolated.values[0][i], Delay(1e-9)(grid[i]), 1e-12, std::to_string(i));
}

}  // namespace
