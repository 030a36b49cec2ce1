/*
 * Checks the operations that turn one trace into another, first as separate functions and then as
 * a sequence. The functions cover arithmetic with a reference, delays, phase, gain, smoothing and
 * resampling; each returns a new trace or an error that names the frequency or number at fault.
 * ApplyOperations runs a list of operations, each on the result of the one before, collects the
 * delays that were fitted and stops at the first error. CheckOperation judges a single operation
 * without a trace. Expected values are worked out by hand or from closed formulas.
 */
#include "analysis/operation_sequence.h"
#include "analysis/trace_operations.h"
#include "analysis/tests/analysis_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace {

TEST(TraceOperations, ArithmeticWithAReference)
{
    const std::vector<double> frequencies{1e9, 2e9};
    const ExchangeTrace trace = TraceOf(frequencies, {Complex(1, 2), Complex(-0.5, 0.25)});
    const ExchangeTrace reference = TraceOf(frequencies, {Complex(3, -1), Complex(0, 2)});
    // The trace is the left operand, so Subtract gives trace minus reference. Worked for Divide:
    // (1 + 2j) / (3 - j) = (1 + 2j)(3 + j) / 10 = 0.1 + 0.7j.
    const struct {
        ReferenceArithmetic arithmetic;
        Complex first;
        Complex second;
    } cases[] = {
        {ReferenceArithmetic::Divide, {0.1, 0.7}, {0.125, 0.25}},
        {ReferenceArithmetic::Subtract, {-2, 3}, {-0.5, -1.75}},
        {ReferenceArithmetic::Add, {4, 1}, {-0.5, 2.25}},
        {ReferenceArithmetic::Multiply, {5, 5}, {-0.5, -1}},
    };
    for (const auto& c : cases) {
        const Outcome<ExchangeTrace> result =
            CombinedWithReference(trace, reference, c.arithmetic, ReferenceFrequencies::MustMatch);
        ASSERT_TRUE(result);
        ExpectNear(result->values[0][0], c.first, 1e-15, "first");
        ExpectNear(result->values[0][1], c.second, 1e-15, "second");
        EXPECT_EQ(result->frequencies, frequencies);
    }
}

TEST(TraceOperations, DivisionHoldsWhereTheSquaredMagnitudeOrTheProductLeavesDoublesRange)
{
    // The textbook quotient, x times the conjugate of r over |r|^2, fails for the first four rows.
    // A reference of 1e-160 squares to 1e-320, where a double has lost most of its digits, and
    // 1e160 squares to infinity. In the fourth row the quotient is (3 + 4j) / j = 4 - 3j, times
    // 1e5.
    const struct {
        Complex x, r, quotient;
    } cases[] = {
        {1e-150, 1e-160, 1e10},                                  // |r|^2 below the normal range
        {1e170, 1e160, 1e10},                                    // |r|^2 beyond double's range
        {1e300, 1e10, 1e290},                                    // x times r beyond it
        {Complex(3e-155, 4e-155), Complex(0, 1e-160), Complex(4e5, -3e5)},
        {Complex(0.5, -0.25), Complex(2, 0), Complex(0.25, -0.125)},  // the plain case beside them
    };
    std::vector<double> frequencies;
    std::vector<Complex> xs, rs;
    for (const auto& c : cases) {
        // Each case gets a frequency of its own, 1 GHz for the first, so an error message tells
        // which case failed.
        frequencies.push_back(1e9 * static_cast<double>(frequencies.size() + 1));
        xs.push_back(c.x);
        rs.push_back(c.r);
    }
    const Outcome<ExchangeTrace> result = CombinedWithReference(TraceOf(frequencies, xs), TraceOf(frequencies, rs),
                                                                ReferenceArithmetic::Divide,
                                                                ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(result) << std::string(result.error().begin(), result.error().end());
    // The quotients range from below 1 to 1e290, so the error is taken relative to each of them.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(std::abs(result->values[0][i] / cases[i].quotient - 1.0), 0.0, 1e-15) << i;

    // A two-value trace over a one-value reference: a 0 anywhere is refused at its frequency.
    rs[3] = 0.0;
    // The zero just set at index 3 belongs to 4 GHz. The second value is added by hand, which
    // takes both the value list and valuesPerFrequency; they have to agree.
    ExchangeTrace twoValues = TraceOf(frequencies, xs);
    twoValues.values[1] = xs;
    twoValues.valuesPerFrequency = 2;
    const Outcome<ExchangeTrace> refused = CombinedWithReference(twoValues, TraceOf(frequencies, rs),
                                                                 ReferenceArithmetic::Divide,
                                                                 ReferenceFrequencies::MustMatch);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), L"the reference is 0 at 4 GHz: nothing can be divided by it");
}

