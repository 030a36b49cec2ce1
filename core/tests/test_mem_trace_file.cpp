/*
 * Pins how a memory-trace file is read and written, byte for byte and message for message. Test
 * files are built in memory, damaged or adjusted at chosen offsets, written to a temporary folder
 * and read by the header reader and then the buffer reader. The layout under test is the
 * instrument header, a 12-byte trace header, the response block and the stimulus block, in that
 * order. Readers and writer return true on failure and leave their message in the CTraceData they
 * were given. The writer tests compare what lands on disk with the same in-memory model, or feed
 * it back to the readers.
 */
#include "core/input_file.h"
#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using test::Bytes;
using test::MemTraceFile;

// Handed to ReadMemTrace by reference, for two reasons: a test can put stale values into data
// first and see whether the read replaces them, and ReadMemTrace has to return void because a
// fatal ASSERT returns from its function without a value.
struct ReadResult {
    bool failed = false;
    CTraceData data;
};

// Runs the two readers as opening a memory-trace file does.
void ReadMemTrace(const Bytes& bytes, ReadResult& result)
{
    test::TempDir dir;
    test::WriteFile(dir.File("t.mt1"), bytes);
    qel::InputFile file;
    ASSERT_TRUE(file.Open(dir.WFile("t.mt1")));
    CMemTraceToText reader(&result.data);
    CTraceData& d = result.data;
    // The buffers are sized from the trace header that the first call fills in, so the order
    // matters. The || skips the second call after a failed header, and m_strError keeps the
    // header's message.
    result.failed = reader.ReadInstrumentHeader(file, d.m_aHeaderBytes, d.m_hdr, d.m_traceHeader) ||
                    reader.ReadTraceBuffers(file, d.m_traceHeader, d.m_aStimulus, d.m_aResponse);
}

// Serializes to 907 + 12 + 24 + 24 = 967 bytes. The cut lengths used below are sums of these
// parts, so changing the number of points shifts them.
MemTraceFile ThreePoints()
{
    return MemTraceFile::Consistent({1e9, 2e9, 3e9}, {{0.5f, -0.25f}, {1.0f, 2.0f}, {-3.0f, 4.5f}});
}

// The bytes come from a function, so a case's file is built when its test runs and not while the
// table is being registered. The name becomes part of the test name, so it must be unique and hold
// only characters that are valid there.
struct RejectCase {
    const char* name;
    std::function<Bytes()> bytes;
    const wchar_t* message;
};

class MemTraceReaderRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(MemTraceReaderRejects, WithTheExactMessage)
{
    ReadResult result;
    ReadMemTrace(GetParam().bytes(), result);
    EXPECT_TRUE(result.failed);
    // One side is a std::wstring, so this compares the text and not two pointers.
    EXPECT_EQ(GetParam().message, result.data.m_strError);
}

// The complete header length is 891 plus this number: 1110 gives 2001, one more than the longest
// accepted. The header in the file stays 907 bytes long, so the number alone causes the refusal.
Bytes WithHeaderSize(std::uint32_t uHdrSize)
{
    MemTraceFile file = ThreePoints();
    std::memcpy(file.header.data() + 891, &uHdrSize, 4);
    return file.Serialize();
}

Bytes WithCounts(std::uint16_t stim, std::uint16_t resp)
{
    MemTraceFile file = ThreePoints();
    file.traceHeader.m_uNofStimPoints = stim;
    file.traceHeader.m_uNofRespPoints = resp;
    // 160000 spare bytes, while two blocks of 2002 elements need 2 * 2002 * 8 = 32032. The data is
    // therefore long enough, and a refusal can come from the count but not from a short read.
    file.trailing.assign(20000 * 8, 0);
    return file.Serialize();
}

// The length must not exceed the current size, since resize would then pad with zeros instead of
// cutting.
Bytes Cut(Bytes bytes, std::size_t length)
{
    bytes.resize(length);
    return bytes;
}

