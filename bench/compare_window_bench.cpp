// Traces compared in the window, offscreen (QT_QPA_PLATFORM=offscreen unless
// set otherwise), on the edited trace of 2001 points and eight overlays of
// 2001 points each:
// - ComparePaint/<kind>/ours: the whole chart painted into a 1200 x 800
//   image as the window paints it again (the backdrop and the overlays,
//   which an edit leaves as they are, copied from the image they were drawn
//   into), /cold: with all of it drawn anew each time (the image a pixel
//   higher every other time), beside /limit: a bare QPainter::drawPolyline
//   of the same nine curves, mapped before the clock starts, each with the
//   pen (colour, dash, width, plain or smoothed) the chart gives it.
// - CompareRefresh/<kind>/digit: a one-line edit (with its live check), the
//   text's points read again, the chart computed and painted: a digit of a
//   value's mantissa typed and taken back, which leaves the axes as they
//   are; /rescale: the last character of the line, an exponent's digit, as
//   qelcorvane_bench_plot_window types it, whose value ten times larger
//   moves the value axis on the dB chart, so that everything is drawn anew.
// - MarkerMove/table: the numbers of the marker table for nine traces and
//   eight markers after one marker moved (the plot library alone);
//   MarkerMove/window: the same through the plot, its table widget filled.
//
//   qelcorvane_bench_compare_window [benchmark flags]

#include "bench/bench_case.h"
#include "bench/bench_prompts.h"
#include "bench/window_bench_main.h"

#include "plot/marker_table.h"
#include "plot/overlay_style.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_pane.h"
#include "shell/plot_widget.h"
#include "shell/trace_app.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr QSize kImageSize(1200, 800);

/// The window with the trace open and eight overlays beside it: the trace
/// scaled by 0.9, 0.8, ... and turned a little, as Touchstone files.
struct CompareWindow {
    BenchPrompts prompts;
    CTraceApp app{prompts};

    CompareWindow(const BenchCase& trace, const std::string& folder, ChartKind kind)
    {
        prompts.openPath = QString::fromStdString(trace.textPath);
        if (!app.InitInstance())
            throw std::runtime_error("the application does not start");
        Frame().resize(1800, 900);
        Frame().OnCommand(ID_FILE_OPEN_TRACE);
        Frame().OnCommand(ID_PLOT_KIND_LOG_MAGNITUDE + static_cast<int>(kind));
        QCoreApplication::processEvents();
        const TraceCurves curves = Frame().PlotPane().Plot().Curves();
        for (std::size_t overlay = 0; overlay < kMaxOverlays; ++overlay) {
            const QString path = QString::fromStdString(folder) + QStringLiteral("/overlay%1.s1p").arg(overlay);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write an overlay");
            QByteArray text = "# Hz S RI R 50\n";
            const std::complex<double> change = std::polar(1.0 - 0.1 * static_cast<double>(overlay + 1), 0.05 * overlay);
            for (const CurvePoint& point : curves.curves[0]) {
                const std::complex<double> value = point.value * change;
                text += QByteArray::number(point.frequency, 'g', 15) + ' ' + QByteArray::number(value.real(), 'g', 9) +
                        ' ' + QByteArray::number(value.imag(), 'g', 9) + '\n';
            }
            file.write(text);
            file.close();
            if (!Frame().PlotPane().AddOverlay(path).isEmpty())
                throw std::runtime_error("an overlay is refused");
        }
        // The marker on a line in the middle, as while editing there.
        CTraceEdit& edit = Frame().TraceView().Edit();
        edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(edit.blockCount() / 2)));
    }
    CMainFrame& Frame() { return *app.MainFrame(); }
    CPlotWidget& Plot() { return Frame().PlotPane().Plot(); }
    bool ShowsAll() { return prompts.boxes == 0 && Plot().OverlayCount() == kMaxOverlays && Plot().Curves().curveCount > 0; }
};