TEST(TraceOperations, AOneValueReferenceServesBothValuesOfATrace)
{
    const std::vector<double> frequencies = Frequencies(1e9, 2e9, 5);
    const ExchangeTrace trace = TraceOf(frequencies, Delay(1e-9, 0.5), Delay(2e-9, 0.25));
    const ExchangeTrace thru = TraceOf(frequencies, Delay(1e-9, 0.5));
    // The first value equals the thru and becomes 1. For the second the delays subtract, 2 ns - 1
    // ns, and the magnitudes divide, 0.25 / 0.5, which leaves 1 ns at 0.5.
    const Outcome<ExchangeTrace> normalised =
        CombinedWithReference(trace, thru, ReferenceArithmetic::Divide, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(normalised);
    ASSERT_EQ(normalised->valuesPerFrequency, 2);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        ExpectNear(normalised->values[0][i], 1.0, 1e-15, "first value");
        ExpectNear(normalised->values[1][i], Delay(1e-9, 0.5)(frequencies[i]), 1e-15, "second value");
    }
}

TEST(TraceOperations, ReferencesThatCannotServeAreRefused)
{
    const std::vector<double> frequencies{1e9, 2e9, 3e9};
    const ExchangeTrace trace = TraceOf(frequencies, {Complex(1, 0), Complex(1, 0), Complex(1, 0)});
    // The same two-point reference fails differently under the two rules: matching runs out of
    // points, interpolating runs out of range. An infinite reference value is reported as the
    // reference's own, not as a bad result.
    const struct {
        ExchangeTrace reference;
        ReferenceArithmetic arithmetic;
        ReferenceFrequencies rule;
        const wchar_t* message;
    } cases[] = {
        {TraceOf(frequencies, {Complex(1, 0), Complex(0, 0), Complex(1, 0)}), ReferenceArithmetic::Divide,
         ReferenceFrequencies::MustMatch, L"the reference is 0 at 2 GHz: nothing can be divided by it"},
        {TraceOf({1e9, 2e9}, {Complex(1, 0), Complex(1, 0)}), ReferenceArithmetic::Add, ReferenceFrequencies::MustMatch,
         L"the reference has no frequency 3 GHz: it ends at 2 GHz"},
        {TraceOf({1e9, 2e9}, {Complex(1, 0), Complex(1, 0)}), ReferenceArithmetic::Add,
         ReferenceFrequencies::Interpolate, L"the frequency 3 GHz is outside the reference's range, 1 GHz to 2 GHz"},
        {TraceOf(frequencies, {Complex(1, 0), Complex(INFINITY, 0), Complex(1, 0)}), ReferenceArithmetic::Add,
         ReferenceFrequencies::MustMatch, L"the reference's value at 2 GHz is not a finite number"},
        {TraceOf(frequencies, {Complex(1e-300, 0), Complex(1, 0), Complex(1, 0)}), ReferenceArithmetic::Divide,
         ReferenceFrequencies::MustMatch, L"the result at 1 GHz is not a finite number"},
    };
    for (const auto& c : cases) {
        // A large first value, which a tiny reference value divides into infinity.
        ExchangeTrace big = trace;
        // 1e300 over 1e-300 is beyond a double. In the other cases this first point stays finite,
        // so each of them still reaches its own refusal.
        big.values[0][0] = 1e300;
        const Outcome<ExchangeTrace> result = CombinedWithReference(big, c.reference, c.arithmetic, c.rule);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.message);
    }
}

