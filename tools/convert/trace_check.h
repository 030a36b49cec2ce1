#pragma once

#include "core/text_check.h"

#include <cstddef>
#include <string>
#include <vector>

/// One problem the check command found in a file.
struct FileProblem {
    std::size_t line = 0;  // 1-based line of the file; 0 for the file as a whole
    ProblemSeverity severity = ProblemSeverity::Error;
    std::wstring message;
};

/// What the check command found in one file.
struct FileCheck {
    std::wstring path;  // as given on the command line
    std::vector<FileProblem> problems;

    bool HasErrors() const;
    bool HasWarnings() const;
};

/// Checks a file as a memory-trace Save would see it. A text file is read as
/// the window's Open reads it (with its side file), and its lines are then
/// checked as its Save would collect them, with the file's line numbers. A
/// memory-trace file's problems are its reader's messages; its values are
/// taken as it holds them, so only the order of its frequencies can warn (on
/// the lines of its text form). Throws what the core throws when a read fails.
FileCheck CheckTraceFile(const std::wstring& path);

/// "<path>:<line>: error: <message>" (or "warning"), one line per problem,
/// "<path>: error: <message>" for the file as a whole; control characters escaped.
std::wstring FileCheckText(const FileCheck& check);

/// A JSON array with an object per file: path, error and warning counts, and
/// its problems (line null for the file as a whole); ends with a newline.
std::wstring FileCheckJson(const std::vector<FileCheck>& checks);
