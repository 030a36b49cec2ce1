#pragma once

#include "plot/chart_kind.h"
#include "plot/trace_curves.h"

#include <cstddef>
#include <string>
#include <vector>

/// One point of a chart in the chart's own units.
struct ChartSample {
    double x = 0.0;        // frequency in Hz; on the Smith chart Re(gamma)
    double y = 0.0;        // value in the chart's unit; on the Smith chart Im(gamma)
    std::size_t line = 0;  // the edit control's line of the point
    bool gap = false;      // not finite (or not computable): the curve breaks here, nothing drawn
    bool clipped = false;  // off the axis by nature (|gamma| == 0 in dB: y = -inf; VSWR of |gamma| >= 1: y = +inf):
                           // drawn at the bottom/top edge of the value axis and marked as clipped
};

/// One drawn curve of a chart.
struct ChartSeries {
    std::wstring name;     // legend text: "Value 1", "Value 2"; real/imag: "Value 1 real", "Value 1 imaginary"
                           // (with one curve just "Real", "Imaginary" / the kind's name)
    int curve = 0;         // 0 or 1: the colour family
    bool dashed = false;   // the imaginary part of RealImaginary
    std::vector<ChartSample> samples;  // in line order
};

struct ChartOptions {
    bool unwrapPhase = false;
    double referenceImpedance = 50.0;
};

/// The series of a chart of the curves. Group delay comes from the unwrapped
/// phase, -dphi/domega in ns: central differences inside, one-sided at the
/// ends; equal neighbouring frequencies give a gap.
std::vector<ChartSeries> ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options);
/// The same into series, whose vectors keep their room between calls.
void ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                   std::vector<ChartSeries>& series);
