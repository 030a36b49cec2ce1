#pragma once

#include "core/trace_data.h"

#include <cstdint>
#include <string>
#include <vector>

/// Reads text files with their header side file and saves text lines as memory-trace files.
///
/// Every bool result is true on failure, with the message left in
/// m_pTraceData->m_strError. The members live beside what they work on:
/// opening, saving and the header side file (OpenText, SaveAsMemTrace,
/// ReadHeaderSideFile): converters.cpp; the text form (ReadTextFile,
/// ParseTextLines): trace_text.cpp; writing the memory-trace file
/// (WriteMemTrace): mem_trace_file.cpp.
class CTextToMemTrace {
public:
    explicit CTextToMemTrace(CTraceData* pTraceData);
    virtual ~CTextToMemTrace();

    [[nodiscard]] bool OpenText(const std::wstring& path, std::uint32_t traceNumber, bool alsoWriteMemTrace);
    [[nodiscard]] bool SaveAsMemTrace(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                                      const std::vector<std::wstring>& lines);
    [[nodiscard]] bool ReadHeaderSideFile(const std::wstring& path, std::vector<std::uint8_t>& headerBytes);
    [[nodiscard]] bool ReadTextFile(const std::wstring& path, std::vector<std::wstring>& lines,
                                    memTraceHeader& traceHeader, std::vector<double>& stimulus,
                                    std::vector<complexFloat>& response);
    [[nodiscard]] bool ParseTextLines(const std::vector<std::wstring>& lines, memTraceHeader& traceHeader,
                                      std::vector<double>& stimulus, std::vector<complexFloat>& response);
    [[nodiscard]] bool WriteMemTrace(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                                     const memTraceHeader& traceHeader, const std::vector<double>& stimulus,
                                     const std::vector<complexFloat>& response);

    /// Whether the last OpenText (or ReadTextFile) replaced the lines: not
    /// when the side file failed, nor when the text was refused for its size.
    [[nodiscard]] bool LinesReplaced() const { return m_bLinesReplaced; }

    CTraceData* m_pTraceData;

private:
    bool m_bLinesReplaced = false;
};
