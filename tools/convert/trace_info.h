#pragma once

#include "core/file_kind.h"
#include "core/trace_data.h"
#include "core/trace_summary.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the info command tells about one opened trace: the trace information
/// dialog's fields, plus the factor and the instrument header's length.
struct TraceInfo {
    std::wstring path;  // as given on the command line
    TraceSummary summary;
};

TraceInfo CollectTraceInfo(const std::wstring& path, FileKind kind, const CTraceData& data);

/// The info block of one trace, ending with a newline.
std::wstring TraceInfoText(const TraceInfo& info);

/// A JSON array with one object per trace, ending with a newline.
std::wstring TraceInfoJson(const std::vector<TraceInfo>& infos);

/// text as a JSON string, quotes included. Code points U+D800 to U+DFFF (the
/// stand-ins for bytes of a file name that is not UTF-8) are escaped as \uXXXX.
std::wstring JsonString(std::wstring_view text);
/// A number as JSON has it, in its shortest exact form; null for a value that
/// is not finite (JSON has no infinity) or is absent.
std::wstring JsonNumber(std::optional<double> value);
