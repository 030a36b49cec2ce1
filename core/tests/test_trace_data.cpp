/*
 * Checks that a trace data object has the same contents after construction as after Reset, that
 * growing its arrays appends zeros, and where the firmware text in its header ends. Construction
 * and Reset go through one shared helper, which reads header texts at fixed byte offsets.
 */
#include "core/trace_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const std::uint8_t* Bytes(const versionIndependentQelHdr& hdr) { return reinterpret_cast<const std::uint8_t*>(&hdr); }

void ExpectEmptyDefaults(const CTraceData& data)
{
    // The lengths count the closing NUL ("3.52" is 4 + 1 = 5), so a longer text with the same
    // start fails too.
    EXPECT_EQ(0, std::memcmp(Bytes(data.m_hdr) + 41, "3.52", 5));
    EXPECT_EQ(0, std::memcmp(Bytes(data.m_hdr) + 0, "$Version", 9));
    EXPECT_EQ(0, std::memcmp(Bytes(data.m_hdr) + 153, "NT-Freigabeversion", 19));
    // A 16-bit value, low byte first: 36 means byte 281 holds 36 and byte 282 holds 0.
    EXPECT_EQ(36, Bytes(data.m_hdr)[281] | Bytes(data.m_hdr)[282] << 8);
    EXPECT_EQ(0u, +data.m_hdr.uHdrSize);
    const memTraceHeader zero{};
    EXPECT_EQ(0, std::memcmp(&data.m_traceHeader, &zero, sizeof zero));
    EXPECT_TRUE(data.m_aHeaderBytes.empty());
    EXPECT_TRUE(data.m_aStimulus.empty());
    EXPECT_TRUE(data.m_aResponse.empty());
    EXPECT_TRUE(data.m_astrLines.empty());
    EXPECT_TRUE(data.m_strError.empty());
}

TEST(TraceData, ConstructionAndResetGiveTheEmptyDefaults)
{
    CTraceData data;
    ExpectEmptyDefaults(data);

    data.m_aHeaderBytes.assign(1000, 7);
    // Overwrites the default texts as well, so Reset has to write them again; clearing the header
    // would not be enough.
    std::memset(&data.m_hdr, 0xAB, sizeof data.m_hdr);
    data.m_traceHeader.m_uNofStimPoints = 5;
    data.m_aStimulus.assign(5, 1.0);
    data.m_aResponse.resize(5);
    data.m_astrLines.push_back(L"x\r\n");
    data.m_strError = L"old";
    data.Reset();
    ExpectEmptyDefaults(data);
    data.Reset();
    ExpectEmptyDefaults(data);
}

TEST(TraceData, GrowingTheArraysAppendsZeros)
{
    CTraceData data;
    data.m_aResponse.push_back({1.0f, 2.0f});
    data.m_aResponse.resize(2);
    data.m_aStimulus.push_back(3.0);
    data.m_aStimulus.resize(2);
    EXPECT_EQ(0.0f, data.m_aResponse[1].re);
    EXPECT_EQ(0.0f, data.m_aResponse[1].im);
    EXPECT_EQ(0.0, data.m_aStimulus[1]);
}

TEST(TraceData, FirmwareVersionEndsAtNulOrAtTheRecordsEnd)
{
    CTraceData data;
    EXPECT_EQ(L"3.52", FirmwareVersion(data.m_hdr));

    auto* bytes = reinterpret_cast<std::uint8_t*>(&data.m_hdr);
    bytes[41] = 0;
    EXPECT_EQ(L"", FirmwareVersion(data.m_hdr));

    std::memset(bytes + 41, 'A', sizeof data.m_hdr - 41);
    bytes[42] = 0x80;  // Windows-1252 euro sign
    // With no NUL left, the text runs to the record's last byte. Index 1 here is header byte 42.
    std::wstring expected(sizeof data.m_hdr - 41, L'A');
    expected[1] = L'\u20AC';
    EXPECT_EQ(expected, FirmwareVersion(data.m_hdr));
}

} // namespace