TEST(TraceOperations, DelaysAreAddedAndFittedDelaysRemovedKeepingMagnitudes)
{
    const std::vector<double> frequencies = Frequencies(1e6, 6e9, 2001);
    // The first value's real part falls from 0.8 to 0.74 over the sweep, which bends its phase a
    // little. The second keeps magnitude 0.5 and a constant -90 degrees.
    const ExchangeTrace flat = TraceOf(
        frequencies, [](double f) { return Complex(0.8 - f * 1e-11, 0.1); }, [](double) { return Complex(0.0, -0.5); });
    const Outcome<ExchangeTrace> delayed = WithDelay(flat, -85.2e-12);
    ASSERT_TRUE(delayed);
    for (std::size_t i = 0; i < frequencies.size(); i += 100) {
        // Fixes the sign: adding a delay multiplies by the same factor that Delay gives for it,
        // here with a negative time.
        ExpectNear(delayed->values[0][i], flat.values[0][i] * Delay(-85.2e-12)(frequencies[i]), 1e-13, "first");
        EXPECT_NEAR(std::abs(delayed->values[1][i]), 0.5, 1e-15);
    }
    // A second delay on the second value only: each value is fitted on its own.
    ExchangeTrace twoDelays = delayed.value();
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        twoDelays.values[1][i] *= Delay(1.5e-9)(frequencies[i]);
    const Outcome<DelayRemoval> removal = WithoutFittedDelay(twoDelays);
    ASSERT_TRUE(removal);
    // The first value's phase is not a pure line (its real part slopes), so
    // its fit is near, not at, the delay put in.
    EXPECT_NEAR(removal->seconds[0], -85.2e-12, 0.5e-12);
    // Delays in a row add up: -85.2 ps + 1500 ps = 1414.8 ps.
    EXPECT_NEAR(removal->seconds[1], -85.2e-12 + 1.5e-9, 0.1e-12);
    for (std::size_t i = 0; i < frequencies.size(); i += 100) {
        // Only the magnitude is compared for the first value, since its fit may differ from the
        // delay put in. The second must come back as -0.5j: removing a delay takes away the
        // phase's slope and leaves its constant part.
        EXPECT_NEAR(std::abs(removal->trace.values[0][i]), std::abs(flat.values[0][i]), 1e-15) << i;
        ExpectNear(removal->trace.values[1][i], Complex(0.0, -0.5), 1e-12, "second");
    }
    // One point cannot determine a slope.
    const Outcome<DelayRemoval> single = WithoutFittedDelay(TraceOf({1e9}, {Complex(1, 0)}));
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error(), L"no delay can be fitted to fewer than 2 values with a phase (not 0)");
}

TEST(TraceOperations, PhaseOffsetsAndGains)
{
    const ExchangeTrace trace = TraceOf({1e9}, {Complex(1, 0)});
    // Multiples of 90 degrees must come out exactly, whereas the cosine of a rounded pi/2 is about
    // 6e-17 and not 0. Whole turns drop out first: 450 and -270 both act as 90.
    const struct {
        double degrees;
        Complex expected;
    } phases[] = {
        {90, {0, 1}}, {-90, {0, -1}}, {180, {-1, 0}}, {450, {0, 1}}, {-270, {0, 1}}, {0, {1, 0}}, {720, {1, 0}},
    };
    for (const auto& c : phases)
        EXPECT_EQ(WithPhaseOffset(trace, c.degrees)->values[0][0], c.expected) << c.degrees;
    ExpectNear(WithPhaseOffset(trace, 45)->values[0][0], Complex(std::sqrt(0.5), std::sqrt(0.5)), 1e-15);
    ExpectNear(WithPhaseOffset(trace, -30)->values[0][0], Complex(std::sqrt(0.75), -0.5), 1e-15);

    // The gain is in decibels of amplitude: 20 dB multiplies by 10, -6 dB by 10^-0.3, about 0.501,
    // and 0 dB changes nothing at all.
    EXPECT_NEAR(WithGain(trace, 20)->values[0][0].real(), 10.0, 1e-14);
    EXPECT_NEAR(WithGain(trace, -6)->values[0][0].real(), std::pow(10.0, -0.3), 1e-16);
    EXPECT_EQ(WithGain(trace, 0)->values[0][0], Complex(1, 0));

    // 7000 dB is a finite number and passes as an argument, but its factor of 1e350 does not fit a
    // double, so the result is what gets refused. The other three are refused for the argument
    // itself.
    const struct {
        Outcome<ExchangeTrace> result;
        const wchar_t* message;
    } refused[] = {
        {WithGain(trace, 7000), L"the result at 1 GHz is not a finite number"},
        {WithGain(trace, INFINITY), L"the gain must be a finite number, not inf"},
        {WithPhaseOffset(trace, NAN), L"the phase offset must be a finite number, not nan"},
        {WithDelay(trace, -INFINITY), L"the delay must be a finite number, not -inf"},
    };
    for (const auto& c : refused) {
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error(), c.message);
    }
}

