// qelcorvane-convert: the conversion core on the command line.

#include "core/text_encoding.h"
#include "tools/convert/commands.h"
#include "tools/convert/console.h"

#include <CLI/CLI.hpp>

#include <signal.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgramName = "qelcorvane-convert";

constexpr const char* kExamples = R"(Examples:
  qelcorvane-convert to-text trace.mt1         # trace.txt, trace.mtrhdr
  qelcorvane-convert to-text *.mt?             # every memory-trace file here
  qelcorvane-convert to-trace -n 2 trace.txt   # trace.mt2, needs trace.mtrhdr
  qelcorvane-convert info trace.mt1 trace.txt  # firmware, counts, range
  qelcorvane-convert info --json *.mt1         # the same for scripts
  qelcorvane-convert show trace.mt1            # the text form the window shows
  qelcorvane-convert check *.txt               # every line a save would refuse or change
  qelcorvane-convert export -f touchstone -o trace.s1p trace.mt1
  qelcorvane-convert export -f csv trace.mt1 > trace.csv

Exit status: 0 when every file succeeded, 1 when any file failed (one line
"<file>: <message>" each on stderr; the other files are still done) or the
converted files could not be synced to disk at the end, 2 for a usage error,
128 + the signal's number when SIGTERM or SIGHUP stopped it before the last
file (the file in hand is finished, each one left gets a line on stderr).)";

/// True, with the value, when text is a reference impedance: a whole decimal
/// number, finite and above 0, read without a locale.
[[nodiscard]] bool ReadImpedance(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end && std::isfinite(value) && value > 0.0;
}

std::vector<std::wstring> WidePaths(const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> paths;
    paths.reserve(arguments.size());
    for (const std::string& argument : arguments)
        paths.push_back(PathBytesToWide(argument));
    return paths;
}

/// The first of these signals lets the file in hand finish and ends the
/// command before the next one; a second ends the program at once.
void StopBetweenFilesOn(std::initializer_list<int> signalNumbers)
{
    struct sigaction action {};
    action.sa_handler = [](int signalNumber) { RequestStop(signalNumber); };
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : signalNumbers)
        sigaction(signalNumber, &action, nullptr);
}

/// The options of every subcommand, and which subcommand was chosen.
struct Arguments {
    bool quiet = false;
    std::vector<std::string> files;
    std::uint32_t traceNumber = 1;
    bool json = false;
    bool strict = false;
    std::string format;
    std::string output;
    std::string impedance = "50";

    CLI::App* toText = nullptr;
    CLI::App* toTrace = nullptr;
    CLI::App* info = nullptr;
    CLI::App* show = nullptr;
    CLI::App* check = nullptr;
    CLI::App* exportCommand = nullptr;
};

void AddConversions(CLI::App& app, Arguments& arguments)
{
    arguments.toText = app.add_subcommand("to-text", "Memory-trace files to text files with side files");
    arguments.toText->footer("Writes trace.txt and its header side file trace.mtrhdr beside each trace.mt1,\n"
                             "byte for byte as Save As text in the window does. Existing files are replaced.");
    arguments.toText->add_option("files", arguments.files, "Memory-trace files (.mt1 to .mt8)")->required();

    arguments.toTrace = app.add_subcommand("to-trace", "Text files with side files to memory-trace files");
    arguments.toTrace->footer("Writes trace.mt1 (or .mt2 to .mt8 with --trace-number) beside each trace.txt,\n"
                              "with the instrument header from its side file trace.mtrhdr, which must exist.\n"
                              "Existing files are replaced.");
    arguments.toTrace->add_option("-n,--trace-number", arguments.traceNumber, "The digit of the written extension")
        ->check(CLI::Range(1, 8))
        ->capture_default_str();
    arguments.toTrace->add_option("files", arguments.files, "Text files (.txt)")->required();
}

