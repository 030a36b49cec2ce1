#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The records below are copied to and from files as whole blocks, so their
// in-memory layout must be the little-endian file layout.
static_assert(std::endian::native == std::endian::little,
              "memory-trace records are read and written as raw little-endian blocks");

#pragma pack(push, 1)
/// The fixed leading 907 bytes of an instrument header.
struct versionIndependentQelHdr {
    std::uint8_t aLeading[891];   // carried unchanged; firmware text at offset 41
    std::uint32_t uHdrSize;       // length of the whole header minus 891
    std::uint8_t aTrailing[12];   // carried unchanged
};

/// Point counts and element sizes of the two data blocks of a memory-trace file.
struct memTraceHeader {
    std::uint16_t m_uNofStimPoints;
    std::uint16_t m_uNofRespPoints;
    std::uint16_t m_uReserved4;   // not interpreted; written as 0
    std::uint16_t m_uReserved6;   // not interpreted; written as 0
    std::uint16_t m_uStimElemSize;
    std::uint16_t m_uRespElemSize;
};
#pragma pack(pop)

/// One response value: real part first, as in the file.
struct complexFloat {
    float re = 0.0f;
    float im = 0.0f;
};

static_assert(sizeof(versionIndependentQelHdr) == 907);
static_assert(offsetof(versionIndependentQelHdr, uHdrSize) == 891);
static_assert(sizeof(memTraceHeader) == 12);
static_assert(sizeof(complexFloat) == 8);
static_assert(sizeof(double) == 8);

/// The data set of the one open trace, in its binary and its text form at once.
class CTraceData {
public:
    CTraceData();
    virtual ~CTraceData();
    CTraceData(const CTraceData&) = default;
    CTraceData& operator=(const CTraceData&) = default;
    // A moved-from data set has empty arrays, lines and texts, and keeps its
    // header record and point counts (plain values are copied).
    CTraceData(CTraceData&&) noexcept = default;
    CTraceData& operator=(CTraceData&&) noexcept = default;

    /// Writes the 14 default ranges into m_hdr (the other bytes are zeroed too).
    void InitDefaultHeader();
    /// Returns the data set to its empty state.
    void Reset();

    std::vector<std::uint8_t> m_aHeaderBytes;
    versionIndependentQelHdr m_hdr;
    memTraceHeader m_traceHeader;
    std::vector<double> m_aStimulus;
    std::vector<complexFloat> m_aResponse;
    std::vector<std::wstring> m_astrLines;
    std::wstring m_strError;
};

/// Whether a data set made or read for a file holds its text lines.
enum class TraceLines : std::uint8_t {
    Built,  // the lines as an Open builds them, the arrays as a Save of those lines stores them
    None,   // no lines; the arrays alone, as a memory-trace file needs no text
};

/// Writes the 14 default ranges into a header record; every other byte becomes 0.
void SetDefaultHeader(versionIndependentQelHdr& hdr);

/// Offset of the firmware version text inside versionIndependentQelHdr.
inline constexpr std::size_t kFirmwareVersionOffset = 41;

/// The firmware version of a header record: the 8-bit text from offset 41 up to
/// its first NUL or the record's end, read as Windows-1252.
std::wstring FirmwareVersion(const versionIndependentQelHdr& hdr);
