/*
 * Turns a path into one trace, sending extensions that OpenTraceFile would refuse to the exchange
 * reader and loading the others into a local data set. That data set must open and have a valid
 * factor before it is converted. The caller's header is touched only after both checks, so a
 * failed read leaves it unchanged.
 */
#include "core/trace_reader.h"

#include "core/exchange_text.h"
#include "core/failure_text.h"
#include "core/file_kind.h"
#include "core/path_parts.h"
#include "core/text_encoding.h"
#include "core/trace_factor.h"
#include "core/trace_file.h"

ImportResult ReadTrace(const std::wstring& path, const ImportOptions& options, CTraceData* header)
{
    if (FileKindOf(path) == FileKind::Refused)
        return ReadExchangeFile(std::filesystem::path(WideToPathBytes(path)), options);
    ImportResult result;
    const std::wstring_view name = FileNamePart(path);
    CTraceData data;
    if (!OpenTraceFile(path, data, TraceLines::None).opened) {
        result.error = FileMessage(name, MessageOrUnknown(data.m_strError));
        return result;
    }
    const std::size_t stimulus = data.m_aStimulus.size();
    const std::size_t response = data.m_aResponse.size();
    // Seven response values for three stimulus values give the ratio 2, but 2 * 3 is not 7, so the
    // trace is refused.
    if (ValuesPerStimulus(stimulus, response) == 0) {
        result.error = FileMessage(name, NoFactorMessage(stimulus, response));
        return result;
    }
    result.trace = ExchangeTraceFromData(data);
    if (header != nullptr) {
        // Moving empties the local header bytes, so this has to follow the conversion, which is
        // given the whole data set.
        header->m_aHeaderBytes = std::move(data.m_aHeaderBytes);
        header->m_hdr = data.m_hdr;
    }
    result.pointsRead = stimulus;
    if (stimulus > 0) {
        result.firstFrequency = data.m_aStimulus.front();
        result.lastFrequency = data.m_aStimulus.back();
    }
    return result;
}
