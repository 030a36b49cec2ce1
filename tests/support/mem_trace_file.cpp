/*
 * Builds memory-trace files in memory, byte for byte. Consistent fills the parts so that they
 * agree, a test may then change any of them, and Serialize joins them without checking.
 */
#include "tests/support/mem_trace_file.h"

#include <algorithm>
#include <cstring>

namespace test {

Bytes HeaderBytes(std::uint32_t completeLength)
{
    versionIndependentQelHdr hdr;
    SetDefaultHeader(hdr);
    hdr.uHdrSize = completeLength - 891;
    // At least the whole record, so that the copy fits; resize then cuts it to a shorter length.
    // Length 1000 gives uHdrSize 109.
    Bytes bytes(std::max<std::size_t>(completeLength, sizeof hdr), 0x5A);
    std::memcpy(bytes.data(), &hdr, sizeof hdr);
    bytes.resize(completeLength);
    return bytes;
}

MemTraceFile MemTraceFile::Consistent(std::vector<double> stimulus, std::vector<complexFloat> response)
{
    MemTraceFile file;
    file.header = HeaderBytes();
    // The counts are cast to 16 bits, so the arrays may hold at most 65535 elements.
    file.traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(stimulus.size());
    file.traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(response.size());
    file.traceHeader.m_uStimElemSize = 8;
    file.traceHeader.m_uRespElemSize = 8;
    file.stimulus = std::move(stimulus);
    file.response = std::move(response);
    return file;
}

Bytes MemTraceFile::Serialize() const
{
    Bytes bytes = header;
    auto append = [&bytes](const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    };
    append(&traceHeader, sizeof traceHeader);
    append(response.data(), response.size() * sizeof(complexFloat));
    append(stimulus.data(), stimulus.size() * sizeof(double));
    append(trailing.data(), trailing.size());
    return bytes;
}

} // namespace test
