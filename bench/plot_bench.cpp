// The plot's Qt-free share of a refresh after an edit: the line model reads
// the edited line again, hands over its data lines, and the chart's curves,
// series and pixel polylines for a 1200 x 800 image are built anew, for each
// chart kind. The painting is measured with the window.
// Times are reported, not judged: scripts/bench.sh turns them into
// docs/performance.md.
//
// Names read "PlotRefresh/<trace>/<chart>", the trace as "<stimulus values>x<factor>".

#include "bench/bench_case.h"

#include "core/text_check.h"
#include "plot/axis_ticks.h"
#include "plot/chart_axes.h"
#include "plot/chart_series.h"
#include "plot/plot_mapping.h"
#include "plot/polyline_builder.h"
#include "plot/trace_curves.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

/// The plot area of a 1200 x 800 image, inside the axes' labels.
constexpr PlotRect kArea{70, 20, 1110, 740};
/// The labels' spacing of the window's font, and their widths in it: 7
/// pixels a character stands in for measuring them.
constexpr TickSpacing kFrequencySpacing{80, 14};
constexpr TickSpacing kValueSpacing{48, 24};
double LabelWidthOfAFont(std::wstring_view label)
{
    return 7.0 * static_cast<double>(label.size());
}

/// What the chart keeps between refreshes, so that a refresh reuses its room.
struct ChartState {
    std::vector<DataLineValues> lines;
    TraceCurves curves;
    std::vector<ChartSeries> series;
    std::vector<std::vector<PixelPoint>> polylines;
};

std::vector<std::wstring> EditLines(const BenchCase& trace)
{
    std::vector<std::wstring> lines;
    lines.reserve(trace.lines.size());
    for (const std::wstring& line : trace.lines)
        lines.push_back(line.substr(0, line.size() - 2));
    return lines;
}

/// One refresh after an edit: from the line model to the polylines of every series.
std::size_t Refresh(const TextCheck& check, ChartKind kind, ChartState& chart)
{
    check.DataLines(chart.lines);
    CurvesFromDataLines(chart.lines, check.Summary().factor, chart.curves);
    ComputeSeries(chart.curves, kind, {}, chart.series);
    const bool frequencyAxis = ChartHasFrequencyAxis(kind);
    const ChartAxes axes = ChartAxesFor(chart.curves, chart.series, kind, {}, {}, kArea.height, kValueSpacing);
    const PlotMapping mapping = frequencyAxis ? PlotMapping(kArea, axes.x.range, axes.y.range) : SmithMapping(kArea);
    std::size_t points = 0;
    for (const ChartSeries& series : chart.series) {
        BuildPolylines(series, mapping, frequencyAxis, chart.polylines);
        for (const std::vector<PixelPoint>& polyline : chart.polylines)
            points += polyline.size();
    }
    if (frequencyAxis) {
        benchmark::DoNotOptimize(ReadableTicks(axes.x.range, kArea.width, kFrequencySpacing,
                                               FrequencyAxisUnitOf(axes.x.range).hertz, LabelWidthOfAFont));
        benchmark::DoNotOptimize(ReadableTicks(axes.y.range, kArea.height, kValueSpacing, 1.0, {}, axes.y.step));
    }
    return points;
}

/// Typing one character into a line in the middle, and taking it back; each
/// iteration is one keystroke and the chart's refresh after it.
void EditAndRefresh(benchmark::State& state, const BenchCase& trace, ChartKind kind)
{
    const std::vector<std::wstring> lines = EditLines(trace);
    const std::size_t line = lines.size() / 2;
    const std::vector<std::wstring> typed = {lines[line] + L"1"};
    const std::vector<std::wstring> original = {lines[line]};
    TextCheck check;
    check.SetText(lines);
    ChartState chart;
    Refresh(check, kind, chart);
    bool toggle = false;
    std::size_t points = 0;
    for (auto _ : state) {
        check.Replace(line, 1, (toggle = !toggle) ? typed : original);
        points = Refresh(check, kind, chart);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["drawn_points"] = static_cast<double>(points);
}

std::string KindLabel(ChartKind kind)
{
    switch (kind) {
    case ChartKind::LogMagnitude: return "log-magnitude";
    case ChartKind::Phase: return "phase";
    case ChartKind::GroupDelay: return "group-delay";
    case ChartKind::RealImaginary: return "real-imaginary";
    case ChartKind::Vswr: return "vswr";
    case ChartKind::Smith: return "smith";
    }
    return "?";
}

void Register(const BenchCase& trace)
{
    for (const ChartKind kind : kAllChartKinds) {
        const std::string name = "PlotRefresh/" + trace.name + "/" + KindLabel(kind);
        benchmark::RegisterBenchmark(name.c_str(), [&trace, kind](benchmark::State& state) {
            EditAndRefresh(state, trace, kind);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const test::TempDir folder;
    const BenchCase largestFile = MakeBenchCase(2001, 1, folder.path());
    const BenchCase twoValues = MakeBenchCase(1001, 2, folder.path());
    const BenchCase longestText = MakeBenchCase(65535, 1, folder.path());
    Register(largestFile);
    Register(twoValues);
    Register(longestText);

    // No heap counter: its figures are not reported, and Google Benchmark 1.7's
    // JSON output of repeated runs with one could crash (seen in a full run).
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
