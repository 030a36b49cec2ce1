/*
 * Turns the command line into one call of a Run function and its result into the exit status.
 * RunCommandLine has the Add functions register the subcommands, whose options write into one
 * shared Arguments object, and then parses. CLI11 checks single values during the parse; the
 * SettingsOf functions afterwards check what depends on several options and build the typed
 * settings. Both report through CLI11's exceptions inside the same try block, so a wrong command
 * line ends before a signal handler is installed or a trace is read. RunChosen then hands the
 * settings to the chosen command.
 */
#include "tools/convert/command_line.h"

#include "core/exchange_format.h"
#include "core/file_kind.h"
#include "core/mem_trace_limits.h"
#include "analysis/frequency_grid.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_operations.h"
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
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kProgramName = "qelcorvane-convert";

// Scripts rely on the exit statuses promised here, so they must stay in step with RunOnFiles and
// RunCommandLine. A batch stopped by SIGTERM (15) ends with 143, one stopped by SIGHUP (1) with
// 129.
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
  qelcorvane-convert compare --max-db 0.5 ref.mt1 *.mt1       # 1 when one is beyond
  qelcorvane-convert measure --json filter.mt1                # extremes, bandwidth, Q
  qelcorvane-convert check --limits mask.csv *.mt1            # pass or fail, margin
  qelcorvane-convert transform --divide thru.mt1 -o norm.mt1 dut.mt1
  qelcorvane-convert transform --delay -85.2ps --grid 1GHz 3GHz 201 -o on.mt2 sim.s1p

Exit status: 0 when every file succeeded, 1 when any file failed (one line
"<file>: <message>" each on stderr; the other files are still done) or the
converted files could not be synced to disk at the end, 2 for a usage error
(compare: 1 when a file is beyond a limit, 2 for any error),
128 + the signal's number when SIGTERM or SIGHUP stopped it before the last
file (the file in hand is finished, each one left gets a line on stderr).)";

/// True, with the value, when text is a reference impedance: a whole decimal
/// number, finite and above 0, read without a locale.
[[nodiscard]] bool ReadImpedance(const std::string& text, double& value)
{
    // from_chars stops at the first character it cannot use, so comparing stop with end is what
    // refuses "50ohm". It also reads "inf" and "nan", which isfinite turns away. The value may
    // have been written even when the result is false.
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end && std::isfinite(value) && value > 0.0;
}

// Keeps the order of the arguments, which is the order in which a batch works through its files
// and reports them.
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
    // SA_RESETHAND puts a signal back to its default action as its handler is entered, which is
    // how a repeated signal can end the program. SA_RESTART resumes an interrupted read or write,
    // where the file in hand would otherwise fail with EINTR.
    struct sigaction action {};
    action.sa_handler = [](int signalNumber) { RequestStop(signalNumber); };
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : signalNumbers)
        sigaction(signalNumber, &action, nullptr);
}

/// The options of every subcommand, and which subcommand was chosen.
struct Arguments {
    // The initial values below are the defaults of the options, and capture_default_str copies
    // many of them into the help. Changing one here changes both.
    bool quiet = false;
    // The positional paths of whichever subcommand was chosen; sharing the field is possible
    // because a run has exactly one subcommand.
    std::vector<std::string> files;
    // Shared by to-trace, import and transform; the value alone cannot tell a given 1 from the
    // default, so the checks ask the option's count instead.
    std::uint32_t traceNumber = 1;
    bool json = false;
    bool strict = false;
    std::string format;
    std::string output;
    std::string outputDir;
    // Kept as text so that ReadImpedance, and not CLI11's own conversion, decides what a number
    // is. It is read twice: once as the option's check and once for the settings.
    std::string impedance = "50";
    std::string unit = "Hz";
    std::string dataFormat = "RI";
    std::string columns = "standard";
    std::string separator = "comma";
    std::string header;
    std::string parameter = "S11";
    std::string package;
    // 0 can only mean that --points was not given, since PointsError refuses values below 2.
    std::size_t points = 0;
    std::string limits;
    std::string reference;
    std::string referenceParameter = "S11";
    // Empty when no limit was given; CompareSettingsOf then leaves the setting at its own default.
    std::string maxDb;
    std::string maxDegrees;
    bool interpolate = false;
    std::string bandwidth = "3";

