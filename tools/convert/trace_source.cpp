/*
 * Chooses the reader for a trace by its file kind, then answers questions about the loaded data.
 * TraceFirmwareVersion needs the kind that OpenTraceFile reported, because the kind decides where
 * the header is found.
 */
#include "tools/convert/trace_source.h"

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"

#include <algorithm>
#include <cstring>

bool OpenTraceFile(const std::wstring& path, CTraceData& data, FileKind& kind)
{
    kind = FileKindOf(path);
    switch (kind) {
    case FileKind::MemTrace:
        return CMemTraceToText(&data).OpenMemTrace(path, false);
    case FileKind::Text:
        return CTextToMemTrace(&data).OpenText(path, 1, false);
    case FileKind::Refused:
        break;
    }
    data.m_strError = kNoAppropriateFileType;
    return true;
}

std::wstring TraceFirmwareVersion(FileKind kind, const CTraceData& data)
{
    if (kind == FileKind::MemTrace)
        return FirmwareVersion(data.m_hdr);
    versionIndependentQelHdr hdr;
    std::memset(&hdr, 0, sizeof hdr);
    // The copy is cut to the record's size when there are more header bytes. Empty bytes are
    // skipped because data() may then be null, which memcpy does not accept.
    if (!data.m_aHeaderBytes.empty())
        std::memcpy(&hdr, data.m_aHeaderBytes.data(), std::min(sizeof hdr, data.m_aHeaderBytes.size()));
    return FirmwareVersion(hdr);
}

int TraceFactor(const CTraceData& data)
{
    const std::size_t stimulusCount = data.m_aStimulus.size();
    const std::size_t responseCount = data.m_aResponse.size();
    // For example, 201 stimulus and 402 response values give 2, while 201 and 300 give 0. Without
    // the zero test, two empty arrays would count as factor 1.
    for (std::size_t factor : {1u, 2u})
        if (stimulusCount != 0 && responseCount == factor * stimulusCount)
            return static_cast<int>(factor);
    return 0;
}
