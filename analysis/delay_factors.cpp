#include "analysis/delay_factors.h"

#include <cmath>
#include <numbers>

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
            turn = Times(turn, {1.0 - angle * angle / 2.0, angle});
        } else {
            m_step = step;
            m_stepTurn = DelayFactor(step, m_seconds);
            turn = m_stepTurn;
        }
    }
    // Turned, and its size pulled back to 1 (one Newton step), so that the
    // magnitudes it multiplies stay as they are to the last digit or two.
    m_factor = Times(m_factor, turn);
    const double size = m_factor.real() * m_factor.real() + m_factor.imag() * m_factor.imag();
    m_factor *= (3.0 - size) / 2.0;
    m_frequency = frequency;
    ++m_sinceAfresh;
    return m_factor;
}
