#pragma once

#include "plot/axis_ticks.h"
#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/chart_zoom.h"
#include "plot/value_scale.h"

#include <optional>
#include <span>
#include <vector>

// The rules that set what a chart's axes span: the frequency axis over every
// frequency of the trace, the value axis autoscaled (with a least span) or
// set by hand, and a zoom over both.

/// Every finite frequency of the curves' points, also of those whose value
/// cannot be drawn (no magnitude in dB, total reflection on VSWR, not a
/// number): the axis holds the whole trace. One frequency alone gets a little
/// room round it; none gives {0, 1}.
AxisRange FrequencyExtent(const TraceCurves& curves);
/// The same over the points of several traces.
AxisRange FrequencyExtentOf(std::span<const ChartTrace> traces);
/// The values (y) that can be drawn: finite and not clipped; nullopt when none.
std::optional<AxisRange> DrawableValueRange(const std::vector<ChartSeries>& series);
/// The same over the series of several traces.
std::optional<AxisRange> DrawableValueRangeOf(std::span<const ChartTrace> traces);

/// The least span an autoscaled value axis shows: the chart's resolution
/// (0.1 dB, 0.1°, 0.01 ns, 0.001 of a real or imaginary part, 0.01 of VSWR)
/// or a thousandth of the largest value, whichever is more. Float noise
/// (a constant delay's 1 ± 1e-6 ns) then draws as the flat line it is.
double MinimumValueSpan(ChartKind kind, AxisRange values);
/// The value axis scaled to values over length pixels: at least
/// MinimumValueSpan wide around their middle, a little room above and below
/// (values all above 0 keep a floor of 0), widened to whole steps of the
/// round step whose ticks stand about spacing.target apart (never closer
/// than spacing.minimum). The step is the ticks' step.
ScaledAxis AutoscaleValueAxis(AxisRange values, ChartKind kind, double length, TickSpacing spacing);

/// What a chart's axes span and their ticks' steps.
struct ChartAxes {
    ScaledAxis x;
    ScaledAxis y;
};
/// The axes a chart of the curves' series shows with a value axis of height
/// pixels: the zoom's ranges while zoomed; else the curves' frequency extent
/// beside the kind's manual value scale, or the series' values autoscaled
/// when it is automatic (with no value to draw, as a short on VSWR, the
/// kind's usual top and bottom). The Smith chart shows the unit circle's
/// square unless zoomed.
ChartAxes ChartAxesFor(const TraceCurves& curves, const std::vector<ChartSeries>& series, ChartKind kind,
                       const ValueScale& scale, const ChartZoom& zoom, double height, TickSpacing valueSpacing);
/// The same for a chart of several traces: the frequencies and values of all
/// of them.
ChartAxes ChartAxesFor(std::span<const ChartTrace> traces, ChartKind kind, const ValueScale& scale,
                       const ChartZoom& zoom, double height, TickSpacing valueSpacing);
