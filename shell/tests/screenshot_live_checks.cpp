// Takes the README's picture of the live checks: the real window on a real
// display (scripts/screenshot-live-checks.sh runs it under Xvfb) with a trace
// open, three slips typed into it, and F8 gone to the first one, whose message
// shows beside it. The picture is of the screen, so the tooltip is in it.
//
//   qelcorvane_screenshot_live_checks TRACE OUTPUT.png

#include "screenshot_window.h"
#include "shell/main_frame.h"
#include "shell/qt_prompts.h"
#include "shell/trace_app.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

/// Puts the cursor at the column of the line.
void PutCursor(CTraceEdit& edit, int line, int column)
{
    QTextCursor cursor(edit.document()->findBlockByNumber(line));
    cursor.setPosition(cursor.block().position() + column);
    edit.setTextCursor(cursor);
}

/// The slips, typed as a user types them into the text of the sample trace.
void TypeSlips(CTraceEdit& edit)
{
    // Line 8 loses its imaginary part: Save would refuse the text.
    const QString line8 = edit.document()->findBlockByNumber(8).text();
    PutCursor(edit, 8, static_cast<int>(line8.lastIndexOf(u';')));
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Line 13 takes the frequency of line 12.
    PutCursor(edit, 13, 0);
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    const QString line12 = edit.document()->findBlockByNumber(12).text();
    const QString line13 = edit.document()->findBlockByNumber(13).text();
    QTest::keyClicks(&edit, line12.left(line12.indexOf(u';')) + line13.mid(line13.indexOf(u';')));
    // Line 17's real part gets more digits than a float keeps.
    const QString line17 = edit.document()->findBlockByNumber(17).text();
    PutCursor(edit, 17, static_cast<int>(line17.indexOf(u'e', line17.indexOf(u';'))));
    QTest::keyClicks(&edit, QStringLiteral("4321"));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TRACE OUTPUT.png\n", argv[0]);
        return 2;
    }

    CQtPrompts prompts;
    CTraceApp app(prompts);
    if (!app.InitInstance(QString::fromLocal8Bit(argv[1])))
        return 1;
    CMainFrame& frame = *app.MainFrame();
    frame.setGeometry(0, 0, 860, 560);
    CTraceEdit& edit = frame.TraceView().Edit();
    // Without a window manager nothing makes the window active: it is asked to be.
    frame.activateWindow();
    if (!QTest::qWaitForWindowExposed(&frame) || !frame.TraceView().IsLoaded()) {
        std::fprintf(stderr, "the window did not open the trace\n");
        return 1;
    }

    TypeSlips(edit);
    edit.moveCursor(QTextCursor::Start);
    QTest::keyClick(&edit, Qt::Key_F8);

    int status = 1;
    // Let the tooltip come up before the screen is taken.
    QTimer::singleShot(700, &frame, [&] {
        const QRect area = frame.frameGeometry();
        const QPixmap picture = frame.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        status = screenshot::SavePicture(picture, argv[2]) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    // The edits leave the trace modified; the picture is all that was wanted.
    frame.hide();
    return status;
}