    // These pointers are owned by the CLI::App and are set by the Add functions. Tested as a bool,
    // an App is true once the parse has met it, which is how RunCommandLine and RunChosen find the
    // chosen command.
    CLI::App* toText = nullptr;
    CLI::App* toTrace = nullptr;
    CLI::App* info = nullptr;
    CLI::App* show = nullptr;
    CLI::App* check = nullptr;
    CLI::App* exportCommand = nullptr;
    CLI::App* importCommand = nullptr;
    CLI::App* compare = nullptr;
    CLI::App* measure = nullptr;
    CLI::App* transform = nullptr;
    // transform's operations: each option's values, in the order given.
    std::vector<std::string> divide, subtract, add, multiply, delay, phase, gain, smooth, resample, gridFrom, grid,
        deembed, embed;
    // One flag for the references and the fixtures of a transform; it holds for the whole command,
    // not for the operation it stands beside.
    bool interpolateReferences = false;

    // Settled after parsing, from the options above.
    ExportSettings exportSettings;
    // Filled only when its own subcommand was chosen, like the other settings here; otherwise it
    // keeps its defaults and is not read.
    ImportSettings importSettings;
    CompareSettings compareSettings;
    MeasureSettings measureSettings;
    TransformSettings transformSettings;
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
    // The check bounds the number to the digits that memory-trace extensions have, .mt1 to .mt8,
    // so the code that builds the name gets no other.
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
    // Joined together at run time so that the help states the same kMaxPoints that the program is
    // built with.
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
    // Takes any text at this point; the path is only converted and handed to RunCheck, empty when
    // the option is missing.
    arguments.check->add_option("--limits", arguments.limits,
                                "A limit mask (CSV: frequency_hz,upper_db,lower_db) the values must keep within");
    arguments.check->add_option("files", arguments.files, "Memory-trace or text files")->required();

    arguments.show = app.add_subcommand("show", "Print the text form of a trace");
    arguments.show->footer("Prints the lines the window shows for the file, each ended by a newline.");
    // Bound to the same vector as the other commands' files but held to exactly one value, so
    // RunChosen can take paths.front() without looking at the size.
    arguments.show->add_option("file", arguments.files, "A memory-trace or text file")
        ->required()
        ->expected(1);
}

void AddExport(CLI::App& app, Arguments& arguments)
{
    // The lists of names offered to IsMember come from functions that belong to the lookups used
    // in ExportSettingsOf. A name added to a list but not to its lookup would pass the parse and
    // fail to be found there.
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
    // Kept in a variable because --output-dir excludes it: one names a single file, the other
    // derives names from the inputs. Giving both is a usage error.
    CLI::Option* output = command->add_option("-o,--output", arguments.output, "The file to write (one input only)");
    // ExistingDirectory is tested during the parse, so the folder must be there before the command
    // starts.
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
                // Only a place to read into. A validator answers with an empty string to accept
                // the text and with a message to refuse it; the number itself is read again in
                // ExportSettingsOf.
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
    // Judges by the name alone and does not open the file. A .txt path is refused although it has
    // a side file: the user has to name the .mtrhdr itself.
    const std::wstring path = PathBytesToWide(text);
    if (FileExtension(path) == L"mtrhdr" || FileKindOf(path) == FileKind::MemTrace)
        return {};
    return "not a memory-trace file (.mt1 to .mt8) nor a side file (.mtrhdr): " + text;
}

/// An S parameter, read as the readers read it.
std::string ParameterError(const std::string& text)
{
    // The parsed parameter is thrown away; the settings carry the text on. Parsing here only moves
    // the error ahead of the first file.
    SParameter parameter;
    std::wstring error;
    if (ParseSParameter(text, parameter, error))
        return {};
    // Lists the accepted forms in place of the parser's own message, which is dropped.
    return "not an S parameter: " + text + " (" + WideToUtf8(kSParameterForms) + ")";
}

/// The point counts a memory-trace file holds, for --points.
std::string PointsError(const std::string& text)
{
    // Stays 0 when nothing can be read. "201x" fails because end is short of the text's end, "-5"
    // because an unsigned from_chars takes no minus sign, and a number too large for size_t
    // because error is set. 0 and 1 are readable but fall below the range.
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
    // Has no check, because which packages exist is known only once a CITIfile has been read.
    command->add_option("--package", arguments.package, "The CITIfile package by NAME; the first without");
    // Not a CLI::Range: its help would make the completion offer 2000 numbers.
    command->add_option("--points", arguments.points,
                        "Resample onto N (2 to " + std::to_string(kMaxPoints) + ") equally spaced frequencies")
        ->check(CLI::Validator(PointsError, "N"));
    CLI::Option* output = command->add_option("-o,--output", arguments.output, "The file to write (one input only)")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Only the kind Refused is turned away here, so the text form passes as well as a
                // memory-trace name. transform accepts more kinds of output and checks them in
                // TransformSettingsOf instead.
                return FileKindOf(PathBytesToWide(text)) == FileKind::Refused
                           ? "not a memory-trace file (.mt1 to .mt8) nor a text file (.txt): " + text
                           : std::string();
            },
            "FILE"));
    // Refused together with --output, as for export, and the folder must exist already.
    command->add_option("--output-dir", arguments.outputDir, "The folder for outputs named after their inputs")
        ->check(CLI::ExistingDirectory)
        ->excludes(output);
    command->add_option("files", arguments.files, "Touchstone, CITIfile or CSV files")->required();
}

