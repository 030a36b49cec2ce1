#include "analysis/phase_keeping_interpolation.h"

#include "analysis/delay_factors.h"
#include "analysis/delay_fit.h"
#include "analysis/frequency_grid.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

/// Every target within the frequencies' range (an end's tolerance included).
Verdict CheckTargets(const std::vector<double>& frequencies, const std::vector<double>& targets,
                     std::wstring_view whose)
{
    if (frequencies.empty())
        return Refusal{std::wstring(whose) + L" has no frequencies"};
    const double first = frequencies.front();
    const double last = frequencies.back();
    for (const double target : targets) {
        if (!std::isfinite(target))
            return Refusal{L"the frequency " + FrequencyText(target) + L" is not a finite number"};
        if ((target < first && !SameFrequency(target, first)) || (target > last && !SameFrequency(target, last)))
            return Refusal{L"the frequency " + FrequencyText(target) + L" is outside " + std::wstring(whose) +
                           L"'s range, " + FrequencyText(first) + L" to " + FrequencyText(last)};
    }
    return Passed{};
}

/// One series onto targets that CheckTargets passed.
void Interpolate(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values,
                 const std::vector<double>& targets, std::vector<std::complex<double>>& out)
{
    const Outcome<double> fitted = FitDelay(frequencies, values);
    const double delay = fitted ? fitted.value() : 0.0;
    DelayFactors removal(-delay);
    DelayFactors putBack(delay);
    const auto undelayed = [&](std::size_t i) {
        return delay == 0.0 ? values[i] : Times(values[i], removal.At(frequencies[i]));
    };
    // The neighbours without the delay, kept while the targets stay between
    // them, and the straight line between them; the delay is put back at the
    // target.
    std::size_t segment = frequencies.size();
    std::complex<double> below;
    std::complex<double> above;
    out.resize(targets.size());
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const double target = targets[n];
        if (target <= frequencies.front() || target >= frequencies.back()) {
            out[n] = target <= frequencies.front() ? values.front() : values.back();
            continue;
        }
        // frequencies[i] <= target < frequencies[i + 1]: the segment of the
        // target before or the next one, as increasing targets go, else searched.
        const auto holds = [&](std::size_t i) {
            return i + 1 < frequencies.size() && frequencies[i] <= target && target < frequencies[i + 1];
        };
        std::size_t i = segment;
        if (!holds(i))
            i = holds(i + 1)
                ? i + 1
                : static_cast<std::size_t>(std::upper_bound(frequencies.begin(), frequencies.end(), target) -
                                           frequencies.begin()) -
                    1;
        if (target == frequencies[i]) {
            out[n] = values[i];
            continue;
        }
        if (i != segment) {
            below = i == segment + 1 ? above : undelayed(i);
            above = undelayed(i + 1);
            segment = i;
        }
        const double fraction = (target - frequencies[i]) / (frequencies[i + 1] - frequencies[i]);
        const std::complex<double> between = below + (above - below) * fraction;
        out[n] = delay == 0.0 ? between : Times(between, putBack.At(target));
    }
}

}  // namespace

Outcome<std::vector<std::vector<std::complex<double>>>>
InterpolateSeriesKeepingPhase(const std::vector<double>& frequencies,
                              std::span<const std::vector<std::complex<double>>> series,
                              const std::vector<double>& targets, std::wstring_view whose)
{
    for (const Verdict& check :
         {CheckSeries(frequencies, series, whose, true), CheckTargets(frequencies, targets, whose)})
        if (!check)
            return Refusal{check.error()};
    std::vector<std::vector<std::complex<double>>> result(series.size());
    for (std::size_t s = 0; s < series.size(); ++s)
        Interpolate(frequencies, series[s], targets, result[s]);
    return result;
}

Outcome<ExchangeTrace> InterpolateKeepingPhase(const ExchangeTrace& trace, const std::vector<double>& targets,
                                               std::wstring_view whose)
{
    const Verdict check = CheckIncreasingTrace(trace, whose);
    if (!check)
        return Refusal{check.error()};
    const Verdict inRange = CheckTargets(trace.frequencies, targets, whose);
    if (!inRange)
        return Refusal{inRange.error()};
    ExchangeTrace result;
    result.frequencies = targets;
    result.valuesPerFrequency = trace.valuesPerFrequency;
    result.referenceImpedance = trace.referenceImpedance;
    result.notes = trace.notes;
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        Interpolate(trace.frequencies, trace.values[k], targets, result.values[k]);
    return result;
}

Outcome<const ExchangeTrace*> ReferenceForTrace(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                                ReferenceFrequencies rule, ExchangeTrace& interpolated,
                                                std::wstring_view whose)
{
    const Verdict values = CheckReferenceValues(trace, reference, whose);
    if (!values)
        return Refusal{values.error()};
    if (rule == ReferenceFrequencies::Interpolate) {
        Outcome<ExchangeTrace> result = InterpolateKeepingPhase(reference, trace.frequencies, whose);
        if (!result)
            return Refusal{result.error()};
        interpolated = std::move(result).value();
        return &interpolated;
    }
    const Verdict usable = CheckTrace(reference, whose);
    if (!usable)
        return Refusal{usable.error()};
    const Verdict same = CheckSameFrequencies(trace.frequencies, reference.frequencies, whose);
    if (!same)
        return Refusal{same.error()};
    return &reference;
}
