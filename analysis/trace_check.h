#pragma once

#include "analysis/outcome.h"

#include "core/exchange_trace.h"

#include <complex>
#include <span>
#include <string_view>
#include <vector>

// What the analysis asks of the traces it is given and of those it makes.
// `whose` names the trace in messages: L"the trace", L"the reference".

/// A series' real and imaginary parts, as the array of doubles a complex
/// number's storage is.
inline std::span<const double> PartsOf(const std::vector<std::complex<double>>& values)
{
    return {reinterpret_cast<const double*>(values.data()), 2 * values.size()};
}
inline std::span<double> PartsOf(std::vector<std::complex<double>>& values)
{
    return {reinterpret_cast<double*>(values.data()), 2 * values.size()};
}

/// Whether every number is finite, at a glance (one look at all of them).
bool AllFinite(std::span<const double> numbers);

/// Values on frequencies (a trace's, a fixture's parameters): at least one
/// frequency, as many of each series as frequencies, every frequency and value
/// finite, and, when `increasing`, frequencies that increase.
Verdict CheckSeries(const std::vector<double>& frequencies, std::span<const std::vector<std::complex<double>>> series,
                    std::wstring_view whose, bool increasing);

/// A trace to work on: 1 or 2 values per frequency, as many of each as there
/// are frequencies, at least one frequency, every frequency and value finite.
/// "the reference's value at 1.2 GHz is not a finite number"
Verdict CheckTrace(const ExchangeTrace& trace, std::wstring_view whose);

/// CheckTrace, and frequencies that increase, as fits, interpolation and the
/// bandwidth need: "the trace's frequencies must increase: 1.2 GHz follows 1.3 GHz".
Verdict CheckIncreasingTrace(const ExchangeTrace& trace, std::wstring_view whose);

/// A reference for a trace's values: one value per frequency (it serves each
/// of the trace's values) or as many as the trace (value k serves value k).
/// Its frequencies are not looked at.
Verdict CheckReferenceValues(const ExchangeTrace& trace, const ExchangeTrace& reference, std::wstring_view whose);

/// The reference's value that serves the trace's value k.
inline int ReferenceValueFor(const ExchangeTrace& reference, int k)
{
    return reference.valuesPerFrequency == 1 ? 0 : k;
}

/// A number an operation takes: finite, else "the gain must be a finite
/// number, not inf" (`what` is L"the gain").
Verdict CheckFiniteNumber(double number, std::wstring_view what);

/// What an operation made: every value finite, else a refusal naming the first
/// frequency that is not: "the result at 1.2 GHz is not a finite number".
Verdict CheckResultFinite(const ExchangeTrace& result);
