// The window on the largest traces: the time from the Open command (its
// dialog answered by a scripted prompt) until the trace's text is in the edit
// control, beside QPlainTextEdit::setPlainText of the same text alone; and the
// start-up of the application to its first shown window. Runs offscreen
// (QT_QPA_PLATFORM=offscreen unless set otherwise).
//
//   qelcorvane_bench_window [benchmark flags]
//   qelcorvane_bench_window --startup-probe   start-up once, as a whole process:
//       prints the milliseconds from QELCORVANE_LAUNCH_NS (the launcher's clock,
//       in ns since the epoch) and from main() until the main window is shown.

#include "bench/bench_case.h"
#include "bench/bench_prompts.h"
#include "bench/heap_counter.h"

#include "core/text_encoding.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/qt_prompts.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

namespace {

QString JoinedText(const BenchCase& trace)
{
    std::wstring joined;
    for (const std::wstring& line : trace.lines)
        joined += line;
    return QString::fromStdWString(joined);
}

void Finish(benchmark::State& state, const BenchCase& trace)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * trace.TextBytes()));
    state.counters["lines"] = static_cast<double>(trace.DataLines());
    state.counters["text_bytes"] = static_cast<double>(trace.TextBytes());
}

/// Open through the menu command, as the user runs it; withEvents also lets the
/// event loop lay out and paint what changed before the clock stops.
void RegisterOpen(const BenchCase& trace, const std::string& path, const char* kind, bool withEvents)
{
    const std::string suffix = withEvents ? "+events" : "";
    const std::string name = "WindowOpen/" + trace.name + kind + "/ours" + suffix;
    benchmark::RegisterBenchmark(name.c_str(), [&trace, path, withEvents](benchmark::State& state) {
        BenchPrompts prompts;
        prompts.openPath = QString::fromStdString(path);
        CTraceApp app(prompts);
        if (!app.InitInstance())
            throw std::runtime_error("the application does not start");
        CMainFrame& frame = *app.MainFrame();
        // Every timed Open replaces a trace that is shown, as the first one did.
        frame.OnCommand(ID_FILE_OPEN_TRACE);
        QCoreApplication::processEvents();
        for (auto _ : state) {
            frame.OnCommand(ID_FILE_OPEN_TRACE);
            if (withEvents)
                QCoreApplication::processEvents();
        }
        const CTraceView& view = frame.TraceView();
        if (prompts.boxes != 0 || !view.IsLoaded() ||
            static_cast<std::size_t>(const_cast<CTraceView&>(view).Edit().blockCount()) < trace.lines.size())
            state.SkipWithError("Open did not show the trace");
        Finish(state, trace);
    })->Unit(benchmark::kMicrosecond)->UseRealTime();

    const std::string baseline = "WindowOpen/" + trace.name + kind + "/setPlainText" + suffix;
    // The same edit control in the same shown main window, so that font, size
    // and wrapping are the same; only the text is set, by Qt alone.
    benchmark::RegisterBenchmark(baseline.c_str(), [&trace, withEvents](benchmark::State& state) {
        const QString text = JoinedText(trace);
        BenchPrompts prompts;
        CTraceApp app(prompts);
        if (!app.InitInstance())
            throw std::runtime_error("the application does not start");
        QPlainTextEdit& edit = app.MainFrame()->TraceView().Edit();
        edit.setPlainText(text);
        QCoreApplication::processEvents();
        for (auto _ : state) {
            edit.setPlainText(text);
            if (withEvents)
                QCoreApplication::processEvents();
        }
        Finish(state, trace);
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

/// The application object, its frame created and shown, and torn down again.
void StartUpInProcess(benchmark::State& state)
{
    BenchPrompts prompts;
    for (auto _ : state) {
        CTraceApp app(prompts);
        if (!app.InitInstance())
            throw std::runtime_error("the application does not start");
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(app.MainFrame()->isVisible());
    }
}

double MillisecondsSince(std::int64_t nanosecondsSinceEpoch)
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return static_cast<double>(now - nanosecondsSinceEpoch) / 1e6;
}

int StartUpProbe(int argc, char** argv)
{
    const auto mainEntered = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    QApplication application(argc, argv);
    CQtPrompts prompts;
    CTraceApp app(prompts);
    if (!app.InitInstance())
        return 1;
    // The first turn of the event loop comes after the window is shown.
    QTimer::singleShot(0, [&] {
        const char* launch = std::getenv("QELCORVANE_LAUNCH_NS");
        const double sinceLaunch = launch != nullptr ? MillisecondsSince(std::atoll(launch)) : -1.0;
        std::printf("shown=%d since_launch_ms=%.3f since_main_ms=%.3f\n", app.MainFrame()->isVisible() ? 1 : 0,
                    sinceLaunch, MillisecondsSince(mainEntered));
        std::fflush(stdout);
        application.quit();
    });
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window keeps its recent files and geometry in the settings: never the user's.
    const QTemporaryDir settingsFolder;
    ::setenv("XDG_CONFIG_HOME", settingsFolder.path().toLocal8Bit().constData(), 1);
    if (argc == 2 && std::strcmp(argv[1], "--startup-probe") == 0)
        return StartUpProbe(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication application(argc, argv);

    const test::TempDir folder;
    std::deque<BenchCase> traces;
    const BenchCase& largest = traces.emplace_back(MakeBenchCase(2001, 1, folder.path()));
    const BenchCase& largestPairs = traces.emplace_back(MakeBenchCase(2001, 2, folder.path()));
    for (bool withEvents : {false, true}) {
        // The largest memory-trace file the reader takes, and the largest text
        // with pairs (4002 lines), which only a text file can hold.
        RegisterOpen(largest, largest.memTracePath, ".mt1", withEvents);
        RegisterOpen(largestPairs, largestPairs.textPath, ".txt", withEvents);
    }
    benchmark::RegisterBenchmark("StartUp/in-process", StartUpInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

    HeapCounter heapCounter;
    benchmark::RegisterMemoryManager(&heapCounter);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