/// A finite number of at least 0 (a limit of a difference).
std::string LimitError(const std::string& text)
{
    // The && keeps a failed Outcome from being dereferenced. 0 passes, which demands exact
    // agreement; -0.5 does not, and neither would a NaN, since its comparison is false.
    const Outcome<double> number = ParseNumber(text);
    return number && *number >= 0.0 ? std::string() : "not a number of at least 0: " + text;
}

/// A finite number above 0 (a bandwidth's dB).
std::string AboveZeroError(const std::string& text)
{
    // 0 is refused here, unlike in LimitError: a level 0 dB away from the extremum is the extremum
    // itself, which leaves no width to measure.
    const Outcome<double> number = ParseNumber(text);
    return number && *number > 0.0 ? std::string() : "not a number above 0: " + text;
}

void AddComparisons(CLI::App& app, Arguments& arguments)
{
    CLI::App* compare = app.add_subcommand("compare", "Differences between traces and a reference");
    arguments.compare = compare;
    compare->footer(
        "For each FILE against REF (any trace the program reads: .mt1 to .mt8, .txt with\n"
        "its side file, Touchstone, CITIfile, CSV): the largest difference of magnitude\n"
        "in dB (20 log10|x| - 20 log10|r|, signed) and its frequency, the largest\n"
        "difference of phase in degrees (wrapped into (-180, 180], signed) and its\n"
        "frequency, and the largest |x - r|. REF's frequencies must equal each FILE's\n"
        "(within 1e-9), unless --interpolate puts REF onto them, keeping its phase (no\n"
        "extrapolation). Exit status 0 when every file is within the limits given, 1\n"
        "when any exceeds one, 2 on an error.");
    // CompareSettingsOf dereferences the parsed number without a test, which relies on the
    // LimitError check here and on --max-deg.
    compare->add_option("--max-db", arguments.maxDb, "The largest |difference| of magnitude in dB that passes")
        ->check(CLI::Validator(LimitError, "DB"));
    compare->add_option("--max-deg", arguments.maxDegrees, "The largest |difference| of phase in degrees that passes")
        ->check(CLI::Validator(LimitError, "DEG"));
    compare->add_flag("--interpolate", arguments.interpolate, "Interpolate REF onto each file's frequencies");
    compare->add_flag("--json", arguments.json, "One JSON array with an object per file");
    // Separate from --ref-param, so one parameter of the files can be compared with a different
    // one of the reference, for example S22 against S11.
    compare->add_option("--param", arguments.parameter, "The S parameter of a multi-port FILE")
        ->check(CLI::Validator(ParameterError, "Sij"))
        ->capture_default_str();
    compare->add_option("--ref-param", arguments.referenceParameter, "The S parameter of a multi-port REF")
        ->check(CLI::Validator(ParameterError, "Sij"))
        ->capture_default_str();
    // Must be registered before files, because positionals are filled in the order of their
    // registration. "compare ref.mt1 a.mt1 b.mt1" gives ref.mt1 to the reference and the other two
    // to files.
    compare->add_option("reference", arguments.reference, "The reference trace (REF)")->required();
    compare->add_option("files", arguments.files, "The traces to compare with it")->required();

    CLI::App* measure = app.add_subcommand("measure", "Marker measurements of traces");
    arguments.measure = measure;
    measure->footer(
        "For each FILE (its first value at each frequency): the minimum and the maximum\n"
        "of |x| in dB with their frequencies, and around the deeper of them (a peak or a\n"
        "notch, whichever lies farther from the median) the -DB bandwidth: where |x| in\n"
        "dB crosses the extremum -DB (a peak) or +DB (a notch), interpolated linearly in\n"
        "dB, nearest the extremum on each side; its centre, width and Q = centre/width.\n"
        "A crossing missing on a side leaves the bandwidth and Q not found (null).");
    measure->add_flag("--json", arguments.json, "One JSON array with an object per file");
    // AboveZeroError is what lets MeasureSettingsOf dereference the parsed number.
    measure->add_option("--bandwidth", arguments.bandwidth, "The DB of the bandwidth")
        ->check(CLI::Validator(AboveZeroError, "DB"))
        ->capture_default_str();
    measure->add_option("files", arguments.files, "Any traces the program reads")->required();
}

