#include "analysis/trace_comparison.h"

#include "analysis/decibel_curve.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"

#include <cmath>
#include <numbers>

namespace {

/// The phase of x less the phase of r in degrees, wrapped into (-180, 180];
/// 0 where either has no phase.
double PhaseDifferenceDegrees(std::complex<double> x, std::complex<double> r)
{
    if (x == 0.0 || r == 0.0)
        return 0.0;
    double degrees = (std::arg(x) - std::arg(r)) * (180.0 / std::numbers::pi);
    if (degrees > 180.0)
        degrees -= 360.0;
    else if (degrees <= -180.0)
        degrees += 360.0;
    return degrees;
}

double DecibelDifference(std::complex<double> x, std::complex<double> r)
{
    const double xDb = MagnitudeDecibels(x);
    const double rDb = MagnitudeDecibels(r);
    // -inf less -inf: two zeros do not differ.
    return xDb == rDb ? 0.0 : xDb - rDb;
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

Check CheckLimit(const std::optional<double>& limit, const wchar_t* option)
{
    if (limit && !(*limit >= 0.0 && std::isfinite(*limit)))
        return Refusal{std::wstring(L"the limit ") + option + L" must be a number of at least 0, not " +
                       FormatShortest(*limit)};
    return Passed{};
}

} // namespace

Check CheckComparisonLimits(const ComparisonLimits& limits)
{
    const Check db = CheckLimit(limits.maxDb, L"--max-db");
    return db ? CheckLimit(limits.maxDegrees, L"--max-deg") : db;
}

Outcome<TraceComparison> CompareTraces(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                       ReferenceFrequencies rule, const ComparisonLimits& limits)
{
    for (const Check& check : {CheckComparisonLimits(limits), CheckTrace(trace, L"the trace"),
                               CheckReferenceValues(trace, reference, L"the reference")})
        if (!check)
            return Refusal{check.error()};
    const Outcome<ExchangeTrace> aligned = ReferenceOnFrequencies(reference, trace.frequencies, rule);
    if (!aligned)
        return Refusal{aligned.error()};

    TraceComparison comparison;
    bool anyDb = false;
    bool anyDegrees = false;
    bool anyAbsolute = false;
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        const double f = trace.frequencies[i];
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const std::complex<double> x = trace.values[k][i];
            const std::complex<double> r = aligned->values[ReferenceValueFor(*aligned, k)][i];
            KeepLargest(DecibelDifference(x, r), f, comparison.maxDb, comparison.maxDbFrequency, anyDb);
            KeepLargest(PhaseDifferenceDegrees(x, r), f, comparison.maxDegrees, comparison.maxDegreesFrequency,
                        anyDegrees);
            KeepLargest(std::abs(x - r), f, comparison.maxAbsolute, comparison.maxAbsoluteFrequency, anyAbsolute);
        }
    }
    comparison.pass = !(limits.maxDb && std::fabs(comparison.maxDb) > *limits.maxDb) &&
                      !(limits.maxDegrees && std::fabs(comparison.maxDegrees) > *limits.maxDegrees);
    return comparison;
}
