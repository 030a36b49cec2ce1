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

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a memory-trace file (.mt1 to .mt8) or its text form (.txt) for editing."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The trace to open at start."),
                                 QStringLiteral("[file]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        parser.showHelp(1);

    CQtPrompts prompts;
    CTraceApp traceApp(prompts);
    if (!traceApp.InitInstance(files.value(0)))
        return 1;
    return application.exec();
}
