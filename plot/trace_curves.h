#pragma once

#include "core/exchange_trace.h"
#include "core/text_check.h"

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

/// One readable data line as a point of a curve.
struct CurvePoint {
    double frequency = 0.0;        // Hz
    std::complex<double> value;    // the response value (a reflection coefficient for Smith/VSWR)
    std::size_t line = 0;          // the edit control's line, 0-based (DataLineValues::line)
    std::size_t dataLine = 0;      // 1-based among the data lines (DataLineValues::dataLine)
};

/// The curves of a trace: one, or two for two values per frequency.
struct TraceCurves {
    int curveCount = 0;                  // 0 (nothing readable), 1, or 2 (two values per frequency)
    std::vector<CurvePoint> curves[2];   // curve k holds the data lines with (dataLine - 1) % factor == k
};

/// The curves of the data lines. Unreadable lines are left out; points keep
/// line order (frequencies out of order stay as they stand). factor is 1 or 2
/// (anything else: treated as 1). The second line of a pair whose first line
/// cannot be read has no frequency and is left out too.
TraceCurves CurvesFromDataLines(std::span<const DataLineValues> lines, int factor);
/// The same into curves, whose vectors keep their room between calls.
void CurvesFromDataLines(std::span<const DataLineValues> lines, int factor, TraceCurves& curves);

/// The curves of a trace that is not (yet) the text, such as the result of
/// an operation shown before it is applied: value k at frequency i is a point
/// of curve k, numbered as the text an Open builds of the trace would number
/// it with its first data line on the control's line firstLine (data line
/// i factor + k + 1, on line firstLine + i factor + k). Values are as given
/// (not rounded to floats); a trace of neither factor gives no curves.
void CurvesFromTrace(const ExchangeTrace& trace, std::size_t firstLine, TraceCurves& curves);

/// The trace the curves hold, for the analysis that works on traces (marker
/// searches, limit checks, differences): curve 0's frequencies and values,
/// and curve 1's as the second value where it has a point at each of those
/// frequencies; else curve 0 alone. Value k at frequency i is point i of curve
/// k. The trace's vectors keep their room between calls.
void TraceOfCurves(const TraceCurves& curves, ExchangeTrace& trace);
