#pragma once

#include "plot/axis_ticks.h"
#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/plot_mapping.h"
#include "plot/trace_curves.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The readout for the point of a line: "1.500 GHz   -12.34 dB" etc.; on the
/// Smith chart "1.500 GHz   Z = 50.00 + j25.00 Ω   VSWR 1.65   RL 12.04 dB".
/// One line per curve for two values. Empty when the line holds no point.
std::wstring MarkerReadout(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                           std::size_t line);
/// The same read from the chart's series as ComputeSeries made them of these
/// curves, kind and options, which a chart keeps: the unwrapped phase and the
/// group delay are not computed again for each readout.
std::wstring MarkerReadout(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                           std::size_t line, const std::vector<ChartSeries>& series);

/// A readout in lines no wider than width (measured by labelWidth): each of
/// its lines broken where its parts meet (the three blanks between them),
/// as many parts to a line as fit. A part wider than width stands on a line
/// of its own, for the caller to shorten.
std::vector<std::wstring> WrapReadout(std::wstring_view readout, double width, const LabelWidth& labelWidth);

/// A sample of a chart: its series and its index there.
struct SampleRef {
    std::size_t series = 0;
    std::size_t sample = 0;
};

/// The sample nearest a pixel position across all series (nullopt: none
/// within maxDistance pixels).
std::optional<SampleRef> NearestSample(const std::vector<ChartSeries>& series, const PlotMapping& mapping,
                                       double px, double py, double maxDistance);

/// The sample of a series on the edit control's line (for the marker), or nullopt.
std::optional<std::size_t> SampleOnLine(const ChartSeries& series, std::size_t line);
