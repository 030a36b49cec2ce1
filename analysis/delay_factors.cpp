#include "analysis/delay_factors.h"

#include <cmath>
#include <cstddef>
#include <numbers>

std::complex<double> DelayFactor(double frequency, double seconds)
{
    const double radians = -2.0 * std::numbers::pi * seconds * frequency;
    return {std::cos(radians), std::sin(radians)};
}

std::vector<std::complex<double>> DelayFactorsAt(std::span<const double> frequencies, double seconds)
{
    constexpr std::size_t kAfreshEvery = 64;
    const std::size_t count = frequencies.size();
    std::vector<std::complex<double>> factors;
    factors.reserve(count);
    // First each block's first factor, and the turn from each frequency to the
    // next: the known turn, turned on by the difference's small angle e, by
    // exp(j e) = 1 + j e - e^2/2 (what is left, e^3/6, is below 2e-19; no
    // difference, no change), or worked out for a new step.
    const double radiansPerHertz = -2.0 * std::numbers::pi * seconds;
    double knownStep = 0.0;  // a step and its turn: no step, no turn
    std::complex<double> knownTurn{1.0, 0.0};
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kAfreshEvery == 0) {
            factors.push_back(DelayFactor(frequencies[i], seconds));
            continue;
        }
        const double step = frequencies[i] - frequencies[i - 1];
        const double angle = radiansPerHertz * (step - knownStep);
        if (std::fabs(angle) > 1e-6) {
            knownStep = step;
            knownTurn = DelayFactor(step, seconds);
            factors.push_back(knownTurn);
        } else {
            factors.push_back(Times(knownTurn, {1.0 - angle * angle / 2.0, angle}));
        }
    }
    // Then the turns, one after another, four blocks side by side (each turn
    // waits for the one before in its block only).
    constexpr std::size_t kSideBySide = 4;
    for (std::size_t first = 0; first < count; first += kSideBySide * kAfreshEvery) {
        std::complex<double> turned[kSideBySide];
        for (std::size_t b = 0; b < kSideBySide; ++b)
            if (first + b * kAfreshEvery < count)
                turned[b] = factors[first + b * kAfreshEvery];
        for (std::size_t j = 1; j < kAfreshEvery; ++j)
            for (std::size_t b = 0; b < kSideBySide; ++b) {
                const std::size_t i = first + b * kAfreshEvery + j;
                if (i >= count)
                    break;
                turned[b] = Times(turned[b], factors[i]);
                factors[i] = turned[b];
            }
    }
    // Last, each factor's size pulled back to 1 (one Newton step; the turns
    // leave it within some 1e-14), so that the magnitudes it multiplies stay
    // as they are to the last digit or two.
    for (std::size_t i = 0; i < count; ++i) {
        const double size = factors[i].real() * factors[i].real() + factors[i].imag() * factors[i].imag();
        factors[i] *= (3.0 - size) / 2.0;
    }
    return factors;
}
