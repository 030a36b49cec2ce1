/*
 * Turns one complex series of a trace into decibels point by point, with the frequencies copied
 * beside it, so that index i names the same point in both vectors.
 */
#include "analysis/decibel_curve.h"

#include <cmath>
#include <limits>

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
