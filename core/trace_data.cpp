/*
 * Builds the default header record through byte offsets, empties a data set and decodes the
 * record's firmware text. The constructor and Reset both go through InitDefaultHeader, so a new
 * and a reset data set carry the same record. The offset writers rely on their callers to stay
 * within its 907 bytes.
 */
#include "core/trace_data.h"

#include "core/text_encoding.h"

#include <cstring>
#include <string_view>

namespace {

void PutText(versionIndependentQelHdr& hdr, std::size_t offset, std::string_view text)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(&hdr);
    // The NUL needs one byte beyond the text: "$Version" fills offsets 0 to 7 and its NUL lands on
    // 8, so "QTA" can start at 9.
    std::memcpy(bytes + offset, text.data(), text.size());
    bytes[offset + text.size()] = 0;
}

void PutUInt(versionIndependentQelHdr& hdr, std::size_t offset, std::uint32_t value, std::size_t width)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(&hdr);
    // Low byte first: 36 in two bytes at 281 stores 36 there and 0 at 282. The width must not
    // exceed 4, since shifting a 32-bit value by 32 or more is undefined.
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

CTraceData::CTraceData()
    : m_traceHeader{}
{
    InitDefaultHeader();
}

CTraceData::~CTraceData() = default;

void CTraceData::InitDefaultHeader()
{
    SetDefaultHeader(m_hdr);
}

void SetDefaultHeader(versionIndependentQelHdr& hdr)
{
    // Zeroing the rest keeps the record deterministic; nothing reads it.
    std::memset(&hdr, 0, sizeof hdr);
    PutText(hdr, 0, "$Version");
    PutText(hdr, 9, "QTA");
    PutText(hdr, kFirmwareVersionOffset, "3.52");
    PutText(hdr, 57, "Freigabeversion");
    PutText(hdr, 89, "10.12.2002");
    PutText(hdr, 105, "15:00:00");
    PutText(hdr, 121, "K. Wester");
    PutText(hdr, 153, "NT-Freigabeversion");
    PutUInt(hdr, 217, 0, 1);
    PutUInt(hdr, 281, 36, 2);
    PutUInt(hdr, 283, 0, 1);
    PutUInt(hdr, 363, 0, 4);
    hdr.uHdrSize = 0;
    PutUInt(hdr, 895, 0, 1);
}

void CTraceData::Reset()
{
    m_aHeaderBytes.clear();
    m_aHeaderBytes.shrink_to_fit();
    InitDefaultHeader();
    m_traceHeader = memTraceHeader{};
    m_aStimulus.clear();
    m_aStimulus.shrink_to_fit();
    m_aResponse.clear();
    m_aResponse.shrink_to_fit();
    m_astrLines.clear();
    m_astrLines.shrink_to_fit();
    m_strError.clear();
}

std::wstring FirmwareVersion(const versionIndependentQelHdr& hdr)
{
    const auto* bytes = reinterpret_cast<const char*>(&hdr);
    // Without a NUL, find gives npos and substr keeps all 866 bytes up to the record's end.
    std::string_view rest(bytes + kFirmwareVersionOffset, sizeof hdr - kFirmwareVersionOffset);
    return Windows1252ToWide(rest.substr(0, rest.find('\0')));
}
