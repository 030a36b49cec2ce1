/*
 * Condenses a data set into the values of a summary without changing it. The caller picks where
 * the firmware version is read from, normally through FirmwareSourceOf. Point counts are taken
 * from the trace header, while the range and the factor come from the arrays, so the two can
 * disagree.
 */
#include "core/trace_summary.h"

#include "core/number_format.h"
#include "core/trace_factor.h"

#include <algorithm>
#include <cstring>

namespace {

std::wstring FirmwareOfHeaderBytes(const std::vector<std::uint8_t>& bytes)
{
    // Bytes the side file lacks count as 0.
    versionIndependentQelHdr hdr;
    std::memset(&hdr, 0, sizeof hdr);
    // The min stops a long header at the record's end and a short one at its own. An empty vector
    // is skipped because its data() may be null, which memcpy does not allow even for zero bytes.
    if (!bytes.empty())
        std::memcpy(&hdr, bytes.data(), std::min(sizeof hdr, bytes.size()));
    return FirmwareVersion(hdr);
}

} // namespace

FirmwareSource FirmwareSourceOf(FileKind kind)
{
    // Every kind but MemTrace, Refused included, selects the header bytes.
    return kind == FileKind::MemTrace ? FirmwareSource::HeaderRecord : FirmwareSource::HeaderBytes;
}

TraceSummary SummarizeTrace(const CTraceData& data, FirmwareSource source)
{
    TraceSummary summary;
    summary.firmwareVersion = source == FirmwareSource::HeaderRecord ? FirmwareVersion(data.m_hdr)
                                                                     : FirmwareOfHeaderBytes(data.m_aHeaderBytes);
    summary.stimulusCount = data.m_traceHeader.m_uNofStimPoints;
    summary.responseCount = data.m_traceHeader.m_uNofRespPoints;
    // The range comes from the values themselves; the header's count may differ.
    summary.hasStimulus = !data.m_aStimulus.empty();
    summary.stimulusFirst = summary.hasStimulus ? FormatStimulus(data.m_aStimulus.front()) : std::wstring(kNoStimulus);
    summary.stimulusLast = summary.hasStimulus ? FormatStimulus(data.m_aStimulus.back()) : std::wstring(kNoStimulus);
    // Array sizes of 201 and 402 give 2; empty arrays or an uneven ratio give 0.
    summary.factor = ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size());
    summary.headerLength = data.m_aHeaderBytes.size();
    return summary;
}
