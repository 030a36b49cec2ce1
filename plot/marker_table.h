#pragma once

#include "plot/chart_kind.h"
#include "plot/chart_series.h"
#include "plot/trace_curves.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The numbers of the marker table under the chart: every trace's value at
// each marker, in the chart's units, and how far each stands from the edited
// trace. Worked out here, without Qt, so that a marker moved with the mouse
// updates the table at once.

/// The most markers a chart shows. Marker 1 stands on the text cursor's line.
inline constexpr std::size_t kMaxMarkers = 8;

/// Where a series stands at a frequency, in the chart's units.
struct SeriesReading {
    double x = 0.0;  // the frequency; on the Smith chart Re(gamma)
    double y = 0.0;  // the value; on the Smith chart Im(gamma)
};

/// A series at a frequency: the sample of a point at that frequency, or
/// linear between the two neighbouring points that hold it (the first such
/// pair in line order). Nothing outside the curve's frequencies or beside a
/// gap; a point off the axis by nature (-inf dB) only at its own frequency.
/// points are the curve the series was made of (sample i is point i).
std::optional<SeriesReading> SeriesAt(const ChartSeries& series, const std::vector<CurvePoint>& points,
                                      double frequency);

/// The frequency of a point of the series nearest to frequency: where a
/// marker dragged along the curve lands. Nothing for a curve of no point.
std::optional<double> NearestPointFrequency(const std::vector<CurvePoint>& points, double frequency);

/// One trace's series at one marker.
struct MarkerReading {
    std::optional<SeriesReading> at;
    /// The value less the edited trace's same series there (a phase wrapped
    /// into (-180, 180] unless the chart unwraps); none for the edited trace
    /// itself, on the Smith chart, or where either has no value.
    std::optional<double> delta;
};

/// One marker's line of the table.
struct MarkerTableRow {
    double frequency = 0.0;
    /// The readings of trace t at readings[firstReading[t] + s], s its series.
    std::vector<MarkerReading> readings;
    /// Against the first marker: its frequency and the edited trace's first
    /// series there (a delta marker's readout).
    double frequencyFromFirst = 0.0;
    std::optional<double> valueFromFirst;
};

struct MarkerTable {
    /// Where each trace's readings start in a row; one more entry, the end.
    std::vector<std::size_t> firstReading;
    std::vector<MarkerTableRow> rows;
};

/// The table of the traces (the edited one first) at the markers'
/// frequencies (marker 1 first). The table's vectors keep their room between
/// calls.
void ComputeMarkerTable(std::span<const ChartTrace> traces, ChartKind kind, const ChartOptions& options,
                        std::span<const double> frequencies, MarkerTable& table);

/// A value of the chart's kind with its unit, as the table shows it:
/// "-12.34 dB", "45.00°", "1.234 ns", "0.1234" (a real or imaginary part),
/// "1.25" (VSWR); with sign, a "+" before a positive one (a difference).
/// Infinite: "-inf dB". On the Smith chart a reading is "0.1234 + j0.5678".
std::wstring ChartValueText(ChartKind kind, double value, bool sign = false);
std::wstring SmithReadingText(const SeriesReading& reading);
