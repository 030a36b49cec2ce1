/*
 * Opens and saves a trace by switching on the kind its path has and handing the caller's data set
 * to one of two converters, which work on it in place. The converters' calls return true on
 * failure, so their results are negated here, while the functions of this file return true on
 * success. Failure messages travel in the data set's m_strError, or in the error argument when
 * side file bytes are read alone. The header functions at the end read an instrument header from
 * either kind of source and check a side file's length and size field before its bytes reach the
 * record.
 */
#include "core/trace_file.h"

#include "core/derived_names.h"
#include "core/input_file.h"
#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/text_to_mem_trace.h"

#include <cstring>

namespace {

/// A memory-trace file's header and values, without text lines.
[[nodiscard]] bool ReadMemTraceArrays(const std::wstring& path, CTraceData& data)
{
    // Clears the message of an earlier call, so that text found here after a failure belongs to
    // this read.
    data.m_strError.clear();
    qel::InputFile file;
    if (!file.Open(path)) {
        data.m_strError = FileOpenFailedMessage(path);
        return false;
    }
    CMemTraceToText reader(&data);
    // The header must come first because it fills m_traceHeader, which the buffer read then takes.
    // If it fails, && skips the buffers and the arrays keep what they held.
    return !reader.ReadInstrumentHeader(file, data.m_aHeaderBytes, data.m_hdr, data.m_traceHeader) &&
           !reader.ReadTraceBuffers(file, data.m_traceHeader, data.m_aStimulus, data.m_aResponse);
}

} // namespace

TraceOpenResult OpenTraceFile(const std::wstring& path, CTraceData& data, TraceLines lines)
{
    TraceOpenResult result;
    result.kind = FileKindOf(path);
    switch (result.kind) {
    case FileKind::MemTrace: {
        // No converter builds lines on this path, so linesReplaced keeps its initial false.
        if (lines == TraceLines::None) {
            result.opened = ReadMemTraceArrays(path, data);
            break;
        }
        CMemTraceToText converter(&data);
        result.opened = !converter.OpenMemTrace(path, false);
        result.linesReplaced = converter.LinesReplaced();
        break;
    }
    case FileKind::Text: {
        CTextToMemTrace converter(&data);
        result.opened = !converter.OpenText(path, 1, false);
        result.linesReplaced = converter.LinesReplaced();
        break;
    }
    case FileKind::Refused:
        data.m_strError = kNoAppropriateFileType;
        break;
    }
    return result;
}

std::vector<std::wstring> TraceSourceFiles(const std::wstring& path)
{
    if (FileKindOf(path) == FileKind::Text)
        return {path, SideFileName(path)};
    return {path};
}

TraceSaveResult SaveTraceFile(const std::wstring& path, CTraceData& data, SaveFrom from)
{
    TraceSaveResult result;
    result.kind = FileKindOf(path);
    switch (result.kind) {
    case FileKind::Text: {
        CMemTraceToText converter(&data);
        // Lines are rebuilt only for SaveFrom::Arrays; SaveFrom::Lines writes m_astrLines as it
        // stands. A true result means the build failed, and the break leaves saved false before
        // the path is written.
        if (from == SaveFrom::Arrays && converter.BuildTextLines(data.m_aStimulus, data.m_aResponse, data.m_astrLines))
            break;
        result.saved = !converter.SaveAsText(path, data.m_aHeaderBytes, data.m_astrLines);
        break;
    }
    case FileKind::MemTrace: {
        CTextToMemTrace converter(&data);
        // Saving from lines passes only the header bytes and the text, whereas saving from arrays
        // also passes m_traceHeader, so its point counts and element sizes must already describe
        // the arrays.
        result.saved = from == SaveFrom::Lines
                           ? !converter.SaveAsMemTrace(path, data.m_aHeaderBytes, data.m_astrLines)
                           : !converter.WriteMemTrace(path, data.m_aHeaderBytes, data.m_traceHeader,
                                                      data.m_aStimulus, data.m_aResponse);
        break;
    }
    case FileKind::Refused:
        data.m_strError = kNoAppropriateFileType;
        break;
    }
    return result;
}

bool ReadSideFileBytes(const std::wstring& sideFilePath, std::vector<std::uint8_t>& bytes, std::wstring& error)
{
    // Emptied before the file is opened, so every failure return leaves no bytes from an earlier
    // read.
    bytes.clear();
    qel::InputFile file;
    if (!file.Open(sideFilePath)) {
        error = FileOpenFailedMessage(sideFilePath);
        return false;
    }
    const std::uint64_t length = file.Length();
    if (length == 0) {
        error = ReadErrorMessage(sideFilePath + L"(empty file?)");
        return false;
    }
    // Checked before the resize, which keeps the allocation within the limit whatever length the
    // file reports.
    if (length > kMaxSideFileBytes) {
        error = InvalidDataMessage(L"side file " + sideFilePath + L" larger than 1 MiB");
        return false;
    }
    bytes.resize(length);
    // A short read counts as failure, and the partly filled buffer is dropped rather than handed
    // on.
    if (file.Read(bytes.data(), bytes.size()) < bytes.size()) {
        bytes.clear();
        error = ReadErrorMessage(sideFilePath + L"(filesize?)");
        return false;
    }
    return true;
}

std::wstring InstrumentHeaderProblem(const std::vector<std::uint8_t>& bytes, const std::wstring& source)
{
    const std::size_t length = bytes.size();
    // The lower bound also protects the copy below, which takes a full 907 bytes from the vector.
    if (length < sizeof(versionIndependentQelHdr) || length > kMaxHeaderBytes)
        return InvalidDataMessage(L"side file " + source + L" of " + FormatDecimal(static_cast<long long>(length)) +
                                  L" bytes (an instrument header has 907 to " + FormatDecimal(kMaxHeaderBytes) +
                                  L")");
    versionIndependentQelHdr hdr;
    // Copied out so that uHdrSize can be read as a field. It holds the length minus 891, so a
    // 907-byte header must say 16. The sum is made in 64 bits because a large uHdrSize would wrap
    // in 32.
    std::memcpy(&hdr, bytes.data(), sizeof hdr);
    // A header whose own size disagrees with its length would be misread.
    if (std::uint64_t{hdr.uHdrSize} + kHeaderSizeBase != length)
        return InvalidDataMessage(L"side file " + source + L": its uHdrSize " + FormatDecimal(hdr.uHdrSize) +
                                  L" does not match its " + FormatDecimal(static_cast<long long>(length)) + L" bytes");
    return {};
}

bool ReadHeaderSource(const std::wstring& path, CTraceData& data)
{
    // A memory-trace source replaces the point counts and both arrays as well as the header. Any
    // other kind is read as a side file and changes only the header bytes, the record and the
    // message.
    if (FileKindOf(path) == FileKind::MemTrace)
        return ReadMemTraceArrays(path, data);
    if (!ReadSideFileBytes(path, data.m_aHeaderBytes, data.m_strError))
        return false;
    // An accepted header returns an empty text, so this assignment also clears an older message.
    data.m_strError = InstrumentHeaderProblem(data.m_aHeaderBytes, path);
    if (!data.m_strError.empty()) {
        data.m_aHeaderBytes.clear();
        return false;
    }
    // The record is overwritten only after the check, so a rejected side file leaves the previous
    // m_hdr in place.
    std::memcpy(&data.m_hdr, data.m_aHeaderBytes.data(), sizeof data.m_hdr);
    return true;
}
