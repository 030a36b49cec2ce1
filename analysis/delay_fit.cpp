#include "analysis/delay_fit.h"

#include "analysis/delay_factors.h"

#include <cmath>
#include <cstddef>
#include <numbers>

Outcome<double> FitDelay(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values)
{
    // One pass: each value with a phase is unwrapped against the one before
    // (the step from it folded into [-pi, pi] by whole turns) and goes into
    // running means and sums of products about them (Welford's way), which
    // keep their digits where the frequencies are large against their span.
    std::size_t count = 0;
    double previousPhase = 0.0;
    double frequencyMean = 0.0;
    double phaseMean = 0.0;
    double covariance = 0.0;  // sum of (f - mean f)(phase - mean phase)
    double variance = 0.0;    // sum of (f - mean f)^2
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == 0.0)
            continue;
        double phase = std::arg(values[i]);
        if (count > 0) {
            constexpr double kTurn = 2.0 * std::numbers::pi;
            phase -= kTurn * std::nearbyint((phase - previousPhase) / kTurn);
        }
        previousPhase = phase;
        ++count;
        const double frequencyStep = frequencies[i] - frequencyMean;
        frequencyMean += frequencyStep / static_cast<double>(count);
        phaseMean += (phase - phaseMean) / static_cast<double>(count);
        covariance += frequencyStep * (phase - phaseMean);
        variance += frequencyStep * (frequencies[i] - frequencyMean);
    }
    if (count < 2)
        return Refusal{L"no delay can be fitted to fewer than 2 values with a phase (not 0)"};
    if (!(variance > 0.0))
        return Refusal{L"no delay can be fitted to values at one frequency"};
    return -(covariance / variance) / (2.0 * std::numbers::pi);
}

void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values)
{
    if (seconds == 0.0)
        return;
    DelayFactors factors(seconds);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] *= factors.At(frequencies[i]);
}