TEST(TraceOperations, SmoothingWindowsFollowTheRuleAndShrinkAtTheEnds)
{
    // The width is the percentage of the number of points, rounded, then raised to an odd number
    // so that the window has a centre point. For 25 % of 2001 that is 500.25, 500, 501.
    const struct {
        double percent;
        std::size_t count;
        std::size_t width;
    } widths[] = {
        {20, 11, 3},  // round(2.2) = 2, made odd
        {25, 10, 3},  // round(2.5) = 3: halves round away from 0
        {4, 100, 5},  // 4, made odd
        {1, 3, 1},    // round(0.03) = 0: at least 1
        {25, 2001, 501}, {0.01, 2001, 1},
    };
    for (const auto& c : widths)
        EXPECT_EQ(SmoothingWidth(c.percent, c.count), c.width) << c.percent << "% of " << c.count;

    // Values i^2 - j i: a centred window of half-width h averages i^2 to
    // i^2 + h(h + 1)/3 and keeps -j i; near the ends h shrinks to the distance.
    const std::size_t count = 21;
    std::vector<Complex> values;
    for (std::size_t i = 0; i < count; ++i)
        values.emplace_back(static_cast<double>(i * i), -static_cast<double>(i));
    const std::vector<double> frequencies = Frequencies(1e9, 2e9, count);
    const Outcome<ExchangeTrace> result = Smoothed(TraceOf(frequencies, values), 25.0);  // round(5.25) = 5: h = 2
    ASSERT_TRUE(result);
    EXPECT_EQ(result->frequencies, frequencies);
    for (std::size_t i = 0; i < count; ++i) {
        // At i = 1 the window holds 0, 1 and 4 with mean 5/3, which is 1 + 1 * 2 / 3. At i = 10 h
        // is 2 and the mean is 102. The first and last points have h = 0 and keep their values.
        const double h = std::min<double>({2.0, static_cast<double>(i), static_cast<double>(count - 1 - i)});
        ExpectNear(result->values[0][i],
                   Complex(static_cast<double>(i * i) + h * (h + 1) / 3.0, -static_cast<double>(i)), 1e-13,
                   std::to_string(i));
    }
    // The range excludes 0 and includes 25, which was accepted above; NaN is refused too.
    for (const double percent : {0.0, -1.0, 25.0001, std::nan("")}) {
        const Outcome<ExchangeTrace> refused = Smoothed(TraceOf(frequencies, values), percent);
        ASSERT_FALSE(refused) << percent;
    }
    EXPECT_EQ(CheckSmoothingPercent(30).error(), L"the smoothing must be above 0 % and at most 25 %, not 30 %");
}

