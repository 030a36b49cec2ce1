#pragma once

#include "plot/trace_curves.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

// Small traces for the plot's tests, made as the line model hands them over.

/// The data lines of a trace at factor 1 on the control's lines 1, 2, ... (line
/// 0 holds the factor line): the frequencies and values given.
inline std::vector<DataLineValues> DataLinesOf(const std::vector<double>& frequencies,
                                               const std::vector<std::complex<double>>& values)
{
    std::vector<DataLineValues> lines;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        DataLineValues line;
        line.line = i + 1;
        line.dataLine = i + 1;
        line.readable = true;
        line.carriesFrequency = true;
        line.frequency = frequencies[i];
        line.realPart = static_cast<float>(values[i].real());
        line.imagPart = static_cast<float>(values[i].imag());
        lines.push_back(line);
    }
    return lines;
}

/// One curve of count points, from first in steps of step Hz, valued by value(frequency).
inline TraceCurves CurveOf(std::size_t count, double first, double step,
                           const std::function<std::complex<double>(double)>& value)
{
    TraceCurves curves;
    curves.curveCount = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double frequency = first + step * static_cast<double>(i);
        curves.curves[0].push_back({frequency, value(frequency), i + 1, i + 1});
    }
    return curves;
}

/// A delay line of count points from first in steps of step Hz, delay in
/// seconds, as the line model hands it over: each part the nearest float.
inline TraceCurves DelayLineOf(std::size_t count, double first, double step, double delay)
{
    std::vector<double> frequencies;
    std::vector<std::complex<double>> values;
    for (std::size_t i = 0; i < count; ++i) {
        frequencies.push_back(first + step * static_cast<double>(i));
        values.push_back(std::polar(1.0, -2.0 * std::numbers::pi * frequencies.back() * delay));
    }
    return CurvesFromDataLines(DataLinesOf(frequencies, values), 1);
}
