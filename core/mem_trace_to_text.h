#pragma once

#include "core/trace_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {
class InputFile;
}

/// Reads memory-trace files into the data set and saves text lines as text files.
///
/// Every bool result is true on failure, with the message left in
/// m_pTraceData->m_strError. The members live beside what they work on:
/// opening and saving as text (OpenMemTrace, SaveAsText): converters.cpp;
/// reading the memory-trace file (ReadInstrumentHeader, ReadTraceBuffers):
/// mem_trace_file.cpp; the text form (BuildTextLines): trace_text.cpp.
class CMemTraceToText {
public:
    explicit CMemTraceToText(CTraceData* pTraceData);
    virtual ~CMemTraceToText();

    [[nodiscard]] bool OpenMemTrace(const std::wstring& path, bool alsoWriteText);
    [[nodiscard]] bool SaveAsText(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                                  const std::vector<std::wstring>& lines);
    [[nodiscard]] bool BuildTextLines(const std::vector<double>& stimulus, const std::vector<complexFloat>& response,
                                      std::vector<std::wstring>& lines);
    [[nodiscard]] bool ReadInstrumentHeader(qel::InputFile& file, std::vector<std::uint8_t>& headerBytes,
                                            versionIndependentQelHdr& hdr, memTraceHeader& traceHeader);
    [[nodiscard]] bool ReadTraceBuffers(qel::InputFile& file, const memTraceHeader& traceHeader,
                                        std::vector<double>& stimulus, std::vector<complexFloat>& response);

    /// Whether the last OpenMemTrace replaced the data set's lines: not when
    /// it failed before the trace was read whole.
    [[nodiscard]] bool LinesReplaced() const { return m_bLinesReplaced; }

    CTraceData* m_pTraceData;

private:
    bool m_bLinesReplaced = false;
};
