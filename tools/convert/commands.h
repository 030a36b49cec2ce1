#pragma once

#include "core/exchange_reader.h"
#include "core/exchange_writer.h"
#include "tools/convert/console.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The subcommands of qelcorvane-convert. Each returns the exit status: 0 when
// every file succeeded, 1 when any failed, 128 + the signal's number when
// RequestStop left files undone. Failed files are reported on the console one
// line each; the other files are still done.

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// Asks the running command to stop before its next file: the file in hand is
/// finished, every later one is reported as not done, and the command's status
/// is 128 + signalNumber. Safe to call from a signal handler.
void RequestStop(int signalNumber) noexcept;

// The two conversions save as one batch (qel::DeferredSyncBatch): files they
// create are synced together at the end, and a failure of that sync is one
// more error line, naming the folder, and exit status 1.

/// Writes the text file and its header side file beside each memory-trace file.
[[nodiscard]] int RunToText(CConsole& console, const std::vector<std::wstring>& files);
/// Writes the memory-trace file (.mt<traceNumber>) beside each text file.
[[nodiscard]] int RunToTrace(CConsole& console, const std::vector<std::wstring>& files, std::uint32_t traceNumber);
/// Prints the trace information of each file, as text blocks or one JSON array.
[[nodiscard]] int RunInfo(CConsole& console, const std::vector<std::wstring>& files, bool json);
/// Checks each file as a memory-trace Save would and prints every problem as
/// "<file>:<line>: error: <message>" (or "warning"), or one JSON array; with
/// a limit mask (a path; empty: none), each file's values against it too. 1
/// when any file has an error (or could not be read) or violates the mask,
/// with strict also when any has a warning; else 0.
[[nodiscard]] int RunCheck(CConsole& console, const std::vector<std::wstring>& files, bool json, bool strict,
                           const std::wstring& limits = {});
/// Prints the text form of one file, one line each.
[[nodiscard]] int RunShow(CConsole& console, const std::wstring& file);

/// What export writes and where. One file without output or outputDir goes
/// to stdout; otherwise each file gets its output named after it (trace.s1p,
/// trace.ts, trace.cti, trace.csv), in outputDir or beside it.
struct ExportSettings {
    ExportOptions options;   // the format set; sourceName and firmwareVersion are each file's own
    std::wstring output;     // the one file's output
    std::wstring outputDir;
};

/// Exports each file; files are written atomically, as one batch.
[[nodiscard]] int RunExport(CConsole& console, const std::vector<std::wstring>& files, const ExportSettings& settings);

/// What import reads and writes: a memory-trace file (.mt<traceNumber>) named
/// after each file, in outputDir or beside it, or the one file's output (a
/// memory-trace file, or a text file with its side file).
struct ImportSettings {
    ImportOptions options;
    std::wstring header;     // a memory-trace or side file whose instrument header is written; empty: the default
    std::uint32_t traceNumber = 1;
    std::size_t points = 0;  // resampled onto this many equally spaced frequencies; 0: as read
    std::wstring output;
    std::wstring outputDir;
};

/// Imports each file as one batch, as the conversions save.
[[nodiscard]] int RunImport(CConsole& console, const std::vector<std::wstring>& files, const ImportSettings& settings);

/// What compare compares, and the limits it checks.
struct CompareSettings {
    std::wstring reference;           // REF
    ImportOptions options;            // the FILEs' parameter of a multi-port file
    ImportOptions referenceOptions;   // REF's
    std::optional<double> maxDb;      // --max-db
    std::optional<double> maxDegrees; // --max-deg
    bool interpolate = false;         // REF onto each FILE's frequencies, keeping phase
    bool json = false;
};

/// Compares each file with the reference: one line each, or one JSON array.
/// 0 when every file is within the limits given, 1 when any exceeds one, 2
/// when a file (or the reference) could not be compared.
[[nodiscard]] int RunCompare(CConsole& console, const std::vector<std::wstring>& files, const CompareSettings& settings);

/// What measure measures.
struct MeasureSettings {
    double bandwidthDb = 3.0;  // --bandwidth
    bool json = false;
};

/// Measures each file's first value: a block of lines each, or one JSON array.
[[nodiscard]] int RunMeasure(CConsole& console, const std::vector<std::wstring>& files, const MeasureSettings& settings);

/// One operation of transform as the command line names it, in the order given.
struct TransformStep {
    enum class Kind : std::uint8_t {
        Divide, Subtract, Add, Multiply,  // by the trace in file
        Delay,                            // number: seconds
        RemoveFittedDelay,                // --delay auto
        Phase,                            // number: degrees
        Gain,                             // number: dB
        Smooth,                           // number: percent
        Resample,                         // points
        GridFrom,                         // the frequencies of the trace in file
        Grid,                             // frequencies
        Deembed, Embed,                   // the two-port fixture in file
    };
    Kind kind = Kind::Delay;
    std::wstring file;
    double number = 0.0;
    std::size_t points = 0;
    std::vector<double> frequencies;
};

/// What transform does to each file and where it writes the result: a file
/// of the kind its extension names (.mt1 to .mt8, .txt, .s1p, .ts, .cti,
/// .csv), or NAME.mt<traceNumber> in outputDir.
struct TransformSettings {
    std::vector<TransformStep> steps;
    ImportOptions options;           // the FILEs' parameter of a multi-port file
    std::string referenceParameter;  // of a multi-port REF
    bool interpolateReferences = false;
    std::wstring header;             // for memory-trace outputs of files that carry none
    std::uint32_t traceNumber = 1;
    std::wstring output;
    std::wstring outputDir;
};

/// Transforms each file as one batch, as import saves: the references and
/// fixtures are read once, before the first file.
[[nodiscard]] int RunTransform(CConsole& console, const std::vector<std::wstring>& files,
                               const TransformSettings& settings);
