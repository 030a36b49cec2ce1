// The four operations the program calls, and the header side file.

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"

#include "core/atomic_file_writer.h"
#include "core/derived_names.h"
#include "core/input_file.h"
#include "core/mem_trace_limits.h"
#include "core/messages.h"
#include "core/same_file.h"
#include "core/trace_file.h"
#include "core/trace_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

/// qel::WriteWholeFile, leaving the message in error when the file cannot be
/// created; true when it is written.
[[nodiscard]] bool WriteWholeFileOrLeaveMessage(const std::wstring& path, const void* data, std::size_t count,
                                                std::wstring& error)
{
    if (qel::WriteWholeFile(path, data, count))
        return true;
    error = FileOpenFailedMessage(path);
    return false;
}

} // namespace

CMemTraceToText::CMemTraceToText(CTraceData* pTraceData)
    : m_pTraceData(pTraceData)
{
}

CMemTraceToText::~CMemTraceToText()
{
    m_pTraceData = nullptr;
}

bool CMemTraceToText::OpenMemTrace(const std::wstring& path, bool alsoWriteText)
{
    CTraceData& data = *m_pTraceData;
    data.m_strError.clear();
    m_bLinesReplaced = false;

    qel::InputFile file;
    if (!file.Open(path)) {
        data.m_strError = FileOpenFailedMessage(path);
        return true;
    }
    const bool failed = ReadInstrumentHeader(file, data.m_aHeaderBytes, data.m_hdr, data.m_traceHeader) ||
                        ReadTraceBuffers(file, data.m_traceHeader, data.m_aStimulus, data.m_aResponse);
    file.Close();
    if (failed)
        return true;
    m_bLinesReplaced = true;
    if (BuildTextLines(data.m_aStimulus, data.m_aResponse, data.m_astrLines))
        return true;
    if (!alsoWriteText)
        return false;
    // A text or side file name that links to the trace would write over it.
    const std::wstring textName = TextNameOfMemTrace(path);
    const std::wstring sideFile = SideFileName(textName);
    if (const std::wstring* clash = OutputThatIsAnInput({&textName, &sideFile}, {&path})) {
        data.m_strError = OutputIsInputMessage(*clash);
        return true;
    }
    return SaveAsText(textName, data.m_aHeaderBytes, data.m_astrLines);
}

bool CMemTraceToText::SaveAsText(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                                 const std::vector<std::wstring>& lines)
{
    std::wstring& error = m_pTraceData->m_strError;
    error.clear();

    // A side file that is the text file itself would be written over by it.
    const std::wstring sideFile = SideFileName(path);
    if (IsSameFile(sideFile, path)) {
        error = OutputIsInputMessage(sideFile);
        return true;
    }
    // The side file goes first and stays even when the text file then fails.
    if (!WriteWholeFileOrLeaveMessage(sideFile, headerBytes.data(), headerBytes.size(), error))
        return true;
    std::vector<std::uint8_t> image;
    BuildTextFileImage(lines, image);
    return !WriteWholeFileOrLeaveMessage(path, image.data(), image.size(), error);
}

CTextToMemTrace::CTextToMemTrace(CTraceData* pTraceData)
    : m_pTraceData(pTraceData)
{
}

CTextToMemTrace::~CTextToMemTrace()
{
    m_pTraceData = nullptr;
}

bool CTextToMemTrace::OpenText(const std::wstring& path, std::uint32_t traceNumber, bool alsoWriteMemTrace)
{
    CTraceData& data = *m_pTraceData;
    data.m_strError.clear();
    m_bLinesReplaced = false;
    if (ReadHeaderSideFile(path, data.m_aHeaderBytes))
        return true;
    if (ReadTextFile(path, data.m_astrLines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse))
        return true;
    if (!alsoWriteMemTrace)
        return false;
    // The text and its side file are both read; the copy must be neither.
    const std::wstring memTraceName = MemTraceNameOfText(path, traceNumber);
    const std::wstring sideFile = SideFileName(path);
    if (const std::wstring* clash = OutputThatIsAnInput({&memTraceName}, {&path, &sideFile})) {
        data.m_strError = OutputIsInputMessage(*clash);
        return true;
    }
    return WriteMemTrace(memTraceName, data.m_aHeaderBytes, data.m_traceHeader, data.m_aStimulus, data.m_aResponse);
}

bool CTextToMemTrace::ReadHeaderSideFile(const std::wstring& path, std::vector<std::uint8_t>& headerBytes)
{
    return !ReadSideFileBytes(SideFileName(path), headerBytes, m_pTraceData->m_strError);
}

bool CTextToMemTrace::SaveAsMemTrace(const std::wstring& path, const std::vector<std::uint8_t>& headerBytes,
                                     const std::vector<std::wstring>& lines)
{
    CTraceData& data = *m_pTraceData;
    data.m_strError.clear();
    // Parsing first: lines that do not parse never touch the file.
    if (ParseTextLines(lines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse))
        return true;
    return WriteMemTrace(path, headerBytes, data.m_traceHeader, data.m_aStimulus, data.m_aResponse);
}
