#include "tools/convert/command_line.h"

#include "core/exchange_format.h"
#include "core/file_kind.h"
#include "core/mem_trace_limits.h"
#include "core/text_encoding.h"
#include "tools/convert/commands.h"
#include "tools/convert/console.h"

#include <CLI/CLI.hpp>

#include <signal.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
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
  qelcorvane-convert export -o trace.ts trace.mt1   # Touchstone 2.0, by the extension
  qelcorvane-convert export -f csv trace.mt1 > trace.csv
  qelcorvane-convert export -f citi --output-dir out *.mt1
  qelcorvane-convert import -n 2 --header trace.mt1 sim.s2p   # sim.mt2 with trace.mt1's header
  qelcorvane-convert import --points 1601 -o sim.txt sim.csv  # text and sim.mtrhdr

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
    std::string outputDir;
    std::string impedance = "50";
    std::string unit = "Hz";
    std::string dataFormat = "RI";
    std::string columns = "standard";
    std::string separator = "comma";
    std::string header;
    std::string parameter = "S11";
    std::string package;
    std::size_t points = 0;

    CLI::App* toText = nullptr;
    CLI::App* toTrace = nullptr;
    CLI::App* info = nullptr;
    CLI::App* show = nullptr;
    CLI::App* check = nullptr;
    CLI::App* exportCommand = nullptr;
    CLI::App* importCommand = nullptr;

    // Settled after parsing, from the options above.
    ExportSettings exportSettings;
    ImportSettings importSettings;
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
        "not a number), frequencies that do not increase, and more than " +
        std::to_string(kMaxPoints) + " values.\n"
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
    CLI::App* command = app.add_subcommand("export", "Export traces as Touchstone, CITIfile or CSV");
    arguments.exportCommand = command;
    command->footer(
        "touchstone: Touchstone 1.1 one-port data (.s1p), \"frequency real imag\" per\n"
        "  point; only for traces with one value per frequency (factor 1).\n"
        "touchstone2: the same as Touchstone 2.0 (.ts).\n"
        "citi: CITIfile (.cti), package MEMORY, frequencies as a list in Hz, one\n"
        "  DATA block per value at a frequency.\n"
        "csv: frequency_hz,value,real,imag,magnitude_db,phase_deg per response value\n"
        "  (value is 1, or 2 for the second value at a frequency of a factor-2 trace);\n"
        "  --columns picks the layout of Frequency,S11_Real,S11_Imaginary instead.\n"
        "Without --format the format follows the output's extension (.s1p .ts .cti .csv).\n"
        "One file goes to stdout, or to --output; several files are each written\n"
        "beside their input, or into --output-dir, named after it (trace.s1p).\n"
        "Numbers are written in their shortest exact form with \".\" as the point.\n"
        "Each file is replaced whole or, when its export fails, not at all.");
    command->add_option("-f,--format", arguments.format, "The format; without it, the output's extension's")
        ->check(CLI::IsMember(ExchangeFormatNames()));
    CLI::Option* output = command->add_option("-o,--output", arguments.output, "The file to write (one input only)");
    command->add_option("--output-dir", arguments.outputDir, "The folder for outputs named after their inputs")
        ->check(CLI::ExistingDirectory)
        ->excludes(output);
    command->add_option("--unit", arguments.unit, "The frequency unit (Touchstone, CSV)")
        ->check(CLI::IsMember(FrequencyUnitNames()))
        ->capture_default_str();
    command->add_option("--data-format", arguments.dataFormat, "Touchstone pairs: real/imaginary, magnitude/angle, dB/angle")
        ->check(CLI::IsMember(TouchstonePairFormatNames()))
        ->capture_default_str();
    command->add_option("--impedance", arguments.impedance, "Reference impedance in ohms (Touchstone, CSV impedance)")
        ->check(CLI::Validator(
            [](std::string& text) {
                double value;
                return ReadImpedance(text, value) ? std::string() : "not a positive number of ohms: " + text;
            },
            "OHMS"))
        ->capture_default_str();
    command->add_option("--columns", arguments.columns, "The CSV layout")
        ->check(CLI::IsMember(CsvColumnsNames()))
        ->capture_default_str();
    command->add_option("--separator", arguments.separator, "The CSV separator")
        ->check(CLI::IsMember(CsvSeparatorNames()))
        ->capture_default_str();
    command->add_option("files", arguments.files, "Memory-trace or text files")->required();
}

