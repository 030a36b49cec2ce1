#include "analysis/trace_comparison.h"

#include "analysis/decibel_curve.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"

#include <algorithm>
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

/// What orders the points by the size of each difference without a
/// logarithm, an angle or a square root at every point: the largest key has
/// the largest difference, which is then worked out at that point alone.
struct DifferenceKeys {
    double decibels = 0.0;  // |x|^2 / |r|^2 or its inverse, whichever is at least 1: |dB| grows with it
    double beyond = -1.0;   // |dB| itself where that ratio is beyond double's range (over 3082 dB), else -1
    double degrees = 0.0;   // -c·|c| of c = cos(angle between x and r): |angle| grows with it
    double absolute = 0.0;  // |x - r|^2
};

DifferenceKeys KeysOf(std::complex<double> x, std::complex<double> r)
{
    constexpr double kLeast = std::numeric_limits<double>::min();
    constexpr double kMost = std::numeric_limits<double>::max();
    DifferenceKeys keys;
    const double dr = x.real() - r.real();
    const double di = x.imag() - r.imag();
    keys.absolute = dr * dr + di * di;
    const double xPower = x.real() * x.real() + x.imag() * x.imag();
    const double rPower = r.real() * r.real() + r.imag() * r.imag();
    // Re(x·conj r) = |x||r|·c, so c·|c| = along·|along| / (|x|^2·|r|^2).
    const double along = x.real() * r.real() + x.imag() * r.imag();
    const double power = xPower * rPower;
    const double larger = std::max(xPower, rPower);
    const double smaller = std::min(xPower, rPower);
    const double alongSquare = along * std::fabs(along);
    const double ratio = larger / smaller;
    if (smaller >= kLeast && larger <= kMost && ratio <= kMost && power >= kLeast && power <= kMost &&
        keys.absolute <= kMost && (along == 0.0 || std::fabs(alongSquare) >= kLeast)) {
        keys.decibels = ratio;
        keys.degrees = -alongSquare / power;
        return keys;
    }
    // Zeros and squares out of range: the differences themselves, keyed alike.
    const Difference difference = DifferenceOf(x, r);
    keys.decibels = std::pow(10.0, std::fabs(difference.decibels) / 10.0);
    if (!(keys.decibels <= kMost))
        keys.beyond = std::fabs(difference.decibels);
    const double cosine = std::cos(difference.degrees * (std::numbers::pi / 180.0));
    keys.degrees = -cosine * std::fabs(cosine);
    keys.absolute = difference.absolute * difference.absolute;
    return keys;
}

/// The point of the largest key so far; the first wins a tie.
struct Largest {
    double key = -std::numeric_limits<double>::infinity();
    std::size_t point = 0;
    int value = 0;

    void Offer(double candidate, std::size_t at, int k)
    {
        if (candidate > key) {
            key = candidate;
            point = at;
            value = k;
        }
    }
};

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

    Largest decibels;
    Largest beyond;  // differences of over 3082 dB, larger than any of decibels'
    Largest degrees;
    Largest absolute;
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const DifferenceKeys keys =
                KeysOf(trace.values[k][i], onGrid.values[ReferenceValueFor(onGrid, k)][i]);
            if (keys.beyond < 0.0)
                decibels.Offer(keys.decibels, i, k);
            else
                beyond.Offer(keys.beyond, i, k);
            degrees.Offer(keys.degrees, i, k);
            absolute.Offer(keys.absolute, i, k);
        }
    }
    const auto differenceAt = [&](const Largest& largest) {
        return DifferenceOf(trace.values[largest.value][largest.point],
                            onGrid.values[ReferenceValueFor(onGrid, largest.value)][largest.point]);
    };
    TraceComparison comparison;
    const Largest& largestDb = beyond.key >= 0.0 ? beyond : decibels;
    comparison.maxDb = differenceAt(largestDb).decibels;
    comparison.maxDbFrequency = trace.frequencies[largestDb.point];
    comparison.maxDegrees = differenceAt(degrees).degrees;
    comparison.maxDegreesFrequency = trace.frequencies[degrees.point];
    comparison.maxAbsolute = differenceAt(absolute).absolute;
    comparison.maxAbsoluteFrequency = trace.frequencies[absolute.point];
    comparison.pass = !(limits.maxDb && std::fabs(comparison.maxDb) > *limits.maxDb) &&
        !(limits.maxDegrees && std::fabs(comparison.maxDegrees) > *limits.maxDegrees);
    return comparison;
}
