#pragma once

#include "core/exchange_reader.h"
#include "core/exchange_writer.h"
#include "tools/convert/console.h"

#include <cstddef>
#include <cstdint>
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
/// "<file>:<line>: error: <message>" (or "warning"), or one JSON array. 1 when
/// any file has an error (or could not be read), with strict also when any has
/// a warning; else 0.
[[nodiscard]] int RunCheck(CConsole& console, const std::vector<std::wstring>& files, bool json, bool strict);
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
