#pragma once

#include "core/file_kind.h"
#include "core/trace_data.h"

#include <cstddef>
#include <string>

// What the trace information dialog shows and the command line's info prints.

/// Where a summary reads the firmware version from.
enum class FirmwareSource {
    HeaderRecord,  // the data set's header record, m_hdr
    HeaderBytes,   // the raw header bytes: a side file's, the record its memory-trace file will carry
};

/// The header record gives the firmware of a memory-trace file; a text open
/// reads no header record (m_hdr stays as it was), so a text file's firmware
/// is read from its side file's bytes.
FirmwareSource FirmwareSourceOf(FileKind kind);

/// A trace at a glance.
struct TraceSummary {
    std::wstring firmwareVersion;
    int stimulusCount = 0;        // the header's m_uNofStimPoints
    int responseCount = 0;        // the header's m_uNofRespPoints
    bool hasStimulus = false;     // false: both ends read "???"
    std::wstring stimulusFirst;   // of the values themselves, "%12.9e"
    std::wstring stimulusLast;
    int factor = 0;               // ValuesPerStimulus of the value arrays
    std::size_t headerLength = 0; // bytes of the raw instrument header
};

/// The text standing for a stimulus end when there are no stimulus values.
inline constexpr std::wstring_view kNoStimulus = L"???";

TraceSummary SummarizeTrace(const CTraceData& data, FirmwareSource source);
