#include "analysis/trace_comparison.h"

#include "analysis/decibel_curve.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

/// The differences of x from r: in dB, in phase (degrees, wrapped into
/// (-180, 180], 0 where either has no phase) and |x - r|.
struct Difference {
    double decibels = 0.0;
    double degrees = 0.0;
    double absolute = 0.0;
};

Difference DifferenceOf(std::complex<double> x, std::complex<double> r)
{
    constexpr double kLeast = std::numeric_limits<double>::min();
    constexpr double kMost = std::numeric_limits<double>::max();
    Difference difference;
    // |x - r| by the square root of its square where that is in range:
    // std::abs takes care of the rest, at several times the cost.
    const double distancePower = std::norm(x - r);
    difference.absolute =
        distancePower >= kLeast && distancePower <= kMost ? std::sqrt(distancePower) : std::abs(x - r);
    const double xPower = std::norm(x);
    const double rPower = std::norm(r);
    const double ratio = xPower / rPower;
    if (xPower >= kLeast && rPower >= kLeast && xPower <= kMost && rPower <= kMost && ratio >= kLeast &&
        ratio <= kMost) {
        // Both squares and their ratio in double's normal range: one
        // logarithm, and one angle of x times r's conjugate.
        difference.decibels = 10.0 * std::log10(ratio);
        difference.degrees = std::arg(x * std::conj(r)) * (180.0 / std::numbers::pi);
    } else {
        const double xDb = MagnitudeDecibels(x);
        const double rDb = MagnitudeDecibels(r);
        // -inf less -inf: two zeros do not differ.
        difference.decibels = xDb == rDb ? 0.0 : xDb - rDb;
        if (x != 0.0 && r != 0.0) {
            difference.degrees = (std::arg(x) - std::arg(r)) * (180.0 / std::numbers::pi);
            if (difference.degrees > 180.0)
                difference.degrees -= 360.0;
        }
    }
    if (difference.degrees <= -180.0)
        difference.degrees += 360.0;
    return difference;
}

/// Keeps the value of the largest size and its frequency; the first wins a tie.
void KeepLargest(double value, double frequency, double& largest, double& largestFrequency, bool& any)
{
    if (!any || std::fabs(value) > std::fabs(largest)) {
        largest = value;
        largestFrequency = frequency;
        any = true;
    }
}

Verdict CheckLimit(const std::optional<double>& limit, const wchar_t* option)
{
    if (limit && !(*limit >= 0.0 && std::isfinite(*limit)))
        return Refusal{std::wstring(L"the limit ") + option + L" must be a number of at least 0, not " +
                       FormatShortest(*limit)};
    return Passed{};
}

}  // namespace

Verdict CheckComparisonLimits(const ComparisonLimits& limits)
{
    const Verdict db = CheckLimit(limits.maxDb, L"--max-db");
    return db ? CheckLimit(limits.maxDegrees, L"--max-deg") : db;
}

Outcome<TraceComparison> CompareTraces(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                       ReferenceFrequencies rule, const ComparisonLimits& limits)
{
    for (const Verdict& check : {CheckComparisonLimits(limits), CheckTrace(trace, L"the trace")})
        if (!check)
            return Refusal{check.error()};
    ExchangeTrace interpolated;
    const Outcome<const ExchangeTrace*> aligned = ReferenceForTrace(trace, reference, rule, interpolated);
    if (!aligned)
        return Refusal{aligned.error()};
    const ExchangeTrace& onGrid = **aligned;

    TraceComparison comparison;
    bool anyDb = false;
    bool anyDegrees = false;
    bool anyAbsolute = false;
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        const double f = trace.frequencies[i];
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const std::complex<double> x = trace.values[k][i];
            const std::complex<double> r = onGrid.values[ReferenceValueFor(onGrid, k)][i];
            const Difference difference = DifferenceOf(x, r);
            KeepLargest(difference.decibels, f, comparison.maxDb, comparison.maxDbFrequency, anyDb);
            KeepLargest(difference.degrees, f, comparison.maxDegrees, comparison.maxDegreesFrequency, anyDegrees);
            KeepLargest(difference.absolute, f, comparison.maxAbsolute, comparison.maxAbsoluteFrequency, anyAbsolute);
        }
    }
    comparison.pass = !(limits.maxDb && std::fabs(comparison.maxDb) > *limits.maxDb) &&
        !(limits.maxDegrees && std::fabs(comparison.maxDegrees) > *limits.maxDegrees);
    return comparison;
}
