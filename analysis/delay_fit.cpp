#include "analysis/delay_fit.h"

#include <cmath>
#include <cstddef>
#include <numbers>

Outcome<double> FitDelay(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values)
{
    // One pass: each value with a phase is unwrapped against the one before
    // (the step from it folded into [-pi, pi] by whole turns) and goes into running means and sums
    // of products about them (Welford's way), which keep their digits where
    // the frequencies are large against their span.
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

std::complex<double> DelayFactor(double frequency, double seconds)
{
    const double radians = -2.0 * std::numbers::pi * seconds * frequency;
    return {std::cos(radians), std::sin(radians)};
}

std::complex<double> DelayFactors::At(double frequency)
{
    constexpr int kAfreshEvery = 64;
    if (m_sinceAfresh < 0 || m_sinceAfresh + 1 >= kAfreshEvery) {
        m_factor = DelayFactor(frequency, m_seconds);
        m_frequency = frequency;
        m_sinceAfresh = 0;
        return m_factor;
    }
    const double step = frequency - m_frequency;
    std::complex<double> turn = m_stepTurn;
    if (step != m_step) {
        // The known turn, turned on by the difference's small angle e, by
        // exp(j e) = 1 + j e - e^2/2 (what is left, e^3/6, is below 2e-19),
        // or worked out for the new step.
        const double angle = -2.0 * std::numbers::pi * m_seconds * (step - m_step);
        if (std::fabs(angle) <= 1e-6) {
            turn *= std::complex<double>(1.0 - angle * angle / 2.0, angle);
        } else {
            m_step = step;
            m_stepTurn = DelayFactor(step, m_seconds);
            turn = m_stepTurn;
        }
    }
    // Turned, and its size pulled back to 1 (one Newton step), so that the
    // magnitudes it multiplies stay as they are to the last digit or two.
    m_factor *= turn;
    m_factor *= (3.0 - std::norm(m_factor)) / 2.0;
    m_frequency = frequency;
    ++m_sinceAfresh;
    return m_factor;
}

void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values)
{
    if (seconds == 0.0)
        return;
    DelayFactors factors(seconds);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] *= factors.At(frequencies[i]);
}
