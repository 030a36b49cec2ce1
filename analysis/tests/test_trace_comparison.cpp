/*
 * Checks how two traces are compared point by point: the largest difference in decibels, in
 * degrees and in absolute value, each with the frequency where it occurs, and a verdict against
 * optional limits. CompareTraces first has to pair the trace with its reference, by equal
 * frequencies or by interpolation, and returns an error when it cannot. Polar builds values from
 * decibels and degrees, so expected differences can be read off the inputs. The last test compares
 * the results with a direct calculation over random traces.
 */
#include "analysis/trace_comparison.h"
#include "analysis/tests/analysis_test_traces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

Complex Polar(double decibels, double degrees)
{
    // Decibels are of amplitude, so 20 dB is a factor of 10: Polar(-20, 0) is 0.1.
    return std::polar(std::pow(10.0, decibels / 20.0), degrees * std::numbers::pi / 180.0);
}

TEST(TraceComparison, TheLargestDifferencesKeepTheirSignAndFrequency)
{
    // The largest difference is chosen by size but reported with its sign, so -0.5 dB wins over
    // +0.2 dB. At 4 GHz 91 - (-90) = 181 degrees wraps to -179, which wins over +20.
    const std::vector<double> frequencies{1e9, 2e9, 3e9, 4e9};
    const ExchangeTrace reference =
        TraceOf(frequencies, {Polar(-10, 10), Polar(-10, 170), Polar(-20, 0), Polar(-3, -90)});
    // dB differences +0.2, -0.5, +0.1, 0; phase differences -5, +20 (170 -> -170
    // wraps), 0, -179.
    const ExchangeTrace trace =
        TraceOf(frequencies, {Polar(-9.8, 5), Polar(-10.5, -170), Polar(-19.9, 0), Polar(-3, 91)});
    const Outcome<TraceComparison> comparison = CompareTraces(trace, reference, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(comparison);
    EXPECT_NEAR(comparison->maxDb, -0.5, 1e-12);
    EXPECT_EQ(comparison->maxDbFrequency, 2e9);
    EXPECT_NEAR(comparison->maxDegrees, -179.0, 1e-9);
    EXPECT_EQ(comparison->maxDegreesFrequency, 4e9);
    // The values at 4 GHz have magnitude 0.708 and nearly opposite phases, so they lie about 1.416
    // apart, more than at the other points, though their dB difference is 0.
    const double largest = std::abs(Polar(-3, 91) - Polar(-3, -90));
    EXPECT_NEAR(comparison->maxAbsolute, largest, 1e-15);
    EXPECT_EQ(comparison->maxAbsoluteFrequency, 4e9);
    // No limits were given, so nothing can fail.
    EXPECT_TRUE(comparison->pass);
}

TEST(TraceComparison, PhaseDifferencesWrapIntoTheHalfOpenTurn)
{
    // Differences lie above -180 and up to and including +180. For instance 179 - (-179) = 358
    // becomes -2, and -90 - 90 = -180 becomes +180.
    const struct {
        double traceDegrees;
        double referenceDegrees;
        double difference;
    } cases[] = {
        {-90, 90, 180},  // exactly half a turn is +180, never -180
        {90, -90, 180}, {179, -179, -2}, {-179, 179, 2}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        // With a single point the largest difference is that point's own, sign included.
        const ExchangeTrace trace = TraceOf({1e9}, {Polar(0, c.traceDegrees)});
        const ExchangeTrace reference = TraceOf({1e9}, {Polar(0, c.referenceDegrees)});
        const Outcome<TraceComparison> comparison = CompareTraces(trace, reference, ReferenceFrequencies::MustMatch);
        ASSERT_TRUE(comparison);
        EXPECT_NEAR(comparison->maxDegrees, c.difference, 1e-9) << c.traceDegrees << " against " << c.referenceDegrees;
    }
}

TEST(TraceComparison, ZerosDifferInfinitelyInDecibelsAndNotInPhase)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A zero has no phase, so a zero on either side counts as 0 degrees. In decibels a zero
    // reference gives +inf, a zero trace value -inf, and two zeros agree at 0.
    const struct {
        Complex x;
        Complex r;
        double db;
        double degrees;
    } cases[] = {
        {{0, 0}, {0, 0}, 0.0, 0.0},
        {{0.5, 0}, {0, 0}, inf, 0.0},
        {{0, 0}, {0, -0.5}, -inf, 0.0},
    };
    for (const auto& c : cases) {
        const Outcome<TraceComparison> comparison =
            CompareTraces(TraceOf({1e9}, {c.x}), TraceOf({1e9}, {c.r}), ReferenceFrequencies::MustMatch, {0.1, 1.0});
        ASSERT_TRUE(comparison);
        // Equality, not EXPECT_NEAR: the difference of two equal infinities is NaN, which is
        // within no tolerance.
        EXPECT_EQ(comparison->maxDb, c.db) << c.x << c.r;
        EXPECT_EQ(comparison->maxDegrees, c.degrees) << c.x << c.r;
        // An infinite difference is beyond the 0.1 dB limit, so only the pair of zeros passes.
        EXPECT_EQ(comparison->pass, c.db == 0.0);
    }
}