/// A memory-trace file or a header side file, by the extension.
std::string HeaderFileError(const std::string& text)
{
    const std::wstring path = PathBytesToWide(text);
    if (FileExtension(path) == L"mtrhdr" || FileKindOf(path) == FileKind::MemTrace)
        return {};
    return "not a memory-trace file (.mt1 to .mt8) nor a side file (.mtrhdr): " + text;
}

/// An S parameter, read as the readers read it.
std::string ParameterError(const std::string& text)
{
    SParameter parameter;
    std::wstring error;
    if (ParseSParameter(text, parameter, error))
        return {};
    return "not an S parameter: " + text + " (" + WideToUtf8(kSParameterForms) + ")";
}

/// The point counts a memory-trace file holds, for --points.
std::string PointsError(const std::string& text)
{
    std::size_t points = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), points);
    if (error == std::errc{} && end == text.data() + text.size() && points >= 2 && points <= kMaxPoints)
        return {};
    return "not a number of points from 2 to " + std::to_string(kMaxPoints) + ": " + text;
}

void AddImport(CLI::App& app, Arguments& arguments)
{
    CLI::App* command = app.add_subcommand("import", "Touchstone, CITIfile or CSV files to memory-trace files");
    arguments.importCommand = command;
    command->footer(
        "Reads Touchstone 1 and 2.0 (.s1p to .sNp, .ts), CITIfile (.cti, .citi) and CSV\n"
        "(.csv; \",\" \";\" or tab) and writes each as trace.mt1 (or .mt2 to .mt8 with\n"
        "--trace-number) beside it or into --output-dir; --output names the one file's\n"
        "output, a memory-trace file or, ending in .txt, the text form with its side\n"
        "file. A one-port at another reference impedance is renormalised to 50 ohms,\n"
        "with a note. A memory-trace file holds at most " +
        std::to_string(kMaxPoints) + " points: --points resamples.\n"
        "The instrument header is --header's, or the default one.");
    command->add_option("--header", arguments.header, "A memory-trace or side file (.mtrhdr) whose header to write")
        ->check(CLI::Validator(HeaderFileError, "FILE"));
    command->add_option("-n,--trace-number", arguments.traceNumber, "The digit of the written extension")
        ->check(CLI::Range(1, 8))
        ->capture_default_str();
    command->add_option("--param", arguments.parameter, "The S parameter of a multi-port file")
        ->check(CLI::Validator(ParameterError, "Sij"))
        ->capture_default_str();
    command->add_option("--package", arguments.package, "The CITIfile package by NAME; the first without");
    // Not a CLI::Range: its help would make the completion offer 2000 numbers.
    command->add_option("--points", arguments.points,
                        "Resample onto N (2 to " + std::to_string(kMaxPoints) + ") equally spaced frequencies")
        ->check(CLI::Validator(PointsError, "N"));
    CLI::Option* output = command->add_option("-o,--output", arguments.output, "The file to write (one input only)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return FileKindOf(PathBytesToWide(text)) == FileKind::Refused
                           ? "not a memory-trace file (.mt1 to .mt8) nor a text file (.txt): " + text
                           : std::string();
            },
            "FILE"));
    command->add_option("--output-dir", arguments.outputDir, "The folder for outputs named after their inputs")
        ->check(CLI::ExistingDirectory)
        ->excludes(output);
    command->add_option("files", arguments.files, "Touchstone, CITIfile or CSV files")->required();
}

/// The option names given on the command line among these.
std::string GivenAmong(const CLI::App& command, std::initializer_list<const char*> names)
{
    std::string given;
    for (const char* name : names)
        if (command.count(name) != 0)
            given += (given.empty() ? "" : ", ") + std::string(name);
    return given;
}

