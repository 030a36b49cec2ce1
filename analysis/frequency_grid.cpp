/*
 * Compares two frequency lists point by point, and checks or builds the grids that values can be
 * resampled onto. CheckGrid and EquallySpacedGrid both ask CheckGridPoints first, so the loop over
 * the points and the spacing code see only an accepted count. A failed check comes back as a
 * refusal whose text names the offending frequency or count; points are counted from 1 there, from
 * 0 in the code.
 */
#include "analysis/frequency_grid.h"

#include "core/exchange_trace.h"

#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"
#include "core/trace_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool SameFrequency(double a, double b)
{
    // The tolerance grows with the larger magnitude: at 1e9 Hz, frequencies up to about 1 Hz apart
    // are the same. A frequency of 0 matches only 0, and a NaN matches nothing.
    return std::fabs(a - b) <= kSameFrequencyTolerance * std::max(std::fabs(a), std::fabs(b));
}

Verdict CheckSameFrequencies(const std::vector<double>& frequencies, const std::vector<double>& others,
                             std::wstring_view other)
{
    // Equal grids, the usual case, are equal in every bit: one compare of
    // the bytes, and a look that none is not a number (which equals nothing).
    if (!frequencies.empty() && frequencies.size() == others.size() &&
        std::memcmp(frequencies.data(), others.data(), frequencies.size() * sizeof(double)) == 0 &&
        AllFinite(frequencies))
        return Passed{};
    const std::size_t common = std::min(frequencies.size(), others.size());
    // The shared points come before the lengths, so a differing frequency is reported even where
    // the lists also differ in length.
    for (std::size_t i = 0; i < common; ++i)
        if (!SameFrequency(frequencies[i], others[i]))
            return Refusal{L"the frequency " + FrequencyText(frequencies[i]) + L" differs from " + std::wstring(other) +
                           L"'s " + FrequencyText(others[i]) + L" (point " +
                           FormatDecimal(static_cast<long long>(i + 1)) + L")"};
    // All points up to common agree by now, so index common is the first one that only the longer
    // list has.
    if (frequencies.size() > common)
        return Refusal{
            std::wstring(other) + L" has no frequency " + FrequencyText(frequencies[common]) +
            (others.empty() ? std::wstring(L": it has none") : L": it ends at " + FrequencyText(others.back()))};
    if (others.size() > common)
        return Refusal{std::wstring(other) + L"'s frequency " + FrequencyText(others[common]) +
                       L" is not in the trace" +
                       (frequencies.empty() ? std::wstring(L": it has none")
                                            : L": it ends at " + FrequencyText(frequencies.back()))};
    return Passed{};
}

std::size_t MaxGridPoints()
{
    return kMaxDataLines;
}

Verdict CheckGridPoints(std::size_t points)
{
    if (points < 2 || points > MaxGridPoints())
        return Refusal{L"a grid needs 2 to " + FormatDecimal(static_cast<long long>(MaxGridPoints())) +
                       L" points, not " + FormatDecimal(static_cast<long long>(points))};
    return Passed{};
}

Verdict CheckGrid(const std::vector<double>& frequencies)
{
    const Verdict points = CheckGridPoints(frequencies.size());
    if (!points)
        return points;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // This must come before the order test: an infinity at the end would pass as increasing,
        // and a NaN would be refused with the wrong reason.
        if (!std::isfinite(frequencies[i]))
            return Refusal{L"the grid's frequency at point " + FormatDecimal(static_cast<long long>(i + 1)) +
                           L" is not a finite number"};
        // Equal neighbours are refused too, so the steps of an accepted grid are all above 0.
        if (i > 0 && !(frequencies[i] > frequencies[i - 1]))
            return Refusal{L"the grid's frequencies must increase: " + FrequencyText(frequencies[i]) + L" follows " +
                           FrequencyText(frequencies[i - 1])};
    }
    return Passed{};
}

Outcome<std::vector<double>> EquallySpacedGrid(double first, double last, std::size_t points)
{
    const Verdict count = CheckGridPoints(points);
    if (!count)
        return Refusal{count.error()};
    if (!std::isfinite(first) || !std::isfinite(last) || !(first < last))
        return Refusal{L"a grid from " + FrequencyText(first) + L" to " + FrequencyText(last) +
                       L": the start must be below the stop"};
    std::vector<double> grid;
    std::wstring error;
    // Count and ends have passed by here; a failure that remains, such as a span too narrow for
    // the points, brings its own text in error.
    if (!EquallySpacedFrequencies(first, last, points, grid, error))
        return Refusal{error};
    return grid;
}