TEST(TraceComparison, LimitsHoldUpToAndIncludingTheirValue)
{
    const ExchangeTrace reference = TraceOf({1e9, 2e9}, {Polar(0, 0), Polar(0, 0)});
    // The first point is 0.5 dB too high and the second 3 degrees too low, so each limit is tested
    // by a point of its own.
    const ExchangeTrace trace = TraceOf({1e9, 2e9}, {Polar(0.5, 0), Polar(0, -3)});
    // The limits are in the order dB, degrees, and an absent one is not checked. They apply to the
    // size, so -3 degrees fails 2.9. Each limit given must hold: {1.0, 2.9} fails on the phase
    // alone. The 1e-9 leaves room for rounding in the calculated angle.
    const struct {
        ComparisonLimits limits;
        bool pass;
    } cases[] = {
        {{}, true},
        {{0.6, std::nullopt}, true},
        {{0.4, std::nullopt}, false},
        {{std::nullopt, 3.0 + 1e-9}, true},
        {{std::nullopt, 2.9}, false},
        {{1.0, 2.9}, false},
    };
    for (const auto& c : cases) {
        const Outcome<TraceComparison> comparison =
            CompareTraces(trace, reference, ReferenceFrequencies::MustMatch, c.limits);
        ASSERT_TRUE(comparison);
        // An absent limit prints as -1, which cannot be mistaken for a real one because negative
        // limits are refused.
        EXPECT_EQ(comparison->pass, c.pass) << c.limits.maxDb.value_or(-1) << " " << c.limits.maxDegrees.value_or(-1);
    }
    const Outcome<TraceComparison> negative =
        CompareTraces(trace, reference, ReferenceFrequencies::MustMatch, {-1.0, std::nullopt});
    ASSERT_FALSE(negative);
    EXPECT_EQ(negative.error(), L"the limit --max-db must be a number of at least 0, not -1");
    // The limits can be checked without any trace. NaN needs its own care here, since a test for
    // "below 0" is false for it.
    EXPECT_EQ(CheckComparisonLimits({std::nullopt, std::nan("")}).error(),
              L"the limit --max-deg must be a number of at least 0, not nan");
}

TEST(TraceComparison, EveryValueOfATwoValueTraceIsCompared)
{
    const std::vector<double> frequencies{1e9, 2e9};
    // Only the second value, and only at 2 GHz, is 1 dB low. A comparison of first values alone
    // would report 0.
    const ExchangeTrace trace = TraceOf(
        frequencies, [](double) { return Polar(0, 0); }, [](double f) { return Polar(f == 2e9 ? -1.0 : 0.0, 0); });
    // One reference value serves both.
    const ExchangeTrace single = TraceOf(frequencies, [](double) { return Polar(0, 0); });
    const Outcome<TraceComparison> bySingle = CompareTraces(trace, single, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(bySingle);
    EXPECT_NEAR(bySingle->maxDb, -1.0, 1e-12);
    EXPECT_EQ(bySingle->maxDbFrequency, 2e9);
    // Two reference values serve one each.
    const Outcome<TraceComparison> byPair = CompareTraces(trace, trace, ReferenceFrequencies::MustMatch);
    ASSERT_TRUE(byPair);
    // Were the reference's first value used for both, the second would show -1 dB here.
    EXPECT_EQ(byPair->maxDb, 0.0);
    EXPECT_EQ(byPair->maxAbsolute, 0.0);
    // A two-value reference for a one-value trace fits neither way.
    const Outcome<TraceComparison> misfit = CompareTraces(single, trace, ReferenceFrequencies::MustMatch);
    ASSERT_FALSE(misfit);
    EXPECT_EQ(misfit.error(),
              L"the reference has 2 values per frequency, the trace one value: a reference needs one, or as many as "
              L"the trace");
}

TEST(TraceComparison, OtherFrequenciesAreRefusedUnlessInterpolated)
{
    // The trace steps by 100 MHz and the reference by 50 MHz from a lower start. MustMatch pairs
    // points by their index, so the first pair, 1 GHz and 500 MHz, is already refused although the
    // reference also covers 1 GHz.
    const ExchangeTrace trace = TraceOf(Frequencies(1e9, 2e9, 11), Delay(1e-9));
    const ExchangeTrace reference = TraceOf(Frequencies(0.5e9, 2.5e9, 41), Delay(1e-9));
    const Outcome<TraceComparison> refused = CompareTraces(trace, reference, ReferenceFrequencies::MustMatch);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), L"the frequency 1 GHz differs from the reference's 500 MHz (point 1)");
    const Outcome<TraceComparison> interpolated = CompareTraces(trace, reference, ReferenceFrequencies::Interpolate);
    ASSERT_TRUE(interpolated);
    EXPECT_NEAR(interpolated->maxDb, 0.0, 1e-9);
    EXPECT_NEAR(interpolated->maxDegrees, 0.0, 1e-7);
    // No extrapolation: the trace reaches beyond the reference.
    const Outcome<TraceComparison> outside = CompareTraces(reference, trace, ReferenceFrequencies::Interpolate);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), L"the frequency 500 MHz is outside the reference's range, 1 GHz to 2 GHz");
}

}  // namespace

