// Takes the README's picture of the plot: the real window on a real display
// (scripts/screenshot-plot.sh runs it under Xvfb) with a trace open, the
// cursor on a line near the middle and the chart of the kind asked for
// beside the text. Its settings go to a temporary folder, not the user's.
// A window size and a dark palette may be asked for, to look at the chart
// narrow, wide or dark.
//
//   qelcorvane_screenshot_plot TRACE OUTPUT.png [smith|logMagnitude|phase|...] [WIDTHxHEIGHT] [dark]

#include "screenshot_window.h"
#include "shell/main_frame.h"
#include "shell/qt_prompts.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: %s TRACE OUTPUT.png [kind] [WIDTHxHEIGHT] [dark]\n", argv[0]);
        return 2;
    }
    const int kind = screenshot::KindCommand(argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("smith"));
    if (kind == 0) {
        std::fprintf(stderr, "no chart kind %s\n", argv[3]);
        return 2;
    }
    const std::optional<QSize> size = screenshot::LookFromArguments(argc, argv, 4, QSize(1180, 640));
    if (!size)
        return 2;
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    CQtPrompts prompts;
    CTraceApp app(prompts);
    if (!app.InitInstance(QString::fromLocal8Bit(argv[1])))
        return 1;
    CMainFrame* frame = screenshot::ShowWindow(app, *size);
    if (frame == nullptr)
        return 1;
    frame->OnCommand(kind);
    screenshot::PutCursorInTheText(frame->TraceView().Edit());
    QTest::qWait(200);

    if (!screenshot::SavePicture(frame->grab(), argv[2]))
        return 1;
    frame->hide();
    return 0;
}
