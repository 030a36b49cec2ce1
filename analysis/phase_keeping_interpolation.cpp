/*
 * Brings complex values from one frequency grid onto another without cutting the corners of a
 * fast-turning phase. The public functions first check the source and the targets, then pass one
 * series at a time to Interpolate, which relies on those checks and has no way to refuse.
 * ReferenceForTrace sits on top and decides whether a reference is used as it stands or
 * interpolated onto the trace's grid first.
 */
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
    // Must come first: front() and back() of an empty vector are undefined.
    if (frequencies.empty())
        return Refusal{std::wstring(whose) + L" has no frequencies"};
    const double first = frequencies.front();
    const double last = frequencies.back();
    // A quick look first (not a number is outside too); a target is looked
    // for only when one is outside.
    bool within = true;
    for (const double target : targets)
        within &= target >= first && target <= last;
    for (std::size_t n = 0; !within && n < targets.size(); ++n) {
        const double target = targets[n];
        // Not a number needs its own test, since both range comparisons below are false for it and
        // would let it through.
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
    // A series that allows no fit, such as a single value, is not an error here: the delay counts
    // as 0 and the parts are interpolated as they are.
    const Outcome<double> fitted = FitDelay(frequencies, values);
    const double delay = fitted ? fitted.value() : 0.0;
    // The values without the delay (as they are when there is none), and the
    // factors that put it back at the targets (into out, each then turned
    // into the target's value).
    std::vector<std::complex<double>> undelayed;
    if (delay != 0.0) {
        undelayed = DelayedValues(frequencies, -delay, values);
        out = DelayFactorsAt(targets, delay);
    } else {
        out.resize(targets.size());
    }
    const std::vector<std::complex<double>>& straight = delay == 0.0 ? values : undelayed;
    // frequencies[i] <= target < frequencies[i + 1]: walked on from the
    // target before as the targets increase, else searched.
    std::size_t i = 0;
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const double target = targets[n];
        // Takes the targets at or just beyond an end, and those of a one-point series. What goes
        // on lies strictly between first and last, so frequencies[i + 1] exists below and the walk
        // stops before the end.
        if (target <= frequencies.front() || target >= frequencies.back()) {
            // The given values are used here and at a grid point, not the undelayed ones, so no
            // rounding from taking the delay out and putting it back gets in.
            out[n] = target <= frequencies.front() ? values.front() : values.back();
            continue;
        }
        if (target < frequencies[i])
            i = static_cast<std::size_t>(std::upper_bound(frequencies.begin(), frequencies.end(), target) -
                                         frequencies.begin()) -
                1;
        // Increasing targets share one walk over the grid. After a search this loop has nothing
        // left to do.
        while (frequencies[i + 1] <= target)
            ++i;
        if (target == frequencies[i]) {
            out[n] = values[i];
            continue;
        }
        // Here the target is strictly between its neighbours, so the divisor is above 0: 1.0125
        // GHz between 1 and 1.05 GHz gives 0.25.
        const double fraction = (target - frequencies[i]) / (frequencies[i + 1] - frequencies[i]);
        const std::complex<double> between = straight[i] + (straight[i + 1] - straight[i]) * fraction;
        // out[n] still holds the delay factor of this target and is read before it is overwritten.
        out[n] = delay == 0.0 ? between : Times(between, out[n]);
    }
}

}  // namespace

Outcome<std::vector<std::vector<std::complex<double>>>>
InterpolateSeriesKeepingPhase(const std::vector<double>& frequencies,
                              std::span<const std::vector<std::complex<double>>> series,
                              const std::vector<double>& targets, std::wstring_view whose)
{
    // Both checks run before either verdict is looked at, so CheckTargets has to cope with
    // frequencies that CheckSeries refuses. The order decides which message is given.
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
    // The targets are kept as asked for, even one slightly beyond an end that takes the end's
    // value.
    result.frequencies = targets;
    result.valuesPerFrequency = trace.valuesPerFrequency;
    result.referenceImpedance = trace.referenceImpedance;
    result.notes = trace.notes;
    // Every value per frequency gets its own fit, as the delays of two values can differ.
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        Interpolate(trace.frequencies, trace.values[k], targets, result.values[k]);
    return result;
}

Outcome<const ExchangeTrace*> ReferenceForTrace(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                                ReferenceFrequencies rule, ExchangeTrace& interpolated,
                                                std::wstring_view whose)
{
    // Applies to both rules, and comes before any look at the frequencies.
    const Verdict values = CheckReferenceValues(trace, reference, whose);
    if (!values)
        return Refusal{values.error()};
    if (rule == ReferenceFrequencies::Interpolate) {
        Outcome<ExchangeTrace> result = InterpolateKeepingPhase(reference, trace.frequencies, whose);
        if (!result)
            return Refusal{result.error()};
        // Moved into the caller's object because the answer is a pointer: `result` ends with this
        // block. The caller must keep `interpolated` alive as long as it uses the answer.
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
