// Takes the README's picture of traces compared in the plot: the real window
// on a real display (scripts/screenshot-compare.sh runs it under Xvfb) with
// the sample trace open, two overlays made from it (a loss of 1 dB, and the
// resonance moved up), three markers with their table (the notch, a delta
// marker below it, the moved notch) and a limit mask that the trace fails. Its settings and the files it makes go to a
// temporary folder.
//
//   qelcorvane_screenshot_compare TRACE OUTPUT.png [WIDTHxHEIGHT] [dark]

#include "screenshot_window.h"
#include "core/trace_reader.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/plot_pane.h"
#include "shell/qt_prompts.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>

namespace {

/// A one-port Touchstone file of the trace's values, each changed by change(i).
bool WriteOverlay(const QString& path, const ExchangeTrace& trace, int shift, double gain)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "# Hz S RI R 50\n";
    const std::size_t count = trace.frequencies.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = std::min(count - 1, static_cast<std::size_t>(std::max<long long>(
                                                         0, static_cast<long long>(i) - shift)));
        const std::complex<double> value = trace.values[0][from] * gain;
        text += QByteArray::number(trace.frequencies[i], 'g', 12) + ' ' + QByteArray::number(value.real(), 'g', 9) + ' ' +
                QByteArray::number(value.imag(), 'g', 9) + '\n';
    }
    return file.write(text) == text.size();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s TRACE OUTPUT.png [WIDTHxHEIGHT] [dark]\n", argv[0]);
        return 2;
    }
    const std::optional<QSize> size = screenshot::LookFromArguments(argc, argv, 3, QSize(1180, 720));
    if (!size)
        return 2;
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    const QString tracePath = QString::fromLocal8Bit(argv[1]);
    const ImportResult sample = ReadTrace(tracePath.toStdWString(), ImportOptions());
    if (!sample.error.empty()) {
        std::fprintf(stderr, "%ls\n", sample.error.c_str());
        return 1;
    }
    const QString lossy = settings.filePath(QStringLiteral("cable-loss.s1p"));
    const QString moved = settings.filePath(QStringLiteral("retuned.s1p"));
    const QString mask = settings.filePath(QStringLiteral("mask.csv"));
    QFile maskFile(mask);
    const QByteArray maskText = "frequency_hz,upper_db,lower_db\n"
                                "1.0e9,0.5,-1.5\n1.85e9,0.5,-1.5\n1.95e9,-8,\n2.05e9,-8,\n"
                                "2.15e9,0.5,-1.5\n3.0e9,0.5,-1.5\n";
    if (!WriteOverlay(lossy, sample.trace, 0, std::pow(10.0, -1.0 / 20)) ||
        !WriteOverlay(moved, sample.trace, 12, 1.0) || !maskFile.open(QIODevice::WriteOnly) ||
        maskFile.write(maskText) != maskText.size()) {
        std::fprintf(stderr, "cannot write the overlays\n");
        return 1;
    }
    maskFile.close();

    CQtPrompts prompts;
    CTraceApp app(prompts);
    if (!app.InitInstance(tracePath))
        return 1;
    CMainFrame* frame = screenshot::ShowWindow(app, *size);
    if (frame == nullptr)
        return 1;
    frame->OnCommand(ID_PLOT_KIND_LOG_MAGNITUDE);
    CPlotPane& pane = frame->PlotPane();
    for (const QString& overlay : {lossy, moved}) {
        const QString refusal = pane.AddOverlay(overlay);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return 1;
        }
    }
    const QString refusal = pane.LoadLimitMask(mask);
    if (!refusal.isEmpty() || !pane.SearchMarker(CPlotPane::Search::Minimum) || !pane.Plot().AddMarker(1.9e9) ||
        !pane.Plot().AddMarker(2.12e9)) {
        std::fprintf(stderr, "no mask or markers: %s\n", qPrintable(refusal));
        return 1;
    }
    pane.Plot().SetMarkerDelta(2, true);
    QTest::qWait(300);

    if (!screenshot::SavePicture(frame->grab(), argv[2]))
        return 1;
    frame->hide();
    return 0;
}
