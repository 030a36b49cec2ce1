#include "analysis/trace_check.h"

#include "analysis/quantity_text.h"

#include "core/number_format.h"

#include <cmath>
#include <complex>
#include <string>

namespace {

bool Finite(std::complex<double> value)
{
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

std::wstring ValuesPerFrequencyText(int count)
{
    return count == 1 ? std::wstring(L"one value") : FormatDecimal(count) + L" values";
}

} // namespace

Verdict CheckTrace(const ExchangeTrace& trace, std::wstring_view whose)
{
    const std::wstring owner(whose);
    const std::size_t count = trace.frequencies.size();
    const int factor = trace.valuesPerFrequency;
    if (factor != 1 && factor != 2)
        return Refusal{owner + L" has " + FormatDecimal(factor) + L" values per frequency: 1 or 2 can be worked on"};
    if (count == 0)
        return Refusal{owner + L" has no frequencies"};
    for (int k = 0; k < factor; ++k)
        if (trace.values[k].size() != count)
            return Refusal{owner + L"'s values do not match its frequencies"};
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(trace.frequencies[i]))
            return Refusal{owner + L"'s frequency at point " + FormatDecimal(static_cast<long long>(i + 1)) +
                           L" is not a finite number"};
        for (int k = 0; k < factor; ++k)
            if (!Finite(trace.values[k][i]))
                return Refusal{owner + L"'s value at " + FrequencyText(trace.frequencies[i]) +
                               L" is not a finite number"};
    }
    return Passed{};
}

Verdict CheckIncreasingTrace(const ExchangeTrace& trace, std::wstring_view whose)
{
    Verdict check = CheckTrace(trace, whose);
    if (!check)
        return check;
    for (std::size_t i = 1; i < trace.frequencies.size(); ++i)
        if (!(trace.frequencies[i] > trace.frequencies[i - 1]))
            return Refusal{std::wstring(whose) + L"'s frequencies must increase: " +
                           FrequencyText(trace.frequencies[i]) + L" follows " +
                           FrequencyText(trace.frequencies[i - 1])};
    return Passed{};
}

Verdict CheckReferenceValues(const ExchangeTrace& trace, const ExchangeTrace& reference, std::wstring_view whose)
{
    if (reference.valuesPerFrequency == 1 || reference.valuesPerFrequency == trace.valuesPerFrequency)
        return Passed{};
    return Refusal{std::wstring(whose) + L" has " + ValuesPerFrequencyText(reference.valuesPerFrequency) +
                   L" per frequency, the trace " + ValuesPerFrequencyText(trace.valuesPerFrequency) +
                   L": a reference needs one, or as many as the trace"};
}

Verdict CheckResultFinite(const ExchangeTrace& result)
{
    for (std::size_t i = 0; i < result.frequencies.size(); ++i)
        for (int k = 0; k < result.valuesPerFrequency; ++k)
            if (!Finite(result.values[k][i]))
                return Refusal{L"the result at " + FrequencyText(result.frequencies[i]) + L" is not a finite number"};
    return Passed{};
}

Verdict CheckFiniteNumber(double number, std::wstring_view what)
{
    if (!std::isfinite(number))
        return Refusal{std::wstring(what) + L" must be a finite number, not " + FormatShortest(number)};
    return Passed{};
}
