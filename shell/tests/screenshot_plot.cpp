// Takes the README's picture of the plot: the real window on a real display
// (scripts/screenshot-plot.sh runs it under Xvfb) with a trace open, the
// cursor on a line near the middle and the chart of the kind asked for
// beside the text. Its settings go to a temporary folder, not the user's.
// A window size and a dark palette may be asked for, to look at the chart
// narrow, wide or dark.
//
//   qelcorvane_screenshot_plot TRACE OUTPUT.png [smith|logMagnitude|phase|...] [WIDTHxHEIGHT] [dark]

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/qt_prompts.h"
#include "shell/trace_app.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <cstdio>

namespace {

int KindCommand(const QString& name)
{
    const QStringList names = {QStringLiteral("logMagnitude"), QStringLiteral("phase"),
                               QStringLiteral("groupDelay"), QStringLiteral("realImaginary"),
                               QStringLiteral("vswr"), QStringLiteral("smith")};
    const qsizetype index = names.indexOf(name);
    return index < 0 ? 0 : ID_PLOT_KIND_LOG_MAGNITUDE + static_cast<int>(index);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: %s TRACE OUTPUT.png [kind] [WIDTHxHEIGHT] [dark]\n", argv[0]);
        return 2;
    }
    const int kind = KindCommand(argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("smith"));
    if (kind == 0) {
        std::fprintf(stderr, "no chart kind %s\n", argv[3]);
        return 2;
    }
    QSize size(1180, 640);
    if (argc >= 5) {
        const QStringList parts = QString::fromLocal8Bit(argv[4]).split(QLatin1Char('x'));
        size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        if (size.isEmpty()) {
            std::fprintf(stderr, "no window size %s\n", argv[4]);
            return 2;
        }
    }
    if (argc == 6) {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
        QApplication::setPalette(dark);
    }
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    CQtPrompts prompts;
    CTraceApp app(prompts);
    if (!app.InitInstance(QString::fromLocal8Bit(argv[1])))
        return 1;
    CMainFrame& frame = *app.MainFrame();
    frame.setGeometry(QRect(QPoint(0, 0), size));
    frame.activateWindow();
    if (!QTest::qWaitForWindowExposed(&frame) || !frame.TraceView().IsLoaded()) {
        std::fprintf(stderr, "the window did not open the trace\n");
        return 1;
    }
    frame.OnCommand(kind);
    CTraceEdit& edit = frame.TraceView().Edit();
    const int line = edit.document()->blockCount() * 2 / 5;
    edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(line)));
    edit.centerCursor();
    QTest::qWait(200);

    const QPixmap picture = frame.grab();
    if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    frame.hide();
    return 0;
}
