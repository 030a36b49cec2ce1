#pragma once

#include "plot/chart_kind.h"
#include "plot/trace_curves.h"

#include <cstddef>
#include <cstdint>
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

/// How wide a stretch of the trace the group delay is taken over: the phase's
/// slope between the point `steps / 2` before a point and the one
/// `steps - steps / 2` after it (or as near as the curve's ends and gaps
/// allow). A wider aperture smooths the noise that differences of close
/// points make.
struct DelayAperture {
    enum class Unit : std::uint8_t {
        Points,         // value points (steps between points): 2, the least smoothing that stays centred
        PercentOfSpan,  // value percent of the curve's points, that is of its span on an even grid
    };
    Unit unit = Unit::Points;
    double value = 2.0;

    bool operator==(const DelayAperture&) const = default;
};
/// The aperture in steps for a curve of count points: at least 1.
std::size_t ApertureSteps(const DelayAperture& aperture, std::size_t count);

struct ChartOptions {
    bool unwrapPhase = false;
    double referenceImpedance = 50.0;
    DelayAperture delayAperture;
};

/// A trace on a chart: its curves and the series ComputeSeries made of them.
/// The chart of several traces (the edited one and its overlays) is worked
/// out over a list of these.
struct ChartTrace {
    const TraceCurves* curves = nullptr;
    const std::vector<ChartSeries>* series = nullptr;
};

/// The series of a chart of the curves. Group delay comes from the unwrapped
/// phase, -dphi/domega in ns, over the options' aperture: with the default,
/// central differences inside, one-sided at the ends; a stretch whose ends
/// have equal frequencies gives a gap.
std::vector<ChartSeries> ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options);
/// The same into series, whose vectors keep their room between calls.
void ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                   std::vector<ChartSeries>& series);