TEST(TraceOperations, ResamplingOntoPointsOrAGrid)
{
    const ExchangeTrace trace = TraceOf(Frequencies(1e9, 3e9, 21), Delay(1.3e-9, 0.5), Delay(-0.4e-9, 0.7));
    const Outcome<ExchangeTrace> points = ResampledToPoints(trace, 201);
    ASSERT_TRUE(points);
    EXPECT_EQ(points->frequencies, Frequencies(1e9, 3e9, 201));
    for (std::size_t n = 0; n < points->frequencies.size(); n += 20) {
        ExpectNear(points->values[0][n], Delay(1.3e-9, 0.5)(points->frequencies[n]), 1e-12, "first");
        ExpectNear(points->values[1][n], Delay(-0.4e-9, 0.7)(points->frequencies[n]), 1e-12, "second");
    }
    const Outcome<ExchangeTrace> onto = ResampledOnto(trace, {1.5e9, 2.25e9});
    ASSERT_TRUE(onto);
    // 2.25 GHz lies midway between two points 100 MHz apart, over which 1.3 ns turns the phase by
    // 46.8 degrees. Averaging real and imaginary parts would shrink the magnitude from 0.5 to
    // about 0.459, so the tolerance holds only if the interpolation follows the turning phase.
    ExpectNear(onto->values[0][1], Delay(1.3e-9, 0.5)(2.25e9), 1e-12);
    // 2 GHz is inside the range and 4 GHz is not; one such frequency refuses the whole request,
    // since nothing is extrapolated.
    const Outcome<ExchangeTrace> beyond = ResampledOnto(trace, {2e9, 4e9});
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error(), L"the frequency 4 GHz is outside the trace's range, 1 GHz to 3 GHz");
    // A single point has equal first and last frequencies, so no grid can be laid between them.
    const Outcome<ExchangeTrace> single = ResampledToPoints(TraceOf({1e9}, {Complex(1, 0)}), 11);
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error(), L"a grid from 1 GHz to 1 GHz: the start must be below the stop");
}

TEST(OperationSequence, OperationsApplyInTheirOrderAndReportFittedDelays)
{
    const std::vector<double> frequencies = Frequencies(1e9, 2e9, 101);
    const auto thru = std::make_shared<const ExchangeTrace>(TraceOf(frequencies, Delay(0.5e-9, 0.5)));
    // The same delay as the thru's, so the division cancels it and leaves 0.25 / 0.5 = 0.5.
    const ExchangeTrace trace = TraceOf(frequencies, Delay(0.5e-9, 0.25));
    // (x / thru) is 0.5 at 0 degrees; the gain doubles it, the phase turns it
    // by 90 degrees, the delay of 2 ns is added and fitted again.
    const std::vector<TraceOperation> operations{
        ReferenceOperation{ReferenceArithmetic::Divide, thru, ReferenceFrequencies::MustMatch},
        GainOperation{20.0 * std::log10(2.0)},
        PhaseOperation{90.0},
        DelayOperation{2e-9},
        RemoveFittedDelayOperation{},
        ResamplePointsOperation{11},
    };
    const Outcome<TransformedTrace> result = ApplyOperations(trace, operations);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->trace.frequencies, Frequencies(1e9, 2e9, 11));
    // 0.5 doubled is 1, turned by 90 degrees it is j. The 2 ns cancel, and the 90 degrees survive
    // the removal because they are constant over frequency.
    for (const Complex& value : result->trace.values[0])
        ExpectNear(value, Complex(0, 1), 1e-12);
    // Of the six operations only the removal of a fitted delay adds an entry. The second number of
    // the entry stays 0 because the trace has one value per frequency.
    ASSERT_EQ(result->removedDelays.size(), 1u);
    EXPECT_NEAR(result->removedDelays[0][0], 2e-9, 1e-18);
    EXPECT_EQ(result->removedDelays[0][1], 0.0);

    // Smoothing first or after the delay: the order shows.
    const std::vector<TraceOperation> smoothFirst{SmoothOperation{25}, DelayOperation{1e-9}};
    const std::vector<TraceOperation> delayFirst{DelayOperation{1e-9}, SmoothOperation{25}};
    const Outcome<TransformedTrace> a = ApplyOperations(trace, smoothFirst);
    const Outcome<TransformedTrace> b = ApplyOperations(trace, delayFirst);
    ASSERT_TRUE(a && b);
    // Index 50 is the middle of the 101 points, where the window has its full width.
    EXPECT_GT(std::abs(a->trace.values[0][50] - b->trace.values[0][50]), 1e-3);

    // A fixture operation embeds, or de-embeds, as asked.
    TwoPortFixture line;
    line.frequencies = frequencies;
    for (const double f : frequencies) {
        // The reflections are not 0 and have opposite signs, so they take part in the result and
        // the two ports are not interchangeable.
        line.parameters[kS11].push_back(0.1);
        line.parameters[kS21].push_back(Delay(0.2e-9, 0.9)(f));
        line.parameters[kS12].push_back(Delay(0.2e-9, 0.9)(f));
        line.parameters[kS22].push_back(-0.1);
    }
    const auto fixture = std::make_shared<const TwoPortFixture>(line);
    for (const bool embed : {true, false}) {
        const std::vector<TraceOperation> through{FixtureOperation{embed, fixture, ReferenceFrequencies::MustMatch}};
        const Outcome<TransformedTrace> sequenced = ApplyOperations(trace, through);
        const Outcome<ExchangeTrace> direct = embed ? Embedded(trace, line, ReferenceFrequencies::MustMatch)
                                                    : Deembedded(trace, line, ReferenceFrequencies::MustMatch);
        ASSERT_TRUE(sequenced && direct);
        // Exact equality is meant: the sequence has to give the same numbers as the direct call,
        // for embedding as well as for de-embedding. This checks that the flag selects the right
        // one, not the arithmetic behind it.
        EXPECT_EQ(sequenced->trace.values[0], direct->values[0]) << embed;
    }
}