void PaintChart(benchmark::State& state, const BenchCase& trace, const std::string& folder, ChartKind kind, bool cold)
{
    CompareWindow window(trace, folder, kind);
    QImage image(kImageSize + QSize(0, 1), QImage::Format_ARGB32_Premultiplied);
    bool higher = false;
    for (auto _ : state) {
        QPainter painter(&image);
        window.Plot().Paint(painter, QRectF(QPointF(0, 0), QSizeF(kImageSize + QSize(0, higher ? 1 : 0))));
        higher = cold && !higher;
    }
    if (!window.ShowsAll())
        state.SkipWithError("the plot does not show the traces");
}

void PaintPolylines(benchmark::State& state, const BenchCase& trace, const std::string& folder, ChartKind kind)
{
    CompareWindow window(trace, folder, kind);
    CPlotWidget& plot = window.Plot();
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    struct Line {
        std::vector<QPointF> points;
        QPen pen;
        bool dashed = false;
    };
    std::vector<Line> lines;
    const auto add = [&](const std::vector<ChartSeries>& seriesList, const QColor& colour, const OverlayStyle* style) {
        for (const ChartSeries& series : seriesList) {
            Line& line = lines.emplace_back();
            line.pen = QPen(colour, 1.5);
            line.pen.setCapStyle(Qt::FlatCap);
            line.pen.setJoinStyle(Qt::BevelJoin);
            if (style != nullptr) {
                QList<qreal> pattern;
                for (std::size_t index = 0; index < DashCount(*style); ++index)
                    pattern.append(style->dashes[index]);
                line.pen.setDashPattern(pattern);
                line.dashed = true;
            }
            for (const ChartSample& sample : series.samples) {
                if (sample.gap)
                    continue;
                const QPointF p(mapping.X(sample.x), mapping.Y(sample.y));
                if (!line.points.empty() && std::abs(p.x() - line.points.back().x()) < 0.5 &&
                    std::abs(p.y() - line.points.back().y()) < 0.5)
                    continue;
                line.points.push_back(p);
            }
        }
    };
    add(plot.Series(), plot.CurveColour(0), nullptr);
    // The overlays' series as the plot computes them: the same curves through the same rule.
    for (std::size_t index = 0; index < kMaxOverlays; ++index) {
        const TraceCurves& curves = window.Frame().PlotPane().Overlays().At(index).curves;
        ChartOptions options;
        options.unwrapPhase = plot.UnwrapPhase();
        options.delayAperture = plot.GetDelayAperture();
        add(ComputeSeries(curves, kind, options), plot.OverlayColour(index), &OverlayStyleOf(index));
    }
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const double width = mapping.Area().width;
    const bool columns = ChartHasFrequencyAxis(kind);
    for (auto _ : state) {
        QPainter painter(&image);
        for (Line& line : lines) {
            const bool dense = CPlotWidget::DrawnPlainly(line.points, width, columns);
            painter.setRenderHint(QPainter::Antialiasing, !dense);
            line.pen.setWidthF(dense || line.dashed ? 1.0 : 1.5);
            painter.setPen(line.pen);
            painter.drawPolyline(line.points.data(), static_cast<int>(line.points.size()));
        }
    }
    state.counters["curves"] = static_cast<double>(lines.size());
}

void RefreshAfterEdit(benchmark::State& state, const BenchCase& trace, const std::string& folder, ChartKind kind,
                      bool rescale)
{
    CompareWindow window(trace, folder, kind);
    CPlotPane& pane = window.Frame().PlotPane();
    CTraceEdit& edit = window.Frame().TraceView().Edit();
    const int line = edit.blockCount() / 2;
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    bool typed = false;
    for (auto _ : state) {
        const QTextBlock block = edit.document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        // "…; -5.290929e-001": the exponent's last digit, or the mantissa's.
        cursor.movePosition(QTextCursor::EndOfBlock);
        if (!rescale)
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, 5);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.insertText(typed ? QStringLiteral("0") : QStringLiteral("1"));
        typed = !typed;
        pane.Refresh();
        QPainter painter(&image);
        pane.Plot().Paint(painter, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    }
    if (!window.ShowsAll())
        state.SkipWithError("the plot does not show the traces");
}