/// An option of transform that takes `values` values each time it is given,
/// as many times as the user likes.
CLI::Option* AddOperation(CLI::App* command, const std::string& name, std::vector<std::string>& values,
                          const std::string& help, const std::string& type, int count = 1)
{
    // TakeAll gathers the values of repeated uses in one flat vector: two --grid options leave six
    // strings in it. The fixed count without extra arguments ends an option after its own values,
    // so in "--gain 3 dut.mt1" the path is left for files.
    return command->add_option(name, values, help)
        ->type_name(type)
        ->expected(count)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
}

void AddTransform(CLI::App& app, Arguments& arguments)
{
    CLI::App* command = app.add_subcommand("transform", "Operations on traces, saved as new traces");
    arguments.transform = command;
    command->footer(
        "Reads each FILE (any trace the program reads) and applies the operations in the\n"
        "order given to every value (f: frequency, x: the value, r: REF's value at f):\n"
        "  --divide/--subtract/--add/--multiply REF   x/r, x-r, x+r, x*r\n"
        "  --delay T                 x*exp(-j*2*pi*f*T); T with s, ms, us, ns or ps\n"
        "  --delay auto              removes the delay fitted to the phase (noted in ps)\n"
        "  --phase DEG, --gain DB    x*exp(j*DEG), x*10^(DB/20)\n"
        "  --smooth PERCENT          the mean of a centred window, (0, 25] % of the points\n"
        "  --resample N, --grid-from REF, --grid START STOP N   onto new frequencies,\n"
        "                            keeping phase, never beyond the trace's range\n"
        "  --deembed/--embed FIXTURE a two-port fixture at port 1 removed or added\n"
        "REF's and FIXTURE's frequencies must equal the trace's (within 1e-9), unless\n"
        "--interpolate-ref. -o OUT writes the one file's result in the kind its name\n"
        "tells (.mt1 to .mt8, .txt, .s1p, .ts, .cti, .csv); --output-dir DIR writes each\n"
        "as NAME.mt1 (-n: .mt2 to .mt8) there. A memory-trace output carries the input's\n"
        "instrument header, else --header's, else the default one.");
    // The names registered here are found again by their text in the operations table of
    // TransformSettingsOf. An operation added here without a row there would be accepted and then
    // have no effect.
    AddOperation(command, "--divide", arguments.divide, "Divide by a reference trace", "REF");
    AddOperation(command, "--subtract", arguments.subtract, "Subtract a reference trace", "REF");
    AddOperation(command, "--add", arguments.add, "Add a reference trace", "REF");
    AddOperation(command, "--multiply", arguments.multiply, "Multiply by a reference trace", "REF");
    AddOperation(command, "--delay", arguments.delay, "Add a delay (-85.2ps), or remove the fitted one (auto)", "T");
    AddOperation(command, "--phase", arguments.phase, "Turn the phase by degrees", "DEG");
    AddOperation(command, "--gain", arguments.gain, "Add a gain in dB", "DB");
    AddOperation(command, "--smooth", arguments.smooth, "Smooth over a window of a percentage of the points",
                 "PERCENT");
    AddOperation(command, "--resample", arguments.resample, "Resample onto N equally spaced frequencies", "N");
    AddOperation(command, "--grid-from", arguments.gridFrom, "Resample onto the frequencies of a trace", "REF");
    // The 3 has to match the count that TransformSettingsOf uses for Kind::Grid, or the values of
    // two grids would be mixed up.
    AddOperation(command, "--grid", arguments.grid, "Resample onto N frequencies from START to STOP (1.2GHz)",
                 "START STOP N", 3);
    AddOperation(command, "--deembed", arguments.deembed, "Remove a two-port fixture", "FIXTURE");
    AddOperation(command, "--embed", arguments.embed, "Add a two-port fixture", "FIXTURE");
    command->add_flag("--interpolate-ref", arguments.interpolateReferences,
                      "Interpolate references and fixtures onto the trace's frequencies");
    command->add_option("--ref-param", arguments.referenceParameter, "The S parameter of a multi-port REF")
        ->check(CLI::Validator(ParameterError, "Sij"))
        ->capture_default_str();
    command->add_option("--param", arguments.parameter, "The S parameter of a multi-port FILE")
        ->check(CLI::Validator(ParameterError, "Sij"))
        ->capture_default_str();
    // Has no check of its own: a missing output and the kinds of file allowed both depend on more
    // than this option and are settled in TransformSettingsOf.
    CLI::Option* output = command->add_option("-o,--output", arguments.output, "The file to write (one input only)");
    command->add_option("--output-dir", arguments.outputDir, "The folder for NAME.mt1 of each input")
        ->check(CLI::ExistingDirectory)
        ->excludes(output);
    command->add_option("--header", arguments.header, "A memory-trace or side file (.mtrhdr) whose header to write")
        ->check(CLI::Validator(HeaderFileError, "FILE"));
    command->add_option("-n,--trace-number", arguments.traceNumber, "The digit of the written extension")
        ->check(CLI::Range(1, 8))
        ->capture_default_str();
    command->add_option("files", arguments.files, "The traces to transform")->required();
}