TEST(OperationSequence, TheFirstRefusalStopsTheSequence)
{
    const std::vector<double> frequencies{1e9, 2e9};
    const auto open = std::make_shared<const ExchangeTrace>(TraceOf(frequencies, {Complex(1, 0), Complex(0, 0)}));
    // The 50 % smoothing would be refused as well, but the division by 0 comes before it and its
    // message is the one returned. The gain of 6 dB succeeds, and its result is not handed out.
    const std::vector<TraceOperation> operations{
        GainOperation{6},
        ReferenceOperation{ReferenceArithmetic::Divide, open, ReferenceFrequencies::MustMatch},
        SmoothOperation{50},
    };
    const Outcome<TransformedTrace> result =
        ApplyOperations(TraceOf(frequencies, {Complex(1, 0), Complex(1, 0)}), operations);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), L"the reference is 0 at 2 GHz: nothing can be divided by it");
}

TEST(OperationSequence, UsageErrorsAreFoundBeforeAnyTrace)
{
    // The rows include values on the edge of what is allowed: 25 % passes and 26 % does not, and a
    // phase of 1e300 degrees is usable because it is finite. Equal neighbours in a grid are
    // refused, as the frequencies must strictly increase. The default-made reference and fixture
    // operations hold no trace or fixture to work with.
    const struct {
        TraceOperation operation;
        const wchar_t* message;  // nullptr: usable
    } cases[] = {
        {SmoothOperation{25}, nullptr},
        {SmoothOperation{0}, L"the smoothing must be above 0 % and at most 25 %, not 0 %"},
        {SmoothOperation{26}, L"the smoothing must be above 0 % and at most 25 %, not 26 %"},
        {ResamplePointsOperation{1}, L"a grid needs 2 to 65535 points, not 1"},
        {ResamplePointsOperation{2001}, nullptr},
        {ResampleOntoOperation{{1e9, 1e9}}, L"the grid's frequencies must increase: 1 GHz follows 1 GHz"},
        {ResampleOntoOperation{{1e9, INFINITY}}, L"the grid's frequency at point 2 is not a finite number"},
        {DelayOperation{NAN}, L"the delay must be a finite number, not nan"},
        {GainOperation{-INFINITY}, L"the gain must be a finite number, not -inf"},
        {PhaseOperation{1e300}, nullptr},
        {ReferenceOperation{}, L"an operation with a reference needs the reference"},
        {FixtureOperation{}, L"an operation with a fixture needs the fixture"},
        {RemoveFittedDelayOperation{}, nullptr},
    };
    for (const auto& c : cases) {
        const Verdict check = CheckOperation(c.operation);
        // A null message marks a usable operation. It must be sorted out before the comparison
        // below, which needs a real string and an error to read.
        if (c.message == nullptr) {
            EXPECT_TRUE(check) << std::string(check.error().begin(), check.error().end());
        } else {
            ASSERT_FALSE(check);
            EXPECT_EQ(check.error(), c.message);
        }
    }
}

}  // namespace
