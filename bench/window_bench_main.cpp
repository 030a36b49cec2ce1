/*
 * Prepares the platform, arguments, QApplication and settings path in that order, then lets the
 * callback register its benchmarks and runs them in one call.
 */
#include "bench/window_bench_main.h"

#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <cstdlib>

int RunWindowBenchmarks(int argc, char** argv, const std::function<void(const std::string& folder)>& registerBenchmarks)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so whatever is left ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication application(argc, argv);
    const test::TempDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.path()));

    const test::TempDir folder;
    registerBenchmarks(folder.path());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