/// The option names given on the command line among these.
std::string GivenAmong(const CLI::App& command, std::initializer_list<const char*> names)
{
    // Asks how often an option was written, not what it holds, so "--unit Hz" counts as given
    // although it equals the default. Each name must be an option of command, since count throws
    // for an unknown one. Two hits give "--columns, --separator", none gives an empty string.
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
    // With several inputs each result would go to the same name, so this is refused before work
    // starts.
    if (!arguments.output.empty() && arguments.files.size() > 1)
        throw CLI::ValidationError("--output", "names the output of one file; give several files --output-dir");
    ExportSettings settings;
    // A given format wins over the extension: "-f csv -o a.s1p" writes CSV. The dereference relies
    // on IsMember having accepted the name.
    if (!arguments.format.empty()) {
        settings.options.format = *ExchangeFormatNamed(arguments.format);
    } else if (const auto byName = ExportFormatForPath(std::filesystem::path(arguments.output));
               !arguments.output.empty() && byName) {
        // The condition also asks for a non-empty output, so the path made from an empty text
        // cannot settle the format. With "-o trace.ts" and no --format this branch chooses
        // Touchstone 2.0.
        settings.options.format = *byName;
    } else {
        // An export to stdout such as "export trace.mt1" has no name to go by and lands here too.
        // The message therefore tells a missing output from one whose extension is not known.
        throw CLI::ValidationError("--format", arguments.output.empty()
                                                   ? "missing: give --format, or --output ending in " +
                                                         ExportExtensionsText()
                                                   : "missing, and " + arguments.output + " does not end in " +
                                                         ExportExtensionsText());
    }
    const ExchangeFormat format = settings.options.format;
    const bool touchstone = format == ExchangeFormat::Touchstone1 || format == ExchangeFormat::Touchstone2;
    const bool csv = format == ExchangeFormat::Csv;
    // Gathers the options that were written but mean nothing to the chosen format, so that they
    // are refused together in one message and not silently ignored.
    std::string misplaced;
    if (!touchstone)
        misplaced = GivenAmong(command, {"--data-format"});
    if (!csv) {
        const std::string csvOnly = GivenAmong(command, {"--columns", "--separator"});
        // The comma goes in only when both sides have text. For CITIfile with --data-format and
        // --separator this gives "--data-format, --separator"; with only one of them it gives that
        // name alone.
        misplaced += (misplaced.empty() || csvOnly.empty() ? "" : ", ") + csvOnly;
    }
    // --unit and --impedance serve both Touchstone and CSV, so CITIfile is the one format that
    // refuses them.
    if (format == ExchangeFormat::Citi) {
        const std::string notCiti = GivenAmong(command, {"--unit", "--impedance"});
        misplaced += (misplaced.empty() || notCiti.empty() ? "" : ", ") + notCiti;
    }
    if (!misplaced.empty())
        throw CLI::ValidationError(misplaced, "does not apply to " + std::string(ExchangeFormatName(format)));

    // The options' checks have accepted the names.
    settings.options.unit = FrequencyUnitNamed(arguments.unit).value_or(FrequencyUnit::Hz);
    // value_or gives the setting a defined value even for a name the lookup does not know, where a
    // dereference would be undefined.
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
    // Asks for the count because traceNumber is 1 without the option too. The option only shapes
    // derived names, so together with --output it could contradict the digit in the given name.
    if (arguments.importCommand->count("--trace-number") != 0 && !arguments.output.empty())
        throw CLI::ValidationError("--trace-number", "names outputs after their inputs; --output names the file");
    ImportSettings settings;
    settings.options.parameter = arguments.parameter;
    settings.options.package = arguments.package;
    settings.header = PathBytesToWide(arguments.header);
    settings.traceNumber = arguments.traceNumber;
    // Passed on as it is: 0 without the option, otherwise a count that PointsError has accepted.
    settings.points = arguments.points;
    settings.output = PathBytesToWide(arguments.output);
    settings.outputDir = PathBytesToWide(arguments.outputDir);
    return settings;
}

