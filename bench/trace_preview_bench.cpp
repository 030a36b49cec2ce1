// The Trace menu's preview in the window, offscreen (QT_QPA_PLATFORM=offscreen
// unless set otherwise):
// - TracePreview/<operation>/<kind>/<lines>: what the window does when a
//   field of an operation's dialog changes: the field read, the operation
//   applied to the shown trace, the result checked as a text would hold it,
//   its curves handed to the plot and the chart computed and painted into a
//   1200 x 800 image. The dialog is the real one, opened by the menu command;
//   the field alternates between two values so that every change is a new result.
// - TraceApply/<operation>/<lines>: OK in the same dialog: the text read as a
//   Save reads it, the operation applied, the data lines built and put in
//   place of the old ones as one undo step, the live checks, and Undo.
//
//   qelcorvane_bench_trace_preview [benchmark flags]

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
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr QSize kImageSize(1200, 800);

/// The dialogs' prompts: the dialog is handed to the benchmark's loop.
class DialogPrompts : public BenchPrompts {
public:
    std::function<int(QDialog&)> modal;
    int RunModal(QDialog& dialog) override { return modal ? modal(dialog) : int(QDialog::Rejected); }
};

/// An operation of the menu and the two values its field alternates between.
struct PreviewCase {
    const char* name;
    int command;
    const char* field;  // the QLineEdit or QSpinBox's object name
    QString first;
    QString second;
};

const PreviewCase kCases[] = {
    {"gain", ID_TRACE_GAIN, "valueEdit", QStringLiteral("-3"), QStringLiteral("-2.5")},
    {"delay", ID_TRACE_DELAY, "valueEdit", QStringLiteral("-400ps"), QStringLiteral("-380ps")},
    {"smooth", ID_TRACE_SMOOTH, "valueEdit", QStringLiteral("5"), QStringLiteral("10")},
    {"resample", ID_TRACE_RESAMPLE, "pointsSpin", QStringLiteral("1001"), QStringLiteral("2001")},
};

void SetField(QDialog& dialog, const char* name, const QString& value)
{
    if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name)))
        edit->setText(value);
    else if (auto* spin = dialog.findChild<QSpinBox*>(QLatin1String(name)))
        spin->setValue(value.toInt());
}

std::string KindKey(ChartKind kind)
{
    const char* keys[] = {"logMagnitude", "phase", "groupDelay", "realImaginary", "vswr", "smith"};
    return keys[static_cast<int>(kind)];
}

/// The started window with a trace open and its plot of a kind beside the text.
struct OpenWindow {
    DialogPrompts prompts;
    CTraceApp app{prompts};

    OpenWindow(const BenchCase& trace, ChartKind kind)
    {
        prompts.openPath = QString::fromStdString(trace.textPath);
        if (!app.InitInstance())
            throw std::runtime_error("the application does not start");
        Frame().resize(1800, 900);
        Frame().OnCommand(ID_FILE_OPEN_TRACE);
        Frame().OnCommand(ID_PLOT_KIND_LOG_MAGNITUDE + static_cast<int>(kind));
        QCoreApplication::processEvents();
    }
    CMainFrame& Frame() { return *app.MainFrame(); }
};

void Preview(benchmark::State& state, const BenchCase& trace, const PreviewCase& operation, ChartKind kind)
{
    OpenWindow window(trace, kind);
    CPlotPane& pane = window.Frame().PlotPane();
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    bool shown = false;
    window.prompts.modal = [&](QDialog& dialog) {
        bool second = false;
        for (auto _ : state) {
            SetField(dialog, operation.field, second ? operation.second : operation.first);
            second = !second;
            QPainter painter(&image);
            pane.Plot().Paint(painter, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
        }
        shown = pane.PreviewShown() && pane.Plot().Curves().curveCount > 0;
        return int(QDialog::Rejected);
    };
    window.Frame().OnCommand(operation.command);
    if (!shown || window.prompts.boxes != 0)
        state.SkipWithError("the plot does not preview the operation");
    state.counters["lines"] = static_cast<double>(trace.DataLines());
}

void Apply(benchmark::State& state, const BenchCase& trace, const PreviewCase& operation)
{
    OpenWindow window(trace, ChartKind::LogMagnitude);
    CTraceEdit& edit = window.Frame().TraceView().Edit();
    window.prompts.modal = [&](QDialog& dialog) {
        SetField(dialog, operation.field, operation.first);
        return int(QDialog::Accepted);
    };
    bool applied = true;
    for (auto _ : state) {
        window.Frame().OnCommand(operation.command);
        applied = applied && edit.CanUndo();
        edit.undo();
    }
    if (!applied || window.prompts.boxes != 0)
        state.SkipWithError("the operation was not applied");
    state.counters["lines"] = static_cast<double>(trace.DataLines());
}

} // namespace

int main(int argc, char** argv)
{
    std::deque<BenchCase> traces;
    return RunWindowBenchmarks(argc, argv, [&](const std::string& folder) {
        traces.emplace_back(MakeBenchCase(2001, 1, folder));
        for (const BenchCase& trace : traces) {
            for (const PreviewCase& operation : kCases) {
                for (const ChartKind kind : {ChartKind::LogMagnitude, ChartKind::Smith}) {
                    const std::string name = std::string("TracePreview/") + operation.name + "/" + KindKey(kind) + "/" +
                                             trace.name;
                    benchmark::RegisterBenchmark(name.c_str(), [&trace, &operation, kind](benchmark::State& state) {
                        Preview(state, trace, operation, kind);
                    })->Unit(benchmark::kMicrosecond);
                }
                const std::string name = std::string("TraceApply/") + operation.name + "/" + trace.name;
                benchmark::RegisterBenchmark(name.c_str(), [&trace, &operation](benchmark::State& state) {
                    Apply(state, trace, operation);
                })->Unit(benchmark::kMicrosecond);
            }
        }
    });
}