/// The export's settings; CLI::ValidationError when the options do not fit
/// together or with the format.
ExportSettings ExportSettingsOf(const Arguments& arguments)
{
    const CLI::App& command = *arguments.exportCommand;
    if (!arguments.output.empty() && arguments.files.size() > 1)
        throw CLI::ValidationError("--output", "names the output of one file; give several files --output-dir");
    ExportSettings settings;
    if (!arguments.format.empty()) {
        settings.options.format = *ExchangeFormatNamed(arguments.format);
    } else if (const auto byName = ExportFormatForPath(std::filesystem::path(arguments.output));
               !arguments.output.empty() && byName) {
        settings.options.format = *byName;
    } else {
        throw CLI::ValidationError("--format", arguments.output.empty()
                                                   ? "missing: give --format, or --output ending in " +
                                                         ExportExtensionsText()
                                                   : "missing, and " + arguments.output + " does not end in " +
                                                         ExportExtensionsText());
    }
    const ExchangeFormat format = settings.options.format;
    const bool touchstone = format == ExchangeFormat::Touchstone1 || format == ExchangeFormat::Touchstone2;
    const bool csv = format == ExchangeFormat::Csv;
    std::string misplaced;
    if (!touchstone)
        misplaced = GivenAmong(command, {"--data-format"});
    if (!csv) {
        const std::string csvOnly = GivenAmong(command, {"--columns", "--separator"});
        misplaced += (misplaced.empty() || csvOnly.empty() ? "" : ", ") + csvOnly;
    }
    if (format == ExchangeFormat::Citi) {
        const std::string notCiti = GivenAmong(command, {"--unit", "--impedance"});
        misplaced += (misplaced.empty() || notCiti.empty() ? "" : ", ") + notCiti;
    }
    if (!misplaced.empty())
        throw CLI::ValidationError(misplaced, "does not apply to " + std::string(ExchangeFormatName(format)));

    // The options' checks have accepted the names.
    settings.options.unit = FrequencyUnitNamed(arguments.unit).value_or(FrequencyUnit::Hz);
    settings.options.dataFormat = TouchstonePairFormatNamed(arguments.dataFormat).value_or(PairFormat::RealImaginary);
    settings.options.columns = CsvColumnsNamed(arguments.columns).value_or(CsvColumns::Standard);
    settings.options.separator = CsvSeparatorNamed(arguments.separator).value_or(CsvSeparator::Comma);
    // The option's check has accepted the text already.
    static_cast<void>(ReadImpedance(arguments.impedance, settings.options.referenceImpedance));
    settings.output = PathBytesToWide(arguments.output);
    settings.outputDir = PathBytesToWide(arguments.outputDir);
    return settings;
}

/// The import's settings; CLI::ValidationError when the options do not fit together.
ImportSettings ImportSettingsOf(const Arguments& arguments)
{
    if (!arguments.output.empty() && arguments.files.size() > 1)
        throw CLI::ValidationError("--output", "names the output of one file; give several files --output-dir");
    if (arguments.importCommand->count("--trace-number") != 0 && !arguments.output.empty())
        throw CLI::ValidationError("--trace-number", "names outputs after their inputs; --output names the file");
    ImportSettings settings;
    settings.options.parameter = arguments.parameter;
    settings.options.package = arguments.package;
    settings.header = PathBytesToWide(arguments.header);
    settings.traceNumber = arguments.traceNumber;
    settings.points = arguments.points;
    settings.output = PathBytesToWide(arguments.output);
    settings.outputDir = PathBytesToWide(arguments.outputDir);
    return settings;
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
    if (*arguments.exportCommand)
        return RunExport(console, paths, arguments.exportSettings);
    if (*arguments.importCommand)
        return RunImport(console, paths, arguments.importSettings);
    return kExitSuccess;
}

} // namespace

int RunCommandLine(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the file's save
    // fails like any other, instead of the process dying mid-batch.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Converts the memory-trace files (.mt1 to .mt8) of a vector network analyser\n"
                 "to text and back, shows their text form and trace information, exports them\n"
                 "as Touchstone, CITIfile or CSV and imports those formats. A text file always\n"
                 "travels with its header side file (.mtrhdr).",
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
    AddImport(app, arguments);
    // Set last, so that the subcommands' help does not repeat it.
    app.footer(kExamples);

    try {
        app.parse(argc, argv);
        if (*arguments.exportCommand)
            arguments.exportSettings = ExportSettingsOf(arguments);
        if (*arguments.importCommand)
            arguments.importSettings = ImportSettingsOf(arguments);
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