/// The compare's settings (the options' checks have accepted their texts).
CompareSettings CompareSettingsOf(const Arguments& arguments)
{
    CompareSettings settings;
    settings.reference = PathBytesToWide(arguments.reference);
    settings.options.parameter = arguments.parameter;
    settings.referenceOptions.parameter = arguments.referenceParameter;
    // The dereference rests on LimitError having accepted the text. An empty text is not parsed at
    // all, so it needs this test first.
    if (!arguments.maxDb.empty())
        settings.maxDb = *ParseNumber(arguments.maxDb);
    if (!arguments.maxDegrees.empty())
        settings.maxDegrees = *ParseNumber(arguments.maxDegrees);
    settings.interpolate = arguments.interpolate;
    settings.json = arguments.json;
    return settings;
}

MeasureSettings MeasureSettingsOf(const Arguments& arguments)
{
    MeasureSettings settings;
    // The default "3" takes the same way as a given value, so the default must stay a text that
    // ParseNumber reads.
    settings.bandwidthDb = *ParseNumber(arguments.bandwidth);
    settings.json = arguments.json;
    return settings;
}

/// A number of an operation, or CLI::ValidationError naming the option.
double OperationNumber(const char* option, const Outcome<double>& number)
{
    // The error becomes a ValidationError so that a bad number ends as a usage error, like the
    // refusals of CLI11's own checks.
    if (!number)
        throw CLI::ValidationError(option, WideToUtf8(number.error()));
    return *number;
}

/// A count of points of an operation, or CLI::ValidationError naming the option.
std::size_t OperationPoints(const char* option, const std::string& text)
{
    std::size_t points = 0;
    // Checks only that the whole text is a number. The range is left to CheckGridPoints, so the
    // message for a bad count is the one the grid code gives.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), points);
    if (error != std::errc{} || end != text.data() + text.size())
        throw CLI::ValidationError(option, "not a number of points: " + text);
    if (const Verdict count = CheckGridPoints(points); !count)
        throw CLI::ValidationError(option, WideToUtf8(count.error()));
    return points;
}

