#pragma once

#include "core/file_kind.h"
#include "core/trace_data.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// What the info command tells about one opened trace: the trace information
/// dialog's fields, plus the factor and the instrument header's length.
struct TraceInfo {
    std::wstring path;            // as given on the command line
    std::wstring firmwareVersion;
    int stimulusCount = 0;        // m_uNofStimPoints
    int responseCount = 0;        // m_uNofRespPoints
    bool hasStimulus = false;     // false: the range shows "???"
    std::wstring stimulusFirst;   // "%12.9e"
    std::wstring stimulusLast;
    int factor = 0;
    std::size_t headerLength = 0;
};

TraceInfo CollectTraceInfo(const std::wstring& path, FileKind kind, const CTraceData& data);

/// The info block of one trace, ending with a newline.
std::wstring TraceInfoText(const TraceInfo& info);

/// A JSON array with one object per trace, ending with a newline.
std::wstring TraceInfoJson(const std::vector<TraceInfo>& infos);

/// text as a JSON string, quotes included. Code points U+D800 to U+DFFF (the
/// stand-ins for bytes of a file name that is not UTF-8) are escaped as \uXXXX.
std::wstring JsonString(std::wstring_view text);