void AddReaders(CLI::App& app, Arguments& arguments)
{
    arguments.info = app.add_subcommand("info", "Print the trace information of files");
    arguments.info->footer("For each file: the firmware version, the numbers of stimulus and response\n"
                           "values, the first and last stimulus value (\"???\" when there is none), the\n"
                           "factor (response values per stimulus value) and the instrument header's\n"
                           "length. A text file is read with its side file, which gives the firmware.");
    arguments.info->add_flag("--json", arguments.json, "One JSON array with an object per file");
    arguments.info->add_option("files", arguments.files, "Memory-trace or text files")->required();

    arguments.check = app.add_subcommand("check", "Print every problem a save would meet in files");
    arguments.check->footer(
        "Prints each problem as \"<file>:<line>: error: <message>\" or \"... warning: ...\",\n"
        "as compilers do. Errors are what saving the text as a memory-trace file\n"
        "refuses, with the window's messages; warnings are what it would store other\n"
        "than written (a part with more digits than a float keeps, beyond its range,\n"
        "not a number), frequencies that do not increase, and more than 2001 values.\n"
        "A text file is read as the window opens it, with its side file; a\n"
        "memory-trace file's problems are its reader's, and only the order of its\n"
        "frequencies can warn. Exit status 1 when any file has an error.");
    arguments.check->add_flag("--json", arguments.json, "One JSON array with an object per file");
    arguments.check->add_flag("--strict", arguments.strict, "Exit status 1 for warnings too");
    arguments.check->add_option("files", arguments.files, "Memory-trace or text files")->required();

    arguments.show = app.add_subcommand("show", "Print the text form of a trace");
    arguments.show->footer("Prints the lines the window shows for the file, each ended by a newline.");
    arguments.show->add_option("file", arguments.files, "A memory-trace or text file")
        ->required()
        ->expected(1);
}

void AddExport(CLI::App& app, Arguments& arguments)
{
    CLI::App* command = app.add_subcommand("export", "Export a trace as Touchstone or CSV");
    arguments.exportCommand = command;
    command->footer(
        "touchstone: Touchstone 1.1 one-port data (.s1p), \"frequency real imag\" per\n"
        "  point; only for traces with one value per frequency (factor 1).\n"
        "csv: frequency_hz,value,real,imag,magnitude_db,phase_deg per response value;\n"
        "  value is 1, or 2 for the second value at a frequency of a factor-2 trace.\n"
        "Numbers are written in their shortest exact form with \".\" as the point.\n"
        "With --output the file is replaced whole or, when the export fails, not at all.");
    command->add_option("-f,--format", arguments.format, "touchstone or csv")
        ->required()
        ->check(CLI::IsMember({"touchstone", "csv"}));
    command->add_option("-o,--output", arguments.output, "The file to write; stdout without");
    command->add_option("--impedance", arguments.impedance, "Touchstone reference impedance in ohms")
        ->check(CLI::Validator(
            [](std::string& text) {
                double value;
                return ReadImpedance(text, value) ? std::string() : "not a positive number of ohms: " + text;
            },
            "OHMS"))
        ->capture_default_str();
    command->add_option("file", arguments.files, "A memory-trace or text file")
        ->required()
        ->expected(1);
}

/// Runs the chosen subcommand; its exit status.
int RunChosen(CConsole& console, const Arguments& arguments)
{
    const std::vector<std::wstring> paths = WidePaths(arguments.files);
    if (*arguments.toText)
        return RunToText(console, paths);
    if (*arguments.toTrace)
        return RunToTrace(console, paths, arguments.traceNumber);
    if (*arguments.info)
        return RunInfo(console, paths, arguments.json);
    if (*arguments.show)
        return RunShow(console, paths.front());
    if (*arguments.check)
        return RunCheck(console, paths, arguments.json, arguments.strict);
    if (*arguments.exportCommand) {
        double referenceImpedance = 50.0;
        // The option's check has accepted the text already.
        static_cast<void>(ReadImpedance(arguments.impedance, referenceImpedance));
        return RunExport(console, paths.front(),
                         arguments.format == "csv" ? ExportFormat::Csv : ExportFormat::Touchstone,
                         PathBytesToWide(arguments.output), referenceImpedance);
    }
    return kExitSuccess;
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the file's save
    // fails like any other, instead of the process dying mid-batch.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Converts the memory-trace files (.mt1 to .mt8) of a vector network analyser\n"
                 "to text and back, shows their text form and trace information, and exports\n"
                 "them as Touchstone or CSV. A text file always travels with its header side\n"
                 "file (.mtrhdr).",
                 kProgramName};
    app.set_version_flag("--version", std::string(kProgramName) + " " + QELCORVANE_VERSION);
    app.require_subcommand(1);
    app.fallthrough();  // --quiet after the subcommand too
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(kProgramName) + ": " + error.what() + "\nRun '" + kProgramName +
               " --help' for more information.\n";
    });

    Arguments arguments;
    app.add_flag("-q,--quiet", arguments.quiet, "Silence notes, warnings and progress");
    AddConversions(app, arguments);
    AddReaders(app, arguments);
    AddExport(app, arguments);
    // Set last, so that the subcommands' help does not repeat it.
    app.footer(kExamples);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
    }
    StopBetweenFilesOn({SIGTERM, SIGHUP});

    CConsole console(arguments.quiet);
    int status = RunChosen(console, arguments);
    if (!console.FinishData() && status == kExitSuccess)
        status = kExitFailure;
    return status;
}
