#pragma once

#include "core/trace_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {
class InputFile;
}

// The two converters: the core's face to the program. Every bool result is
// true on failure, with the message left in m_pTraceData->m_strError.

/// Reads memory-trace files into the data set and saves text lines as text files.
class CMemTraceToText {
public:
    explicit CMemTraceToText(CTraceData* pTraceData);
    virtual ~CMemTraceToText();

    bool OpenMemTrace(const std::wstring& path, bool alsoWriteText);
    bool SaveAsText(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                    const std::vector<std::wstring>& lines);
    bool BuildTextLines(const std::vector<double>& stimulus, const std::vector<complexFloat>& response,
                        std::vector<std::wstring>& lines);
    bool ReadInstrumentHeader(qel::InputFile& file, std::vector<std::uint8_t>& headerBytes,
                              versionIndependentQelHdr& hdr, memTraceHeader& traceHeader);
    bool ReadTraceBuffers(qel::InputFile& file, const memTraceHeader& traceHeader,
                          std::vector<double>& stimulus, std::vector<complexFloat>& response);

    /// Whether the last OpenMemTrace replaced the data set's lines: not when
    /// it failed before the trace was read whole.
    [[nodiscard]] bool LinesReplaced() const { return m_bLinesReplaced; }

    CTraceData* m_pTraceData;

private:
    bool m_bLinesReplaced = false;
};

/// Reads text files with their header side file and saves text lines as memory-trace files.
class CTextToMemTrace {
public:
    explicit CTextToMemTrace(CTraceData* pTraceData);
    virtual ~CTextToMemTrace();

    bool OpenText(const std::wstring& path, std::uint32_t traceNumber, bool alsoWriteMemTrace);
    bool SaveAsMemTrace(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                        const std::vector<std::wstring>& lines);
    bool ReadHeaderSideFile(const std::wstring& path, std::vector<std::uint8_t>& headerBytes);
    bool ReadTextFile(const std::wstring& path, std::vector<std::wstring>& lines, memTraceHeader& traceHeader,
                      std::vector<double>& stimulus, std::vector<complexFloat>& response);
    bool ParseTextLines(const std::vector<std::wstring>& lines, memTraceHeader& traceHeader,
                        std::vector<double>& stimulus, std::vector<complexFloat>& response);
    bool WriteMemTrace(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                       const memTraceHeader& traceHeader, const std::vector<double>& stimulus,
                       const std::vector<complexFloat>& response);

    /// Whether the last OpenText (or ReadTextFile) replaced the lines: not
    /// when the side file failed, nor when the text was refused for its size.
    [[nodiscard]] bool LinesReplaced() const { return m_bLinesReplaced; }

    CTraceData* m_pTraceData;

private:
    bool m_bLinesReplaced = false;
};
