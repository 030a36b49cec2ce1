// Takes the README's picture of the Trace menu: the real window on a real
// display (scripts/screenshot-trace-menu.sh runs it under Xvfb) with a trace
// open and Trace > Delay... asking to take out the cable's delay, the plot
// beside the text previewing the result. The screen is grabbed while the
// dialog is open, so the picture holds both. Its settings go to a temporary
// folder, not the user's. A chart kind, another operation, a window size and
// a dark palette may be asked for, to look at each dialog narrow, wide or
// dark. OPERATION is delay, phase, gain or smooth with the field's value
// (delay=-400ps), resample with a number of points, or divide, subtract, add,
// multiply, deembed or embed with the file the file dialog answers.
//
//   qelcorvane_screenshot_trace_menu TRACE OUTPUT.png [smith|logMagnitude|phase|...] [OPERATION=VALUE]
//                                    [WIDTHxHEIGHT] [dark]

#include "res/resource_ids.h"
#include "screenshot_window.h"
#include "shell/main_frame.h"
#include "shell/qt_prompts.h"
#include "shell/trace_app.h"
#include "shell/trace_view.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

/// The Trace menu's command by its name ("delay", "deembed"); 0 for none.
int OperationCommand(const QString& name)
{
    const struct {
        const char* name;
        int command;
    } operations[] = {
        {"delay", ID_TRACE_DELAY},       {"phase", ID_TRACE_PHASE_OFFSET}, {"gain", ID_TRACE_GAIN},
        {"smooth", ID_TRACE_SMOOTH},     {"resample", ID_TRACE_RESAMPLE},  {"divide", ID_TRACE_DIVIDE},
        {"subtract", ID_TRACE_SUBTRACT}, {"add", ID_TRACE_ADD},            {"multiply", ID_TRACE_MULTIPLY},
        {"deembed", ID_TRACE_DEEMBED},   {"embed", ID_TRACE_EMBED},
    };
    for (const auto& operation : operations)
        if (name == QLatin1String(operation.name))
            return operation.command;
    return 0;
}

bool AsksForAFile(int command)
{
    return command != ID_TRACE_DELAY && command != ID_TRACE_PHASE_OFFSET && command != ID_TRACE_GAIN &&
           command != ID_TRACE_SMOOTH && command != ID_TRACE_RESAMPLE;
}

/// The real dialogs, with the file dialog answered by the file named.
class AnsweringPrompts : public CQtPrompts {
public:
    QString file;
    QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request) override
    {
        return file.isEmpty() ? CQtPrompts::GetOpenFileName(owner, request) : file;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 3 || argc > 7) {
        std::fprintf(stderr, "usage: %s TRACE OUTPUT.png [kind] [OPERATION=VALUE] [WIDTHxHEIGHT] [dark]\n", argv[0]);
        return 2;
    }
    const int kind = screenshot::KindCommand(argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("smith"));
    if (kind == 0) {
        std::fprintf(stderr, "no chart kind %s\n", argv[3]);
        return 2;
    }
    const QString operation = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("delay=-400ps");
    const int command = OperationCommand(operation.section(QLatin1Char('='), 0, 0));
    const QString value = operation.section(QLatin1Char('='), 1);
    if (command == 0) {
        std::fprintf(stderr, "no operation %s\n", argv[4]);
        return 2;
    }
    const std::optional<QSize> size = screenshot::LookFromArguments(argc, argv, 5, QSize(1180, 640));
    if (!size)
        return 2;
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    AnsweringPrompts prompts;
    if (AsksForAFile(command))
        prompts.file = value;
    CTraceApp app(prompts);
    if (!app.InitInstance(QString::fromLocal8Bit(argv[1])))
        return 1;
    CMainFrame* frame = screenshot::ShowWindow(app, *size);
    if (frame == nullptr)
        return 1;
    frame->OnCommand(kind);
    screenshot::PutCursorInTheText(frame->TraceView().Edit());
    QTest::qWait(200);

    // Once the dialog is up: the value typed, the preview drawn, the screen
    // over the window grabbed, and the dialog cancelled.
    int status = 1;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            std::fprintf(stderr, "no dialog opened\n");
            return;
        }
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("valueEdit")); field && !value.isEmpty())
            field->setText(value);
        if (auto* points = dialog->findChild<QSpinBox*>(QStringLiteral("pointsSpin")); points && !value.isEmpty())
            points->setValue(value.toInt());
        QTest::qWait(300);
        const QPixmap picture =
            QGuiApplication::primaryScreen()->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height());
        status = screenshot::SavePicture(picture, argv[2]) ? 0 : 1;
        dialog->reject();
    });
    frame->OnCommand(command);
    frame->hide();
    return status;
}
