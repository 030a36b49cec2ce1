/*
 * Computes phase, impedance, reflection, VSWR and return loss of single complex values, and
 * unwraps a list of phases by carrying the last finite result from one step to the next. Limit
 * cases are answered before the division that would spoil them.
 */
#include "plot/rf_math.h"

#include <cmath>
#include <limits>
#include <numbers>

double PhaseDegrees(std::complex<double> value)
{
    double degrees = std::arg(value) * (180.0 / std::numbers::pi);
    // atan2 gives [-180, 180]; -180 is the same direction as +180.
    if (degrees <= -180.0)
        degrees += 360.0;
    return degrees;
}

void UnwrapDegrees(std::vector<double>& phases)
{
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (double& phase : phases) {
        if (!std::isfinite(phase))
            continue;
        // previous is NaN until the first finite phase, which therefore stays as it is and anchors
        // the rest.
        if (std::isfinite(previous))
            phase = UnwrapNext(previous, phase);
        previous = phase;
    }
}

double UnwrapNext(double previousUnwrapped, double phase)
{
    const double step = phase - previousUnwrapped;
    // A step of exactly 180 degrees stays as it is: either way is as near.
    if (step > 180.0)
        return phase - 360.0 * std::ceil((step - 180.0) / 360.0);
    // After 170 a phase of -170 is a step of -340: floor(-160 / 360) is -1, so it becomes 190.
    if (step < -180.0)
        return phase - 360.0 * std::floor((step + 180.0) / 360.0);
    return phase;
}

std::complex<double> ImpedanceFromReflection(std::complex<double> gamma, double z0)
{
    const std::complex<double> denominator = 1.0 - gamma;
    if (denominator == 0.0) {
        const double inf = std::numeric_limits<double>::infinity();
        return {inf, 0.0};
    }
    return z0 * (1.0 + gamma) / denominator;
}

std::complex<double> ReflectionFromImpedance(std::complex<double> z, double z0)
{
    // An open circuit: the quotient tends to 1, but infinity over infinity would give NaN.
    if (std::isinf(z.real()) || std::isinf(z.imag()))
        return {1.0, 0.0};
    return (z - z0) / (z + z0);
}

double Vswr(std::complex<double> gamma)
{
    const double magnitude = std::abs(gamma);
    // Negated so that a NaN magnitude enters this branch too and is handed back as NaN.
    if (!(magnitude < 1.0))
        return std::isnan(magnitude) ? magnitude : std::numeric_limits<double>::infinity();
    return (1.0 + magnitude) / (1.0 - magnitude);
}

double ReturnLossDb(std::complex<double> gamma)
{
    return -MagnitudeDecibels(gamma);
}
