/*
 * Checks traces and numbers before and after operations, answering with Passed or a refusal whose
 * text names the offending point. CheckTrace and CheckIncreasingTrace share one path, through
 * CheckTraceValues to CheckSeries, and differ in whether the frequencies must rise. The finite and
 * rising checks first scan whole arrays without branching, and go point by point only when that
 * scan finds a problem. The order of the checks matters, since later ones index by sizes that
 * earlier ones have confirmed.
 */
#include "analysis/trace_check.h"

#include "analysis/quantity_text.h"

#include "core/number_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <span>
#include <string>

namespace {

bool Finite(std::complex<double> value)
{
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

/// Whether each number is above the one before, at a glance (no branch per pair).
bool AllIncreasing(std::span<const double> numbers)
{
    // The comparison is negated instead of written as <=, so that a NaN counts as a fall as well
    // as an equal or lower number. Fewer than two numbers count as increasing.
    std::uint64_t falls = 0;
    for (std::size_t i = 1; i < numbers.size(); ++i)
        falls |= static_cast<std::uint64_t>(!(numbers[i] > numbers[i - 1]));
    return falls == 0;
}

std::wstring ValuesPerFrequencyText(int count)
{
    return count == 1 ? std::wstring(L"one value") : FormatDecimal(count) + L" values";
}

}  // namespace

// A number is not finite when its exponent bits are all ones, and adding one
// to the exponent field alone then carries into the top bit. One OR of those
// sums tells for all of them, in integer arithmetic the compiler runs several
// numbers at a time.
bool AllFinite(std::span<const double> numbers)
{
    // The mask also drops the sign bit, which would otherwise make every negative number look like
    // a carry. For 1.0 the sum is 0x3FF0... + 0x0010... = 0x4000..., top bit clear; for infinity
    // or NaN it is 0x7FF0... + 0x0010... = 0x8000..., top bit set.
    constexpr std::uint64_t kExponent = 0x7FF0'0000'0000'0000;
    constexpr std::uint64_t kExponentOne = 0x0010'0000'0000'0000;
    std::uint64_t carries = 0;
    for (const double number : numbers)
        carries |= (std::bit_cast<std::uint64_t>(number) & kExponent) + kExponentOne;
    return (carries >> 63) == 0;
}

// The lengths are compared before anything is indexed by point. The finite check comes before the
// order check, so the latter compares real numbers only.
Verdict CheckSeries(const std::vector<double>& frequencies, std::span<const std::vector<std::complex<double>>> series,
                    std::wstring_view whose, bool increasing)
{
    const std::wstring owner(whose);
    const std::size_t count = frequencies.size();
    if (count == 0)
        return Refusal{owner + L" has no frequencies"};
    for (const std::vector<std::complex<double>>& values : series)
        if (values.size() != count)
            return Refusal{owner + L"'s values do not match its frequencies"};
    // A quick look first; a point is looked for only when one is not finite.
    bool finite = AllFinite(frequencies);
    for (const std::vector<std::complex<double>>& values : series)
        finite = finite && AllFinite(PartsOf(values));
    // Reports the lowest point at fault. At each point the frequency is tested before the values,
    // so a message about a value can quote a finite frequency.
    for (std::size_t i = 0; !finite && i < count; ++i) {
        if (!std::isfinite(frequencies[i]))
            return Refusal{owner + L"'s frequency at point " + FormatDecimal(static_cast<long long>(i + 1)) +
                           L" is not a finite number"};
        for (const std::vector<std::complex<double>>& values : series)
            if (!Finite(values[i]))
                return Refusal{owner + L"'s value at " + FrequencyText(frequencies[i]) + L" is not a finite number"};
    }
    // Equal neighbours are refused too. For 1, 3, 2 GHz the first fault is at i = 2, and the
    // message says that 2 GHz follows 3 GHz.
    if (increasing && !AllIncreasing(frequencies))
        for (std::size_t i = 1; i < count; ++i)
            if (!(frequencies[i] > frequencies[i - 1]))
                return Refusal{owner + L"'s frequencies must increase: " + FrequencyText(frequencies[i]) +
                               L" follows " + FrequencyText(frequencies[i - 1])};
    return Passed{};
}

namespace {

Verdict CheckTraceValues(const ExchangeTrace& trace, std::wstring_view whose, bool increasing)
{
    const int factor = trace.valuesPerFrequency;
    // Must precede the span below, whose length is this number. Series beyond it are not looked
    // at.
    if (factor != 1 && factor != 2)
        return Refusal{std::wstring(whose) + L" has " + FormatDecimal(factor) +
                       L" values per frequency: 1 or 2 can be worked on"};
    return CheckSeries(trace.frequencies, std::span(trace.values, static_cast<std::size_t>(factor)), whose, increasing);
}

}  // namespace

// Frequencies that repeat or fall are accepted here; use CheckIncreasingTrace where the order
// matters.
Verdict CheckTrace(const ExchangeTrace& trace, std::wstring_view whose)
{
    return CheckTraceValues(trace, whose, false);
}

Verdict CheckIncreasingTrace(const ExchangeTrace& trace, std::wstring_view whose)
{
    return CheckTraceValues(trace, whose, true);
}

// Compares the counts alone, not the frequencies. A reference with one value suits any trace, and
// one with two suits a trace with two; two against one is refused.
Verdict CheckReferenceValues(const ExchangeTrace& trace, const ExchangeTrace& reference, std::wstring_view whose)
{
    if (reference.valuesPerFrequency == 1 || reference.valuesPerFrequency == trace.valuesPerFrequency)
        return Passed{};
    return Refusal{std::wstring(whose) + L" has " + ValuesPerFrequencyText(reference.valuesPerFrequency) +
                   L" per frequency, the trace " + ValuesPerFrequencyText(trace.valuesPerFrequency) +
                   L": a reference needs one, or as many as the trace"};
}

// Relies on each series being as long as the frequencies, which is not checked here. The
// frequencies themselves are not tested for being finite.
Verdict CheckResultFinite(const ExchangeTrace& result)
{
    bool finite = true;
    for (int k = 0; k < result.valuesPerFrequency; ++k)
        finite = finite && AllFinite(PartsOf(result.values[k]));
    if (finite)
        return Passed{};
    // Frequencies form the outer loop, so the message names the first point at fault across all
    // series, not the first fault of series 0.
    for (std::size_t i = 0; i < result.frequencies.size(); ++i)
        for (int k = 0; k < result.valuesPerFrequency; ++k)
            if (!Finite(result.values[k][i]))
                return Refusal{L"the result at " + FrequencyText(result.frequencies[i]) + L" is not a finite number"};
    return Passed{};
}

// Zero and negative numbers pass; a caller that needs a narrower range has to test for it
// separately.
Verdict CheckFiniteNumber(double number, std::wstring_view what)
{
    if (!std::isfinite(number))
        return Refusal{std::wstring(what) + L" must be a finite number, not " + FormatShortest(number)};
    return Passed{};
}