namespace {

// The largest differences the plain way: a logarithm and an angle at every point.
TEST(TraceComparison, KeysFindTheLargestDifferencesThePlainWayFinds)
{
    // A fixed seed makes each run use the same numbers, so a failing round can be repeated.
    std::uint64_t state = 12345;
    const auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits and the divisor is 2^53, so the result is at least 0, below 1
        // and exact as a double. The unsigned product above wraps modulo 2^64 by definition.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int round = 0; round < 50; ++round) {
        // Some rounds span magnitudes whose squares leave double's range.
        const double spread = round % 5 == 0 ? 300.0 : 3.0;
        std::vector<double> frequencies;
        std::vector<Complex> values;
        std::vector<Complex> references;
        for (int i = 0; i < 201; ++i) {
            frequencies.push_back(1e9 + i * 1e6);
            values.push_back(std::polar(std::pow(10.0, spread * (uniform() - 0.5)), 2 * std::numbers::pi * uniform()));
            references.push_back(
                std::polar(std::pow(10.0, spread * (uniform() - 0.5)), 2 * std::numbers::pi * uniform()));
        }
        double db = 0, degrees = 0, absolute = 0;
        double dbAt = 0, degreesAt = 0, absoluteAt = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double d = 20 * std::log10(std::abs(values[i])) - 20 * std::log10(std::abs(references[i]));
            double a = (std::arg(values[i]) - std::arg(references[i])) * 180 / std::numbers::pi;
            // Each angle lies within -180 to 180 degrees, so their difference is at most a full
            // turn and one correction is enough.
            a = a > 180 ? a - 360 : a <= -180 ? a + 360 : a;
            const double m = std::abs(values[i] - references[i]);
            // Strictly greater keeps the first of equal differences.
            if (std::fabs(d) > std::fabs(db))
                db = d, dbAt = frequencies[i];
            if (std::fabs(a) > std::fabs(degrees))
                degrees = a, degreesAt = frequencies[i];
            if (m > absolute)
                absolute = m, absoluteAt = frequencies[i];
        }
        const Outcome<TraceComparison> comparison =
            CompareTraces(TraceOf(frequencies, values), TraceOf(frequencies, references), ReferenceFrequencies::MustMatch);
        ASSERT_TRUE(comparison);
        SCOPED_TRACE(round);
        EXPECT_NEAR(comparison->maxDb, db, 1e-9 * std::fabs(db));
        // The frequency is compared exactly: the same point must be picked, while the difference
        // itself may deviate by rounding.
        EXPECT_EQ(comparison->maxDbFrequency, dbAt);
        EXPECT_NEAR(comparison->maxDegrees, degrees, 1e-9);
        EXPECT_EQ(comparison->maxDegreesFrequency, degreesAt);
        EXPECT_NEAR(comparison->maxAbsolute, absolute, 1e-12 * absolute);
        EXPECT_EQ(comparison->maxAbsoluteFrequency, absoluteAt);
    }
}

} // namespace
