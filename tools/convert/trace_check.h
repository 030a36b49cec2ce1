#pragma once

#include "analysis/limit_check.h"
#include "core/text_check.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One problem the check command found in a file.
struct FileProblem {
    std::size_t line = 0;  // 1-based line of the file; 0 for the file as a whole
    ProblemSeverity severity = ProblemSeverity::Error;
    std::wstring message;
};

/// At most this many problems of a file are listed; the rest are counted, as
/// compilers stop listing, so that a text of any size keeps a report small.
inline constexpr std::size_t kMaxListedProblems = 1000;

/// What the check command found in one file.
struct FileCheck {
    std::wstring path;  // as given on the command line
    std::vector<FileProblem> problems;  // the first kMaxListedProblems, in line order
    std::size_t errors = 0;             // of all problems, listed or not
    std::size_t warnings = 0;
    std::optional<LimitCheck> limits;   // the values against a limit mask, when one was given and they were read

    bool HasErrors() const { return errors > 0; }
    bool HasWarnings() const { return warnings > 0; }
    /// The problems counted but not listed.
    std::size_t Unlisted() const { return errors + warnings - problems.size(); }
    /// Adds a problem: listed while fewer than kMaxListedProblems are, counted always.
    void Add(FileProblem problem);
};

/// Checks a file as a memory-trace Save would see it. A text file is read as
/// the window's Open reads it (with its side file), and its lines are then
/// checked as its Save would collect them, with the file's line numbers. A
/// memory-trace file's problems are its reader's messages; its values are
/// taken as it holds them, so only the order of its frequencies can warn (on
/// the lines of its text form). Throws what the core throws when a read fails.
FileCheck CheckTraceFile(const std::wstring& path);

/// The file's values against a limit mask: limits as CheckLimits gives them.
void CheckTraceLimits(FileCheck& check, const LimitMask& mask);

/// "<path>:<line>: error: <message>" (or "warning"), one line per problem,
/// "<path>: error: <message>" for the file as a whole; control characters
/// escaped; then "<path>: note: N more problems not listed" when some were not;
/// then, with limits, "<path>: limits: pass, worst margin 1.23 dB at 2.345 GHz"
/// or "<path>: limits: fail, 0.52 dB over the upper limit at 2.001 GHz".
std::wstring FileCheckText(const FileCheck& check);

/// The JSON object of one file, as an element of the array that check --json
/// prints: path, error and warning counts, its listed problems (line null for
/// the file as a whole) and, when some were not listed, "unlisted" with their
/// count; with limits, "limits_pass", "worst_margin_db" and "worst_margin_hz"
/// (null when no point met a limit). Indented for the array, without a line end.
std::wstring FileCheckJson(const FileCheck& check);
