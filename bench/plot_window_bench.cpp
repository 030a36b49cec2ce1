// The plot in the window, offscreen (QT_QPA_PLATFORM=offscreen unless set
// otherwise):
// - PlotPaint/<kind>/<lines>/ours: the whole chart of a kind (axes, grid,
//   labels, curves, marker, legend, readout) painted into a 1200 x 800 image,
//   beside /limit: a bare QPainter::drawPolyline of the same points, mapped
//   before the clock starts, with the pen the chart would take for that many
//   points, into the same image.
// - PlotRefresh/<kind>/<lines>: what the window does after a one-line edit:
//   the edit (with its live check), reading the text's points again,
//   computing the chart and painting it into the same image.
//
//   qelcorvane_bench_plot_window [benchmark flags]

#include "bench/bench_case.h"
#include "bench/bench_prompts.h"
#include "bench/window_bench_main.h"

#include "plot/chart_kind.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_pane.h"
#include "shell/plot_widget.h"
#include "shell/trace_app.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr QSize kImageSize(1200, 800);

std::string KindKey(ChartKind kind)
{
    const char* keys[] = {"logMagnitude", "phase", "groupDelay", "realImaginary", "vswr", "smith"};
    return keys[static_cast<int>(kind)];
}

int KindCommand(ChartKind kind)
{
    return ID_PLOT_KIND_LOG_MAGNITUDE + static_cast<int>(kind);
}

/// The started window with a trace open, its plot of a kind beside the text.
struct OpenWindow {
    BenchPrompts prompts;
    CTraceApp app{prompts};

    OpenWindow(const BenchCase& trace, ChartKind kind)
    {
        prompts.openPath = QString::fromStdString(trace.textPath);
        if (!app.InitInstance())
            throw std::runtime_error("the application does not start");
        Frame().resize(1800, 900);
        Frame().OnCommand(ID_FILE_OPEN_TRACE);
        Frame().OnCommand(KindCommand(kind));
        QCoreApplication::processEvents();
        // The marker on a line in the middle, as while editing there.
        CTraceEdit& edit = Frame().TraceView().Edit();
        edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(edit.blockCount() / 2)));
    }
    CMainFrame& Frame() { return *app.MainFrame(); }
    bool Shows(const BenchCase& trace)
    {
        const CPlotWidget& plot = Frame().PlotPane().Plot();
        return prompts.boxes == 0 && plot.Curves().curveCount > 0 &&
               plot.Curves().curves[0].size() + plot.Curves().curves[1].size() == trace.DataLines();
    }
};

void PaintChart(benchmark::State& state, const BenchCase& trace, ChartKind kind)
{
    OpenWindow window(trace, kind);
    const CPlotWidget& plot = window.Frame().PlotPane().Plot();
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        plot.Paint(painter, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    }
    if (!window.Shows(trace))
        state.SkipWithError("the plot does not show the trace");
    state.counters["lines"] = static_cast<double>(trace.DataLines());
}

void PaintPolyline(benchmark::State& state, const BenchCase& trace, ChartKind kind)
{
    OpenWindow window(trace, kind);
    const CPlotWidget& plot = window.Frame().PlotPane().Plot();
    const PlotMapping mapping = plot.ChartMapping(QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    // Every point of every series, as one line each; a point off the axis by
    // nature on the edge it is pinned to, as the chart has it.
    const double top = mapping.Area().top;
    const double bottom = top + mapping.Area().height;
    std::vector<std::vector<QPointF>> polylines;
    for (const ChartSeries& series : plot.Series()) {
        std::vector<QPointF>& points = polylines.emplace_back();
        for (const ChartSample& sample : series.samples) {
            if (sample.gap)
                continue;
            const double y = !sample.clipped ? mapping.Y(sample.y) : sample.y < 0 ? bottom : top;
            const QPointF p(mapping.X(sample.x), y);
            // As the chart does: a point within half a pixel of the one before adds nothing.
            if (!points.empty() && std::abs(p.x() - points.back().x()) < 0.5 && std::abs(p.y() - points.back().y()) < 0.5)
                continue;
            points.push_back(p);
        }
    }
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPen pen(plot.CurveColour(0), 1.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    // The chart's own rule for a plain or a smoothed pen.
    const double width = mapping.Area().width;
    const bool columns = ChartHasFrequencyAxis(kind);
    for (auto _ : state) {
        QPainter painter(&image);
        for (const std::vector<QPointF>& points : polylines) {
            const bool dense = CPlotWidget::DrawnPlainly(points, width, columns);
            painter.setRenderHint(QPainter::Antialiasing, !dense);
            pen.setWidthF(dense ? 1.0 : 1.5);
            painter.setPen(pen);
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }
    state.counters["lines"] = static_cast<double>(trace.DataLines());
}

/// A character typed into a line in the middle and taken out again, in
/// turns; each followed by the plot's refresh and a paint.
void RefreshAfterEdit(benchmark::State& state, const BenchCase& trace, ChartKind kind)
{
    OpenWindow window(trace, kind);
    CPlotPane& pane = window.Frame().PlotPane();
    CTraceEdit& edit = window.Frame().TraceView().Edit();
    const int line = edit.blockCount() / 2;
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    bool typed = false;
    for (auto _ : state) {
        // The last digit of the line's last number: 0 becomes 1 and back.
        const QTextBlock block = edit.document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.insertText(typed ? QStringLiteral("0") : QStringLiteral("1"));
        typed = !typed;
        pane.Refresh();
        QPainter painter(&image);
        pane.Plot().Paint(painter, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    }
    if (!window.Shows(trace))
        state.SkipWithError("the plot does not show the trace");
    state.counters["lines"] = static_cast<double>(trace.DataLines());
}

} // namespace

int main(int argc, char** argv)
{
    std::deque<BenchCase> traces;
    return RunWindowBenchmarks(argc, argv, [&](const std::string& folder) {
        traces.emplace_back(MakeBenchCase(2001, 1, folder));
        traces.emplace_back(MakeBenchCase(65535, 1, folder));
        for (const BenchCase& trace : traces) {
            for (const ChartKind kind : kAllChartKinds) {
                const std::string name = KindKey(kind) + "/" + trace.name;
                benchmark::RegisterBenchmark(("PlotPaint/" + name + "/ours").c_str(),
                                             [&trace, kind](benchmark::State& state) { PaintChart(state, trace, kind); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("PlotPaint/" + name + "/limit").c_str(),
                                             [&trace, kind](benchmark::State& state) { PaintPolyline(state, trace, kind); })
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("PlotRefresh/" + name + "/ours").c_str(),
                                             [&trace, kind](benchmark::State& state) { RefreshAfterEdit(state, trace, kind); })
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    });
}