// Changes the declared sizes and leaves the data at 8 bytes an element. A size above 8 has to be
// refused because it would not fit the element in memory.
Bytes WithElementSizes(std::uint16_t stimSize, std::uint16_t respSize)
{
    MemTraceFile file = ThreePoints();
    file.traceHeader.m_uStimElemSize = stimSize;
    file.traceHeader.m_uRespElemSize = respSize;
    return file.Serialize();
}

// The cuts fall just inside the part they name: 906 is one byte short of the fixed 907, 907 + 12 +
// 20 leaves 20 of 24 response bytes, and 907 + 12 + 24 + 23 lacks the last stimulus byte.
// BothCountsPastLimit also fixes the order of the checks, response count first.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemTraceReaderRejects,
    testing::Values(
        RejectCase{"HeaderOf2001", [] { return WithHeaderSize(1110); }, L"Invalid data uHdrSize = 2001 !"},
        // The sum is taken in 64 bits: it must not wrap to a small accepted length.
        RejectCase{"HeaderSizeThatWouldWrap", [] { return WithHeaderSize(0xFFFFFFFF); },
                   L"Invalid data uHdrSize = 4294968186 !"},
        RejectCase{"ShorterThanFixedPart", [] { return Cut(ThreePoints().Serialize(), 906); },
                   L"Error while reading versionIndependentQelHdr !"},
        RejectCase{"ShorterThanCompleteHeader",
                   [] {
                       MemTraceFile file = ThreePoints();
                       // With 907 bytes the fixed part would already be the complete header,
                       // leaving no room for a cut between them. With 1000, a cut at 950 passes
                       // the first read and fails the second.
                       file.header = test::HeaderBytes(1000);
                       return Cut(file.Serialize(), 950);
                   },
                   L"Error while reading completeQelHdr !"},
        RejectCase{"ShortMemTraceHeader", [] { return Cut(ThreePoints().Serialize(), 907 + 11); },
                   L"Error while reading memTraceHeader !"},
        RejectCase{"RespCount2002", [] { return WithCounts(3, 2002); }, L"Invalid data m_uNofRespPoints = 2002 !"},
        RejectCase{"BothCountsPastLimit", [] { return WithCounts(2002, 2002); },
                   L"Invalid data m_uNofRespPoints = 2002 !"},
        RejectCase{"StimCount2002", [] { return WithCounts(2002, 3); }, L"Invalid data m_uNofStimPoints = 2002 !"},
        RejectCase{"ShortDataBuffer", [] { return Cut(ThreePoints().Serialize(), 907 + 12 + 20); },
                   L"Error while reading dataBuffer !"},
        RejectCase{"ShortStimulusBuffer", [] { return Cut(ThreePoints().Serialize(), 907 + 12 + 24 + 23); },
                   L"Error while reading stimulusBuffer !"},
        RejectCase{"ResponseElementsTooWide", [] { return WithElementSizes(8, 12); },
                   L"Invalid data m_uRespElemSize = 12 !"},
        RejectCase{"StimulusElementsTooWide", [] { return WithElementSizes(65535, 8); },
                   L"Invalid data m_uStimElemSize = 65535 !"}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepting side of the limits: a 2000-byte header and 2001 points pass here, while 2001 bytes
// and 2002 points are refused above.
TEST(MemTraceReader, AcceptsTheLimits)
{
    MemTraceFile file = MemTraceFile::Consistent(std::vector<double>(2001, 5.0), std::vector<complexFloat>(2001));
    file.header = test::HeaderBytes(2000);
    ReadResult result;
    ReadMemTrace(file.Serialize(), result);
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(file.header, result.data.m_aHeaderBytes);
    EXPECT_EQ(2001u, result.data.m_aStimulus.size());
    EXPECT_EQ(2001u, result.data.m_aResponse.size());
}

TEST(MemTraceReader, ReadsTheBlocksAndIgnoresTrailingBytes)
{
    MemTraceFile file = ThreePoints();
    file.traceHeader.m_uReserved4 = 0x1234;
    file.trailing = {1, 2, 3, 4, 5};
    ReadResult result;
    ReadMemTrace(file.Serialize(), result);
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(file.header, result.data.m_aHeaderBytes);
    // The fixed part is kept as raw bytes, so m_hdr must have the same layout in memory as in the
    // file.
    EXPECT_EQ(0, std::memcmp(file.header.data(), &result.data.m_hdr, 907));
    // The unary plus makes a promoted copy, so the macro, which takes its arguments by reference,
    // does not bind to the header field itself.
    EXPECT_EQ(0x1234, +result.data.m_traceHeader.m_uReserved4);
    EXPECT_EQ(file.stimulus, result.data.m_aStimulus);
    ASSERT_EQ(3u, result.data.m_aResponse.size());
    EXPECT_EQ(-3.0f, result.data.m_aResponse[2].re);
    EXPECT_EQ(4.5f, result.data.m_aResponse[2].im);
}

TEST(MemTraceReader, HeaderShorterThanTheFixedPartReadsTraceHeaderInsideIt)
{
    // uHdrSize 4: the complete header is 895 bytes and memTraceHeader stands
    // at 895, inside the 907 bytes already read as the fixed part.
    MemTraceFile file = ThreePoints();
    Bytes bytes = file.Serialize();
    const std::uint32_t uHdrSize = 4;
    std::memcpy(bytes.data() + 891, &uHdrSize, 4);
    // Removing these 12 bytes moves memTraceHeader from 907 to 895 and the response block to 907.
    // The reader must therefore find the trace header from the header length, not from where its
    // first read stopped.
    bytes.erase(bytes.begin() + 895, bytes.begin() + 907);  // header bytes 895..906 are now memTraceHeader
    ReadResult result;
    ReadMemTrace(bytes, result);
    ASSERT_FALSE(result.failed) << std::string(result.data.m_strError.begin(), result.data.m_strError.end());
    EXPECT_EQ(895u, result.data.m_aHeaderBytes.size());
    EXPECT_EQ(3, +result.data.m_traceHeader.m_uNofStimPoints);
    EXPECT_EQ(file.stimulus, result.data.m_aStimulus);
}

// The file ends right after the trace header, so reading a block of no bytes at the end of the
// file must not count as a short read.
TEST(MemTraceReader, CountsOfZeroGiveEmptyArrays)
{
    ReadResult result;
    ReadMemTrace(MemTraceFile::Consistent({}, {}).Serialize(), result);
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(result.data.m_aStimulus.empty());
    EXPECT_TRUE(result.data.m_aResponse.empty());
}

TEST(MemTraceReader, ShortReadsLeaveWhatArrived)
{
    {   // Fewer than 907 bytes: the defaults, overwritten by what the file has.
        ReadResult result;
        // Stale content, to show that even the earliest failure empties the header bytes.
        result.data.m_aHeaderBytes = {9, 9};
        Bytes bytes(100, 0x41);
        ReadMemTrace(bytes, result);
        const auto* hdr = reinterpret_cast<const std::uint8_t*>(&result.data.m_hdr);
        EXPECT_EQ(Bytes(100, 0x41), Bytes(hdr, hdr + 100));
        CTraceData defaults;
        // The remaining 907 - 100 = 807 bytes must equal those of a freshly constructed
        // CTraceData.
        EXPECT_EQ(0, std::memcmp(hdr + 100, reinterpret_cast<const std::uint8_t*>(&defaults.m_hdr) + 100, 807));
        EXPECT_TRUE(result.data.m_aHeaderBytes.empty());
    }
    {   // A short complete header: full length, arrived bytes first, zeros after.
        MemTraceFile file = ThreePoints();
        file.header = test::HeaderBytes(1000);
        ReadResult result;
        ReadMemTrace(Cut(file.Serialize(), 950), result);
        ASSERT_EQ(1000u, result.data.m_aHeaderBytes.size());
        EXPECT_EQ(Bytes(file.header.begin(), file.header.begin() + 950),
                  Bytes(result.data.m_aHeaderBytes.begin(), result.data.m_aHeaderBytes.begin() + 950));
        EXPECT_EQ(Bytes(50, 0), Bytes(result.data.m_aHeaderBytes.begin() + 950, result.data.m_aHeaderBytes.end()));
    }
    {   // A short dataBuffer: the response array at its full count.
        ReadResult result;
        result.data.m_aStimulus = {7.0};
        // Half of the 24 response bytes arrive: element 0 whole and the real part of element 1,
        // whose imaginary part stays 0. The stimulus value set beforehand must be gone although
        // its block is not reached.
        ReadMemTrace(Cut(ThreePoints().Serialize(), 907 + 12 + 12), result);
        ASSERT_EQ(3u, result.data.m_aResponse.size());
        EXPECT_EQ(0.5f, result.data.m_aResponse[0].re);
        EXPECT_EQ(1.0f, result.data.m_aResponse[1].re);
        EXPECT_EQ(0.0f, result.data.m_aResponse[1].im);
        EXPECT_TRUE(result.data.m_aStimulus.empty());
    }
    {   // A refused stimulus count: the response array complete, stimulus empty.
        ReadResult result;
        // The stimulus count is judged after the response block has been read, so the three
        // response values survive the refusal.
        ReadMemTrace(WithCounts(2002, 3), result);
        EXPECT_EQ(3u, result.data.m_aResponse.size());
        EXPECT_TRUE(result.data.m_aStimulus.empty());
    }
}

TEST(MemTraceReader, NarrowElementsFillTheStartOfEachElementOnly)
{
    MemTraceFile file = MemTraceFile::Consistent({}, {});
    file.traceHeader = {2, 2, 0, 0, 4, 4};
    Bytes bytes = file.Serialize();
    const float response[2] = {1.5f, -2.5f};  // 4 bytes each: the real parts only
    const std::uint8_t stimulus[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Appended by hand because the model holds 8-byte elements. The response goes first, as in the
    // file.
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(response),
                 reinterpret_cast<const std::uint8_t*>(response) + 8);
    bytes.insert(bytes.end(), stimulus, stimulus + 8);
    ReadResult result;
    ReadMemTrace(bytes, result);
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(1.5f, result.data.m_aResponse[0].re);
    EXPECT_EQ(0.0f, result.data.m_aResponse[0].im);
    EXPECT_EQ(-2.5f, result.data.m_aResponse[1].re);
    EXPECT_EQ(0.0f, result.data.m_aResponse[1].im);
    std::uint64_t second = 0;
    std::memcpy(&second, &result.data.m_aStimulus[1], 8);
    // The second element receives bytes 5, 6, 7, 8 in its low half, which reads as 0x08070605 in
    // little-endian order, and its upper four bytes stay zero.
    EXPECT_EQ(0x08070605u, second);

    file.traceHeader = {2, 2, 0, 0, 0, 0};  // size 0: empty blocks, zero elements
    ReadResult zero;
    ReadMemTrace(file.Serialize(), zero);
    ASSERT_FALSE(zero.failed);
    EXPECT_EQ(0.0, zero.data.m_aStimulus[1]);
    EXPECT_EQ(0.0f, zero.data.m_aResponse[1].im);
}

// Gives each test its own folder and CTraceData. Write returns true on failure, and its message is
// then in data.m_strError.
class MemTraceWriter : public testing::Test {
protected:
    bool Write(const std::wstring& path, const MemTraceFile& file)
    {
        CTextToMemTrace writer(&data);
        return writer.WriteMemTrace(path, file.header, file.traceHeader, file.stimulus, file.response);
    }
    test::TempDir dir;
    CTraceData data;
};

TEST_F(MemTraceWriter, WritesTheBlocksBackToBackAndReplacesAnExistingFile)
{
    // Longer than the 967 bytes written over it, so a tail left from the old file would show in
    // the comparison.
    test::WriteFile(dir.File("a.mt1"), std::string(10000, 'x'));
    MemTraceFile file = ThreePoints();
    ASSERT_FALSE(Write(dir.WFile("a.mt1"), file));
    EXPECT_EQ(file.Serialize(), test::ReadFile(dir.File("a.mt1")));
    // Also shows that no helper file remains beside the target.
    EXPECT_EQ(std::vector<std::string>{"a.mt1"}, dir.Names());

    ReadResult result;
    ReadMemTrace(test::ReadFile(dir.File("a.mt1")), result);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(file.header, result.data.m_aHeaderBytes);
}

TEST_F(MemTraceWriter, EmptyPartsAreLeftOut)
{
    MemTraceFile file = MemTraceFile::Consistent({}, {});
    file.header.clear();
    ASSERT_FALSE(Write(dir.WFile("e.mt1"), file));
    const Bytes written = test::ReadFile(dir.File("e.mt1"));
    ASSERT_EQ(12u, written.size());
    EXPECT_EQ(0, std::memcmp(written.data(), &file.traceHeader, 12));
}

// The writer does not apply the reader's limit of 2001 points, so a successful write does not mean
// that the file can be opened again.
TEST_F(MemTraceWriter, WritesMoreThanTheReaderAccepts)
{
    MemTraceFile file = MemTraceFile::Consistent(std::vector<double>(2002, 1.0), std::vector<complexFloat>(2002));
    ASSERT_FALSE(Write(dir.WFile("big.mt1"), file));
    ReadResult result;
    ReadMemTrace(test::ReadFile(dir.File("big.mt1")), result);
    EXPECT_EQ(L"Invalid data m_uNofRespPoints = 2002 !", result.data.m_strError);
}

TEST_F(MemTraceWriter, AFolderThatIsMissingOrATargetThatIsAFolderIsAnOpenFailure)
{
    // The folder is created on both passes, and the second mkdir fails harmlessly because it
    // exists.
    for (const std::string name : {"missing/a.mt1", "folder"}) {
        ::mkdir(dir.File("folder").c_str(), 0755);
        // Without this, the message of the first pass could still be there in the second.
        data.m_strError.clear();
        EXPECT_TRUE(Write(dir.WFile(name), ThreePoints()));
        EXPECT_EQ(L"File open failed: " + dir.WFile(name) + L" !", data.m_strError);
    }
    EXPECT_EQ(std::vector<std::string>{"folder"}, dir.Names());
}

TEST_F(MemTraceWriter, AReadOnlyFileIsAnOpenFailureAndStaysAsItWas)
{
    const std::string old(50, 'o');
    test::WriteFile(dir.File("ro.mt1"), old);
    ::chmod(dir.File("ro.mt1").c_str(), 0444);
    ::chmod(dir.path().c_str(), 0777);
    // Permission bits do not stop root, so the write runs without privileges. The folder is open
    // to everyone, which leaves the file's own mode as the reason for the failure. The outcome
    // comes back as a number, 0 meaning that the write failed with the expected message.
    const int result = test::RunUnprivileged([&] {
        CTraceData unprivileged;
        CTextToMemTrace writer(&unprivileged);
        MemTraceFile file = ThreePoints();
        const bool failed = writer.WriteMemTrace(dir.WFile("ro.mt1"), file.header, file.traceHeader, file.stimulus,
                                                 file.response);
        return failed && unprivileged.m_strError == L"File open failed: " + dir.WFile("ro.mt1") + L" !" ? 0 : 1;
    });
    EXPECT_EQ(0, result);
    // In a folder writable by all, a read-only file could still be replaced by renaming another
    // over it, so the old contents are checked as well as the message.
    EXPECT_EQ(Bytes(old.begin(), old.end()), test::ReadFile(dir.File("ro.mt1")));
    EXPECT_EQ(std::vector<std::string>{"ro.mt1"}, dir.Names());
}

} // namespace
