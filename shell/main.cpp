#include "shell/qt_prompts.h"
#include "shell/trace_app.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>

int main(int argc, char* argv[])
{
    // Past a file-size limit a write fails with EFBIG and the save shows its
    // box, instead of the program dying with the user's edits.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication application(argc, argv);
    // Before InitInstance names the application: --version shows the
    // program's own name, "qelcorvane 1.0".
    QCoreApplication::setApplicationVersion(QStringLiteral(QELCORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a memory-trace file (.mt1 to .mt8) or its text form (.txt) for editing."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("The traces to open at start: the first in this window, each further "
                                                "one in a window of its own."),
                                 QStringLiteral("[files...]"));
    // Prints the help or the version and ends there, or a wrong option's message.
    parser.process(application);
    const QStringList files = parser.positionalArguments();

    CQtPrompts prompts;
    CTraceApp traceApp(prompts);
    if (!traceApp.InitInstance(files))
        return 1;
    return application.exec();
}
