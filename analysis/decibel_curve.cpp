#include "analysis/decibel_curve.h"

#include <cmath>
#include <limits>

double MagnitudeDecibels(std::complex<double> value)
{
    // 10 log10 |x|^2 spares the square root; where the square leaves the
    // normal range of double, |x| itself is taken. log10(0) is -inf.
    const double power = std::norm(value);
    if (power >= std::numeric_limits<double>::min() && power <= std::numeric_limits<double>::max())
        return 10.0 * std::log10(power);
    return 20.0 * std::log10(std::abs(value));
}

DecibelCurve DecibelCurveOf(const ExchangeTrace& trace, int value)
{
    DecibelCurve curve;
    curve.frequencies = trace.frequencies;
    const std::vector<std::complex<double>>& values = trace.values[value];
    curve.decibels.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        curve.decibels[i] = MagnitudeDecibels(values[i]);
    return curve;
}
