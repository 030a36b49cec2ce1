#include "analysis/delay_fit.h"

#include "analysis/delay_factors.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

Outcome<double> FitDelay(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values)
{
    // The mean frequency of the values with a phase, then the sums about it:
    // frequencies taken from their mean keep their digits where they are large
    // against their span, and the phases need no mean, since the sum of the
    // frequencies about theirs is 0. Each phase is unwrapped against the one
    // before (the step from it folded into [-pi, pi] by whole turns).
    constexpr double kTurn = 2.0 * std::numbers::pi;
    std::size_t count = 0;
    double frequencySum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0.0) {
            frequencySum += frequencies[i];
            ++count;
        }
    if (count < 2)
        return Refusal{L"no delay can be fitted to fewer than 2 values with a phase (not 0)"};
    const double frequencyMean = frequencySum / static_cast<double>(count);
    // The phases first, in a loop of their own: the angles are the work, and
    // the sums below then run without a call in between.
    std::vector<double> phases;
    std::vector<double> offsets;  // f - mean f
    phases.reserve(count);
    offsets.reserve(count);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0.0) {
            phases.push_back(std::atan2(values[i].imag(), values[i].real()));
            offsets.push_back(frequencies[i] - frequencyMean);
        }
    const double firstPhase = phases.front();
    double previousPhase = firstPhase;
    double covariance = 0.0;  // sum of (f - mean f)(phase - first phase)
    double variance = 0.0;    // sum of (f - mean f)^2
    for (std::size_t i = 0; i < phases.size(); ++i) {
        double phase = phases[i];
        // A step of at most half a turn needs no whole turns (the usual case,
        // without the rounding call).
        if (const double step = phase - previousPhase; step > std::numbers::pi || step < -std::numbers::pi)
            phase -= kTurn * std::nearbyint(step / kTurn);
        previousPhase = phase;
        covariance += offsets[i] * (phase - firstPhase);
        variance += offsets[i] * offsets[i];
    }
    if (!(variance > 0.0))
        return Refusal{L"no delay can be fitted to values at one frequency"};
    return -(covariance / variance) / kTurn;
}

void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values)
{
    if (seconds == 0.0)
        return;
    DelayFactors factors(seconds);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = Times(values[i], factors.At(frequencies[i]));
}
