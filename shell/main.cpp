#include "shell/qt_prompts.h"
#include "shell/trace_app.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>

namespace {

/// The program's options and arguments.
void DescribeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Shows a memory-trace file (.mt1 to .mt8) or its text form (.txt) for editing."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("The traces to open at start: the first in this window, each further "
                                                "one in a window of its own."),
                                 QStringLiteral("[files...]"));
}

/// Whether the command line asks for the help or the version alone, which
/// need no window.
bool AsksForHelpOrVersion(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // A wrong option is left to the full parse below, after the window's
    // application has taken its own options (-platform, -style, ...).
    if (!parser.parse(arguments))
        return false;
    for (const char* option : {"help", "help-all", "version"}) {
        if (parser.isSet(QLatin1String(option)))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Past a file-size limit a write fails with EFBIG and the save shows its
    // box, instead of the program dying with the user's edits.
    std::signal(SIGXFSZ, SIG_IGN);

    // --help and --version print and end without a display: a core
    // application answers them, before any window's application is made.
    if (AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(QELCORVANE_VERSION));
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        parser.process(application);  // prints and ends the program
        return 0;
    }

    QApplication application(argc, argv);
    // Before InitInstance names the application: --version shows the
    // program's own name, "qelcorvane 1.0".
    QCoreApplication::setApplicationVersion(QStringLiteral(QELCORVANE_VERSION));

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // Prints the help or the version and ends there, or a wrong option's message.
    parser.process(application);
    const QStringList files = parser.positionalArguments();

    CQtPrompts prompts;
    CTraceApp traceApp(prompts);
    if (!traceApp.InitInstance(files))
        return 1;
    return application.exec();
}
