#include "core/trace_file.h"

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"

TraceOpenResult OpenTraceFile(const std::wstring& path, CTraceData& data)
{
    TraceOpenResult result;
    result.kind = FileKindOf(path);
    switch (result.kind) {
    case FileKind::MemTrace: {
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