/// transform's settings: its operations in the order given, each checked
/// before any file is read; CLI::ValidationError when one cannot be done.
TransformSettings TransformSettingsOf(const Arguments& arguments)
{
    using Kind = TransformStep::Kind;
    const CLI::App& command = *arguments.transform;
    // Ties an option's name to the vector its values were collected in and to the step it makes.
    // The pointer refers into arguments and also serves as the key of the map below.
    struct Named {
        const char* name;
        const std::vector<std::string>* values;
        Kind kind;
    };
    // The order of the rows has no meaning; the steps follow the command line. Each name stands
    // here once, so an option matches at most one row.
    const Named operations[] = {
        {"--divide", &arguments.divide, Kind::Divide},       {"--subtract", &arguments.subtract, Kind::Subtract},
        {"--add", &arguments.add, Kind::Add},                {"--multiply", &arguments.multiply, Kind::Multiply},
        {"--delay", &arguments.delay, Kind::Delay},          {"--phase", &arguments.phase, Kind::Phase},
        {"--gain", &arguments.gain, Kind::Gain},             {"--smooth", &arguments.smooth, Kind::Smooth},
        {"--resample", &arguments.resample, Kind::Resample}, {"--grid-from", &arguments.gridFrom, Kind::GridFrom},
        {"--grid", &arguments.grid, Kind::Grid},             {"--deembed", &arguments.deembed, Kind::Deembed},
        {"--embed", &arguments.embed, Kind::Embed},
    };
    TransformSettings settings;
    // The parse order lists an option once for each of its values; each
    // operation takes the next of its option's values.
    std::map<const std::vector<std::string>*, std::size_t> used;
    // The vectors alone lose the order between different options, so it is taken from here. For
    // "--gain 3 --divide a.mt1 --gain 1" the list is gain, divide, gain: the second gain finds
    // next at 1 and reads "1". Options without a row, such as --param or the files, match nothing
    // and make no step.
    for (const CLI::Option* option : command.parse_order()) {
        for (const Named& named : operations) {
            if (option->get_name() != named.name)
                continue;
            std::size_t& next = used[named.values];
            const std::size_t count = named.kind == Kind::Grid ? 3 : 1;
            // The first of a grid's three entries makes the whole step; the entries at 1 and 2
            // only count on, so that a second --grid starts at index 3. With a count of 1 the
            // remainder is 0 and nothing is skipped.
            if (next % count != 0) {
                ++next;
                continue;  // a later value of the same --grid
            }
            const std::string& value = (*named.values)[next];
            // From here on next is one past the value being handled, which the index arithmetic of
            // the Grid case depends on.
            next += 1;
            TransformStep step;
            step.kind = named.kind;
            switch (named.kind) {
            case Kind::Delay:
                // "auto" changes the kind of the step and leaves its number unset, because the
                // delay to remove comes from the trace's own phase.
                if (value == "auto")
                    step.kind = Kind::RemoveFittedDelay;
                else
                    step.number = OperationNumber(named.name, ParseDuration(value));
                break;
            case Kind::Phase:
            case Kind::Gain: step.number = OperationNumber(named.name, ParseNumber(value)); break;
            case Kind::Smooth:
                step.number = OperationNumber(named.name, ParseNumber(value));
                // The percentage is checked after it has been read as a number, so "abc" and a
                // value out of range each get a fitting message.
                if (const Verdict percent = CheckSmoothingPercent(step.number); !percent)
                    throw CLI::ValidationError(named.name, WideToUtf8(percent.error()));
                break;
            case Kind::Resample: step.points = OperationPoints(named.name, value); break;
            case Kind::Grid: {
                const std::vector<std::string>& grid = *named.values;
                // For the first --grid next is 1, so the three reads take indices 0, 1 and 2; for
                // a second one they take 3, 4 and 5. They stay inside the vector because
                // AddOperation demands three values at each use.
                const double start = OperationNumber(named.name, ParseFrequency(grid[next - 1]));
                const double stop = OperationNumber(named.name, ParseFrequency(grid[next]));
                const std::size_t points = OperationPoints(named.name, grid[next + 1]);
                // Builds the frequencies now and not per file, so an impossible grid is a usage
                // error and the step carries the finished list.
                Outcome<std::vector<double>> frequencies = EquallySpacedGrid(start, stop, points);
                if (!frequencies)
                    throw CLI::ValidationError(named.name, WideToUtf8(frequencies.error()));
                step.frequencies = std::move(*frequencies);
                break;
            }
            // The kinds left over (divide, subtract, add, multiply, grid-from, deembed, embed)
            // take a path, which is not opened here. A new kind with another sort of value needs
            // its own case, or its text would be taken for a file name.
            default: step.file = PathBytesToWide(value); break;
            }
            settings.steps.push_back(std::move(step));
        }
    }
    // Reached for instance with only --param or --interpolate-ref, which change how files are read
    // but are no operations.
    if (settings.steps.empty())
        throw CLI::ValidationError("transform", "no operation: give one or more of --divide, --subtract, --add, "
                                                "--multiply, --delay, --phase, --gain, --smooth, --resample, "
                                                "--grid-from, --grid, --deembed, --embed");
    // Unlike export, transform does not fall back to stdout or to a place beside the input, so one
    // of the two must be given.
    if (arguments.output.empty() && arguments.outputDir.empty())
        throw CLI::ValidationError("--output", "missing: give -o OUT for one file or --output-dir DIR");
    if (!arguments.output.empty() && arguments.files.size() > 1)
        throw CLI::ValidationError("--output", "names the output of one file; give several files --output-dir");
    if (command.count("--trace-number") != 0 && !arguments.output.empty())
        throw CLI::ValidationError("--trace-number", "names outputs after their inputs; --output names the file");
    const std::wstring output = PathBytesToWide(arguments.output);
    // A name is accepted when either lookup knows it: out.mt2 and out.txt through FileKindOf,
    // out.s1p through its export format. The test for an empty output lets --output-dir through,
    // where names are derived.
    if (!output.empty() && FileKindOf(output) == FileKind::Refused &&
        !ExportFormatForPath(std::filesystem::path(arguments.output)))
        throw CLI::ValidationError("--output", "not a file transform writes (.mt1 to .mt8, .txt, " +
                                                   ExportExtensionsText() + "): " + arguments.output);
    settings.options.parameter = arguments.parameter;
    settings.referenceParameter = arguments.referenceParameter;
    settings.interpolateReferences = arguments.interpolateReferences;
    settings.header = PathBytesToWide(arguments.header);
    settings.traceNumber = arguments.traceNumber;
    settings.output = output;
    settings.outputDir = PathBytesToWide(arguments.outputDir);
    return settings;
}

