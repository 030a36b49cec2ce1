#include "analysis/delay_fit.h"

#include "analysis/delay_factors.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

/// A phase of a value that is not 0, in [-pi/2, 3 pi/2]: the arc tangent of
/// the ratio of its parts, half a turn on where the real part is negative (its
/// sign: -0 too). As near as atan2's, in half its time; the fit unwraps the
/// phases, so where their turn begins does not matter.
double PhaseOf(std::complex<double> value)
{
    const double phase = std::atan(value.imag() / value.real());
    return std::signbit(value.real()) ? phase + std::numbers::pi : phase;
}

}  // namespace

Outcome<double> FitDelay(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values)
{
    // The phases first, in a loop of their own (the angles are the work), then
    // the sums about the mean frequency of the values with a phase:
    // frequencies taken from their mean keep their digits where they are large
    // against their span, and the phases need no mean, since the sum of the
    // frequencies about theirs is 0.
    constexpr double kTurn = 2.0 * std::numbers::pi;
    std::vector<double> phases;
    std::vector<double> offsets;  // the frequencies with a phase; then less their mean
    phases.reserve(values.size());
    offsets.reserve(values.size());
    double frequencySum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0.0) {
            phases.push_back(PhaseOf(values[i]));
            offsets.push_back(frequencies[i]);
            frequencySum += frequencies[i];
        }
    if (phases.size() < 2)
        return Refusal{L"no delay can be fitted to fewer than 2 values with a phase (not 0)"};
    const double frequencyMean = frequencySum / static_cast<double>(phases.size());
    for (double& offset : offsets)
        offset -= frequencyMean;
    // Each phase unwrapped by the whole turns its steps from the phase before
    // make (a step of more than half a turn is one turn off), counted apart
    // from the sums, so that no phase waits for the one before.
    const double firstPhase = phases.front();
    double turns = 0.0;       // whole turns taken off the phase
    double covariance = 0.0;  // sum of (f - mean f)(phase - first phase)
    double variance = offsets.front() * offsets.front();  // sum of (f - mean f)^2
    for (std::size_t i = 1; i < phases.size(); ++i) {
        const double step = phases[i] - phases[i - 1];
        turns += (step > std::numbers::pi ? 1.0 : 0.0) - (step < -std::numbers::pi ? 1.0 : 0.0);
        covariance += offsets[i] * (phases[i] - kTurn * turns - firstPhase);
        variance += offsets[i] * offsets[i];
    }
    if (!(variance > 0.0))
        return Refusal{L"no delay can be fitted to values at one frequency"};
    return -(covariance / variance) / kTurn;
}

std::vector<std::complex<double>> DelayedValues(const std::vector<double>& frequencies, double seconds,
                                                const std::vector<std::complex<double>>& values)
{
    std::vector<std::complex<double>> delayed = DelayFactorsAt(frequencies, seconds);
    for (std::size_t i = 0; i < values.size(); ++i)
        delayed[i] = Times(values[i], delayed[i]);
    return delayed;
}

void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values)
{
    if (seconds != 0.0)
        values = DelayedValues(frequencies, seconds, values);
}
