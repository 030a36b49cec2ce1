/*
 * Turns command-line text into a chart command, a window size and a palette, then brings a started
 * application's main window to the state a picture needs. LookFromArguments ties WindowSize and
 * UseDarkPalette together. Bad input comes back as 0, an empty optional, false or a null pointer,
 * so a caller can stop before grabbing. ShowWindow has to succeed before PutCursorInTheText is of
 * use, since the cursor is placed by the line count of the loaded text.
 */
#include "screenshot_window.h"

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/trace_app.h"
#include "shell/trace_edit.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QTextBlock>
#include <QtTest>

#include <cstdio>

namespace screenshot {

int KindCommand(const QString& name)
{
    // The position in this list is added to ID_PLOT_KIND_LOG_MAGNITUDE, so the order here must
    // match the order of the command numbers: "smith" at index 5 gives that number plus 5.
    const QStringList names = {QStringLiteral("logMagnitude"), QStringLiteral("phase"),
                               QStringLiteral("groupDelay"), QStringLiteral("realImaginary"),
                               QStringLiteral("vswr"), QStringLiteral("smith")};
    const qsizetype index = names.indexOf(name);
    return index < 0 ? 0 : ID_PLOT_KIND_LOG_MAGNITUDE + static_cast<int>(index);
}

std::optional<QSize> WindowSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    // toInt() gives 0 for text that is no number, and a size with a side of 0 or less is empty, so
    // "1180xabc", "0x640" and "1180" all end here.
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

void UseDarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    QApplication::setPalette(dark);
}

std::optional<QSize> LookFromArguments(int argc, char* argv[], int at, QSize size)
{
    if (argc > at) {
        const std::optional<QSize> asked = WindowSize(QString::fromLocal8Bit(argv[at]));
        if (!asked) {
            std::fprintf(stderr, "no window size %s\n", argv[at]);
            return std::nullopt;
        }
        size = *asked;
    }
    if (argc > at + 1)
        UseDarkPalette();
    return size;
}

bool SavePicture(const QPixmap& picture, const char* path)
{
    if (picture.save(QString::fromLocal8Bit(path)))
        return true;
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
}

CMainFrame* ShowWindow(CTraceApp& app, QSize size)
{
    CMainFrame& frame = *app.MainFrame();
    frame.setGeometry(QRect(QPoint(0, 0), size));
    // Without a window manager nothing makes the window active: it is asked to be.
    frame.activateWindow();
    if (!QTest::qWaitForWindowExposed(&frame) || !frame.TraceView().IsLoaded()) {
        std::fprintf(stderr, "the window did not open the trace\n");
        return nullptr;
    }
    return &frame;
}

void PutCursorInTheText(CTraceEdit& edit)
{
    const int line = edit.document()->blockCount() * 2 / 5;
    edit.setTextCursor(QTextCursor(edit.document()->findBlockByNumber(line)));
    edit.centerCursor();
}

} // namespace screenshot
