#include "analysis/delay_fit.h"

#include <cmath>
#include <cstddef>
#include <numbers>

Outcome<double> FitDelay(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values)
{
    // The phase of each value with a phase, unwrapped along the frequencies:
    // each step folded into (-pi, pi].
    std::vector<double> fitted;
    std::vector<double> phases;
    fitted.reserve(values.size());
    phases.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == 0.0)
            continue;
        double phase = std::arg(values[i]);
        if (!phases.empty()) {
            const double step = std::remainder(phase - phases.back(), 2.0 * std::numbers::pi);
            phase = phases.back() + step;
        }
        fitted.push_back(frequencies[i]);
        phases.push_back(phase);
    }
    if (phases.size() < 2)
        return Refusal{L"no delay can be fitted to fewer than 2 values with a phase (not 0)"};

    // The slope from sums about the means, which keeps its digits where the
    // frequencies are large against their span.
    const auto count = static_cast<double>(phases.size());
    double frequencySum = 0.0;
    double phaseSum = 0.0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        frequencySum += fitted[i];
        phaseSum += phases[i];
    }
    const double frequencyMean = frequencySum / count;
    const double phaseMean = phaseSum / count;
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const double df = fitted[i] - frequencyMean;
        covariance += df * (phases[i] - phaseMean);
        variance += df * df;
    }
    if (!(variance > 0.0))
        return Refusal{L"no delay can be fitted to values at one frequency"};
    return -(covariance / variance) / (2.0 * std::numbers::pi);
}

std::complex<double> DelayFactor(double frequency, double seconds)
{
    const double radians = -2.0 * std::numbers::pi * seconds * frequency;
    return {std::cos(radians), std::sin(radians)};
}

void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values)
{
    if (seconds == 0.0)
        return;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] *= DelayFactor(frequencies[i], seconds);
}