/// Seven markers spread over the span besides marker 1.
std::vector<PlotMarker> SpreadMarkers(const TraceCurves& curves, double shift)
{
    std::vector<PlotMarker> markers;
    const std::vector<CurvePoint>& points = curves.curves[0];
    for (std::size_t index = 1; index < kMaxMarkers; ++index)
        markers.push_back({points[(points.size() * index) / kMaxMarkers].frequency + shift, false});
    return markers;
}

void MoveMarkerTable(benchmark::State& state, const BenchCase& trace, const std::string& folder)
{
    CompareWindow window(trace, folder, ChartKind::LogMagnitude);
    CPlotWidget& plot = window.Plot();
    std::vector<ChartTrace> traces{{&plot.Curves(), &plot.Series()}};
    std::vector<std::vector<ChartSeries>> series;
    ChartOptions options;
    for (std::size_t index = 0; index < kMaxOverlays; ++index)
        series.push_back(ComputeSeries(window.Frame().PlotPane().Overlays().At(index).curves, ChartKind::LogMagnitude, options));
    for (std::size_t index = 0; index < kMaxOverlays; ++index)
        traces.push_back({&window.Frame().PlotPane().Overlays().At(index).curves, &series[index]});
    std::vector<double> frequencies{plot.MarkerFrequency(1).value_or(2e9)};
    for (const PlotMarker& marker : SpreadMarkers(plot.Curves(), 0))
        frequencies.push_back(marker.frequency);
    MarkerTable table;
    bool odd = false;
    for (auto _ : state) {
        frequencies[3] += odd ? -1e6 : 1e6;  // one marker moved
        odd = !odd;
        ComputeMarkerTable(traces, ChartKind::LogMagnitude, options, frequencies, table);
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.counters["traces"] = static_cast<double>(traces.size());
}

void MoveMarkerWindow(benchmark::State& state, const BenchCase& trace, const std::string& folder)
{
    CompareWindow window(trace, folder, ChartKind::LogMagnitude);
    CPlotWidget& plot = window.Plot();
    const std::vector<PlotMarker> first = SpreadMarkers(plot.Curves(), 0);
    const std::vector<PlotMarker> second = SpreadMarkers(plot.Curves(), 1e6);
    bool odd = false;
    for (auto _ : state) {
        plot.SetExtraMarkers(odd ? first : second);
        odd = !odd;
    }
    if (!window.ShowsAll() || window.Frame().PlotPane().TableWidget().rowCount() != static_cast<int>(kMaxMarkers))
        state.SkipWithError("the table does not show the markers");
}

} // namespace

int main(int argc, char** argv)
{
    BenchCase trace;
    std::string path;
    return RunWindowBenchmarks(argc, argv, [&](const std::string& folder) {
        trace = MakeBenchCase(2001, 1, folder);
        path = folder;
        for (const ChartKind kind : {ChartKind::LogMagnitude, ChartKind::Phase, ChartKind::Smith}) {
            const std::string name = std::string(kind == ChartKind::LogMagnitude ? "logMagnitude"
                                                 : kind == ChartKind::Phase      ? "phase"
                                                                                 : "smith") +
                                     "/2001x9";
            for (const bool cold : {false, true})
                benchmark::RegisterBenchmark(("ComparePaint/" + name + (cold ? "/cold" : "/ours")).c_str(),
                                             [&, kind, cold](benchmark::State& state) { PaintChart(state, trace, path, kind, cold); })
                    ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("ComparePaint/" + name + "/limit").c_str(),
                                         [&, kind](benchmark::State& state) { PaintPolylines(state, trace, path, kind); })
                ->Unit(benchmark::kMicrosecond);
            for (const bool rescale : {false, true})
                benchmark::RegisterBenchmark(("CompareRefresh/" + name + (rescale ? "/rescale" : "/digit")).c_str(),
                                             [&, kind, rescale](benchmark::State& state) {
                                                 RefreshAfterEdit(state, trace, path, kind, rescale);
                                             })
                    ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark("MarkerMove/table/2001x9", [&](benchmark::State& state) { MoveMarkerTable(state, trace, path); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("MarkerMove/window/2001x9", [&](benchmark::State& state) { MoveMarkerWindow(state, trace, path); })
            ->Unit(benchmark::kMicrosecond);
    });
}
