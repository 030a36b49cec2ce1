#include "analysis/phase_keeping_interpolation.h"

#include "analysis/delay_fit.h"
#include "analysis/frequency_grid.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

/// Where a target falls: at frequencies[index], or `fraction` of the way from
/// frequencies[index] to frequencies[index + 1].
struct Placement {
    std::size_t index = 0;
    double fraction = 0.0;
    bool exact = true;
};

Outcome<std::vector<Placement>> Place(const std::vector<double>& frequencies, const std::vector<double>& targets,
                                      std::wstring_view whose)
{
    std::vector<Placement> placements(targets.size());
    const double first = frequencies.front();
    const double last = frequencies.back();
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const double target = targets[n];
        Placement& placement = placements[n];
        if (!std::isfinite(target))
            return Refusal{L"the frequency " + FrequencyText(target) + L" is not a finite number"};
        if (target <= first || target >= last) {
            if (!SameFrequency(target, target <= first ? first : last))
                return Refusal{L"the frequency " + FrequencyText(target) + L" is outside " + std::wstring(whose) +
                               L"'s range, " + FrequencyText(first) + L" to " + FrequencyText(last)};
            placement.index = target <= first ? 0 : frequencies.size() - 1;
            continue;
        }
        // frequencies[index] <= target < frequencies[index + 1]
        const auto above = std::upper_bound(frequencies.begin(), frequencies.end(), target);
        placement.index = static_cast<std::size_t>(above - frequencies.begin()) - 1;
        const double below = frequencies[placement.index];
        if (target != below) {
            placement.exact = false;
            placement.fraction = (target - below) / (*above - below);
        }
    }
    return placements;
}

/// One series onto the placed targets.
void Interpolate(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values,
                 const std::vector<double>& targets, const std::vector<Placement>& placements,
                 std::vector<std::complex<double>>& out)
{
    const Outcome<double> fitted = FitDelay(frequencies, values);
    const double delay = fitted ? fitted.value() : 0.0;
    // The values without the delay, the straight line between neighbours,
    // and the delay put back at the target.
    std::vector<std::complex<double>> undelayed = values;
    AddDelay(frequencies, -delay, undelayed);
    out.resize(targets.size());
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const Placement& placement = placements[n];
        const std::size_t i = placement.index;
        if (placement.exact) {
            out[n] = values[i];
            continue;
        }
        const std::complex<double> a = undelayed[i];
        const std::complex<double> between = a + (undelayed[i + 1] - a) * placement.fraction;
        out[n] = delay == 0.0 ? between : between * DelayFactor(targets[n], delay);
    }
}

} // namespace

Outcome<std::vector<std::vector<std::complex<double>>>> InterpolateSeriesKeepingPhase(
    const std::vector<double>& frequencies, std::span<const std::vector<std::complex<double>>> series,
    const std::vector<double>& targets, std::wstring_view whose)
{
    Outcome<std::vector<Placement>> placements = Place(frequencies, targets, whose);
    if (!placements)
        return Refusal{placements.error()};
    std::vector<std::vector<std::complex<double>>> result(series.size());
    for (std::size_t s = 0; s < series.size(); ++s)
        Interpolate(frequencies, series[s], targets, placements.value(), result[s]);
    return result;
}

Outcome<ExchangeTrace> InterpolateKeepingPhase(const ExchangeTrace& trace, const std::vector<double>& targets,
                                               std::wstring_view whose)
{
    const Check check = CheckIncreasingTrace(trace, whose);
    if (!check)
        return Refusal{check.error()};
    Outcome<std::vector<Placement>> placements = Place(trace.frequencies, targets, whose);
    if (!placements)
        return Refusal{placements.error()};
    ExchangeTrace result;
    result.frequencies = targets;
    result.valuesPerFrequency = trace.valuesPerFrequency;
    result.referenceImpedance = trace.referenceImpedance;
    result.notes = trace.notes;
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        Interpolate(trace.frequencies, trace.values[k], targets, placements.value(), result.values[k]);
    return result;
}

Outcome<ExchangeTrace> ReferenceOnFrequencies(const ExchangeTrace& reference, const std::vector<double>& frequencies,
                                              ReferenceFrequencies rule, std::wstring_view whose)
{
    if (rule == ReferenceFrequencies::Interpolate)
        return InterpolateKeepingPhase(reference, frequencies, whose);
    const Check trace = CheckTrace(reference, whose);
    if (!trace)
        return Refusal{trace.error()};
    const Check same = CheckSameFrequencies(frequencies, reference.frequencies, whose);
    if (!same)
        return Refusal{same.error()};
    ExchangeTrace onGrid = reference;
    onGrid.frequencies = frequencies;
    return onGrid;
}
