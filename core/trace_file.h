#pragma once

#include "core/file_kind.h"
#include "core/trace_data.h"

#include <string>

// Opening a trace file by its kind, as the window's Open and the command
// line's readers do: a memory-trace file, or a text file with its header side
// file, told by the extension rule.

/// What OpenTraceFile did.
struct TraceOpenResult {
    FileKind kind = FileKind::Refused;  // told by the extension
    bool opened = false;                // false: data.m_strError says why
    bool linesReplaced = false;         // false: the lines are as they were
};

/// Opens path into data. A refused extension reads nothing and leaves
/// "No appropriate file type!" in data.m_strError.
[[nodiscard]] TraceOpenResult OpenTraceFile(const std::wstring& path, CTraceData& data);