/// Runs the chosen subcommand; its exit status.
int RunChosen(CConsole& console, const Arguments& arguments)
{
    // Converted once for whichever command runs; the branches below pass on this list and the
    // settings that were completed after the parse.
    const std::vector<std::wstring> paths = WidePaths(arguments.files);
    if (*arguments.toText)
        return RunToText(console, paths);
    if (*arguments.toTrace)
        return RunToTrace(console, paths, arguments.traceNumber);
    if (*arguments.info)
        return RunInfo(console, paths, arguments.json);
    // front() is valid because show's positional is required and takes exactly one value.
    if (*arguments.show)
        return RunShow(console, paths.front());
    if (*arguments.check)
        return RunCheck(console, paths, arguments.json, arguments.strict, PathBytesToWide(arguments.limits));
    if (*arguments.exportCommand)
        return RunExport(console, paths, arguments.exportSettings);
    if (*arguments.importCommand)
        return RunImport(console, paths, arguments.importSettings);
    if (*arguments.compare)
        return RunCompare(console, paths, arguments.compareSettings);
    if (*arguments.measure)
        return RunMeasure(console, paths, arguments.measureSettings);
    if (*arguments.transform)
        return RunTransform(console, paths, arguments.transformSettings);
    // Every registered subcommand has a branch above and one is required, so this is not normally
    // reached. A new subcommand without a branch would end here, reporting success with nothing
    // done.
    return kExitSuccess;
}

} // namespace

int RunCommandLine(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and the file's save
    // fails like any other, instead of the process dying mid-batch.
    std::signal(SIGXFSZ, SIG_IGN);

    // Declared before arguments and alive until the return, since the subcommand pointers in
    // arguments refer to objects that app owns.
    CLI::App app{"Converts the memory-trace files (.mt1 to .mt8) of a vector network analyser\n"
                 "to text and back, shows their text form and trace information, exports them\n"
                 "as Touchstone, CITIfile or CSV and imports those formats. A text file always\n"
                 "travels with its header side file (.mtrhdr).",
                 kProgramName};
    app.set_version_flag("--version", std::string(kProgramName) + " " + QELCORVANE_VERSION);
    // Exactly one subcommand must be given. The shared fields of Arguments and the chain of tests
    // in RunChosen depend on it.
    app.require_subcommand(1);
    app.fallthrough();  // --quiet after the subcommand too
    // Shapes the text of errors only; CLI11 prints help and version without it. The program's name
    // in front tells the line's origin in a script's log.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string(kProgramName) + ": " + error.what() + "\nRun '" + kProgramName +
               " --help' for more information.\n";
    });

    // The options registered below keep references to the fields of this object, so it must exist
    // before the Add calls and stay in place through the parse.
    Arguments arguments;
    app.add_flag("-q,--quiet", arguments.quiet, "Silence notes, warnings and progress");
    AddConversions(app, arguments);
    AddReaders(app, arguments);
    AddExport(app, arguments);
    AddImport(app, arguments);
    AddComparisons(app, arguments);
    AddTransform(app, arguments);
    // Set last, so that the subcommands' help does not repeat it.
    app.footer(kExamples);

    try {
        // Throws for --help and --version as well; they are ParseErrors whose exit code is 0.
        app.parse(argc, argv);
        // Settings are built for the chosen command only. Built without that test,
        // TransformSettingsOf would throw on any other command, since it finds no operation.
        if (*arguments.exportCommand)
            arguments.exportSettings = ExportSettingsOf(arguments);
        if (*arguments.importCommand)
            arguments.importSettings = ImportSettingsOf(arguments);
        if (*arguments.compare)
            arguments.compareSettings = CompareSettingsOf(arguments);
        if (*arguments.measure)
            arguments.measureSettings = MeasureSettingsOf(arguments);
        if (*arguments.transform)
            arguments.transformSettings = TransformSettingsOf(arguments);
    } catch (const CLI::ParseError& error) {
        // exit prints the message and returns CLI11's own code, which differs by kind of error.
        // Anything but 0 is folded into the one usage status that the help promises.
        return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
    }
    // Installed only now, so that until the parse is done a signal simply ends the program; from
    // here on RunOnFiles has something to finish.
    StopBetweenFilesOn({SIGTERM, SIGHUP});

    CConsole console(arguments.quiet);
    int status = RunChosen(console, arguments);
    // FinishData stands first in the condition so that it is called whatever the status is. Its
    // failure turns a success into a failure but does not replace a more telling status such as 2
    // or 143.
    if (!console.FinishData() && status == kExitSuccess)
        status = kExitFailure;
    return status;
}
