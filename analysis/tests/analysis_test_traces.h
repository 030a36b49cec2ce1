#pragma once

#include "core/exchange_trace.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

// Traces of known values for the analysis tests.

using Complex = std::complex<double>;

/// count frequencies from first to last, equally spaced.
inline std::vector<double> Frequencies(double first, double last, std::size_t count)
{
    std::vector<double> frequencies(count);
    for (std::size_t i = 0; i < count; ++i)
        frequencies[i] =
            count == 1 ? first : first + (last - first) * static_cast<double>(i) / static_cast<double>(count - 1);
    return frequencies;
}

/// A trace of one value per frequency, valued by value(frequency).
inline ExchangeTrace TraceOf(const std::vector<double>& frequencies, const std::function<Complex(double)>& value)
{
    ExchangeTrace trace;
    trace.frequencies = frequencies;
    for (const double f : frequencies)
        trace.values[0].push_back(value(f));
    return trace;
}

/// A trace of two values per frequency.
inline ExchangeTrace TraceOf(const std::vector<double>& frequencies, const std::function<Complex(double)>& first,
                             const std::function<Complex(double)>& second)
{
    ExchangeTrace trace = TraceOf(frequencies, first);
    trace.valuesPerFrequency = 2;
    for (const double f : frequencies)
        trace.values[1].push_back(second(f));
    return trace;
}

/// A trace of the values given, one per frequency.
inline ExchangeTrace TraceOf(const std::vector<double>& frequencies, const std::vector<Complex>& values)
{
    ExchangeTrace trace;
    trace.frequencies = frequencies;
    trace.values[0] = values;
    return trace;
}

/// exp(-j 2 pi f T) times a magnitude: a pure delay.
inline std::function<Complex(double)> Delay(double seconds, double magnitude = 1.0)
{
    return [seconds, magnitude](double f) { return std::polar(magnitude, -2.0 * std::numbers::pi * f * seconds); };
}

/// Two complex values equal within a tolerance on each part.
inline void ExpectNear(Complex actual, Complex expected, double tolerance, const std::string& where = {})
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance) << where;
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance) << where;
}
