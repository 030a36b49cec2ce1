// Hostile input: cut, oversized, inconsistent or plain junk files, and names
// that are not UTF-8. Each is refused with the reader's own message (or read
// as far as it is sound), never with a crash or a write past a buffer.

#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using test::Bytes;
using namespace std::string_literals;

Bytes Sample() { return test::ReadFile(QELCORVANE_SAMPLES_DIR "/resonator.mt1"); }

/// The sample with its instrument header lengthened to completeLength bytes.
Bytes SampleWithHeaderOf(std::uint32_t completeLength)
{
    Bytes sample = Sample();
    const std::uint32_t headerSize = completeLength - kHeaderSizeBase;
    std::memcpy(sample.data() + 891, &headerSize, sizeof headerSize);
    sample.insert(sample.begin() + 907, completeLength - 907, 0x5A);
    return sample;
}

// ------------------------------------------------------ memory-trace files

TEST(HostileMemTrace, EveryCutOfTheSampleFailsWithThePartWhereItWasCut)
{
    // The sample: 907 header bytes, memTraceHeader, 201 response and 201
    // stimulus values. Lengthened to 1000 header bytes, the cut can also fall
    // inside the complete header.
    for (std::uint32_t headerLength : {907u, 1000u}) {
        const Bytes whole = headerLength == 907 ? Sample() : SampleWithHeaderOf(headerLength);
        const std::size_t traceHeaderAt = headerLength, dataAt = traceHeaderAt + 12, stimulusAt = dataAt + 201 * 8;
        ASSERT_EQ(stimulusAt + 201 * 8, whole.size());

        test::TempDir dir;
        test::WriteFile(dir.File("whole.mt1"), whole);
        CTraceData data;
        CMemTraceToText toText(&data);
        ASSERT_FALSE(toText.OpenMemTrace(dir.WFile("whole.mt1"), false));
        const std::vector<std::wstring> lines = data.m_astrLines;

        for (std::size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "header " << headerLength << ", cut at " << length);
            // A new file each time: rewriting one in place makes ext4 flush it.
            ::unlink(dir.File("cut.mt1").c_str());
            test::WriteFile(dir.File("cut.mt1"), Bytes(whole.begin(), whole.begin() + length));
            const wchar_t* part = length < 907            ? L"versionIndependentQelHdr"
                                  : length < traceHeaderAt ? L"completeQelHdr"
                                  : length < dataAt        ? L"memTraceHeader"
                                  : length < stimulusAt    ? L"dataBuffer"
                                                           : L"stimulusBuffer";
            ASSERT_TRUE(toText.OpenMemTrace(dir.WFile("cut.mt1"), false));
            ASSERT_EQ(std::wstring(L"Error while reading ") + part + L" !", data.m_strError);
            ASSERT_EQ(lines, data.m_astrLines);  // the previous trace's text stays
        }
    }
}

struct ElementSizeCase {
    std::uint16_t size;
    const wchar_t* message;  // nullptr: read
};

void PrintTo(const ElementSizeCase& c, std::ostream* out) { *out << "element size " << c.size; }

class HostileElementSize : public testing::TestWithParam<ElementSizeCase> {};

TEST_P(HostileElementSize, IsReadIntoTheStartOfEachElementOrRefused)
{
    const std::uint16_t size = GetParam().size;
    for (bool ofResponse : {true, false}) {
        SCOPED_TRACE(ofResponse ? "response" : "stimulus");
        // Three values in each block; the block under test has elements of
        // `size` bytes 1, 2, 3, ..., the other one the usual 8 bytes.
        test::MemTraceFile file = test::MemTraceFile::Consistent({1e9, 2e9, 3e9}, {{1, 2}, {3, 4}, {5, 6}});
        (ofResponse ? file.traceHeader.m_uRespElemSize : file.traceHeader.m_uStimElemSize) = size;
        Bytes bytes = file.header;
        const auto* traceHeader = reinterpret_cast<const std::uint8_t*>(&file.traceHeader);
        bytes.insert(bytes.end(), traceHeader, traceHeader + 12);
        Bytes narrow(std::size_t{3} * std::min<std::size_t>(size, 64));  // enough for the refusals
        for (std::size_t i = 0; i < narrow.size(); ++i)
            narrow[i] = static_cast<std::uint8_t>(i + 1);
        const auto* response = reinterpret_cast<const std::uint8_t*>(file.response.data());
        const auto* stimulus = reinterpret_cast<const std::uint8_t*>(file.stimulus.data());
        if (ofResponse) {
            bytes.insert(bytes.end(), narrow.begin(), narrow.end());
            bytes.insert(bytes.end(), stimulus, stimulus + 24);
        } else {
            bytes.insert(bytes.end(), response, response + 24);
            bytes.insert(bytes.end(), narrow.begin(), narrow.end());
        }

        test::TempDir dir;
        test::WriteFile(dir.File("t.mt1"), bytes);
        CTraceData data;
        const bool failed = CMemTraceToText(&data).OpenMemTrace(dir.WFile("t.mt1"), false);
        if (GetParam().message) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(std::wstring(L"Invalid data ") + (ofResponse ? L"m_uRespElemSize" : L"m_uStimElemSize") +
                          L" = " + GetParam().message + L" !",
                      data.m_strError);
            continue;
        }
        ASSERT_FALSE(failed) << WideToUtf8(data.m_strError);
        ASSERT_EQ(3u, data.m_aResponse.size());
        ASSERT_EQ(3u, data.m_aStimulus.size());
        const auto* read = ofResponse ? reinterpret_cast<const std::uint8_t*>(data.m_aResponse.data())
                                      : reinterpret_cast<const std::uint8_t*>(data.m_aStimulus.data());
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t b = 0; b < 8; ++b) {
                const std::uint8_t expected = b < size ? narrow[i * size + b] : 0;
                EXPECT_EQ(expected, read[i * 8 + b]) << "element " << i << " byte " << b;
            }
        }
        // The other block was read from the right place.
        if (ofResponse)
            EXPECT_EQ(file.stimulus, data.m_aStimulus);
        else
            EXPECT_EQ(0, std::memcmp(file.response.data(), data.m_aResponse.data(), 24));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileElementSize,
                         testing::Values(ElementSizeCase{0, nullptr}, ElementSizeCase{1, nullptr},
                                         ElementSizeCase{7, nullptr}, ElementSizeCase{8, nullptr},
                                         ElementSizeCase{9, L"9"}, ElementSizeCase{65535, L"65535"}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

TEST(HostileMemTrace, TheWriterWritesNarrowElementsAsTheReaderReadsThem)
{
    // Element size 0 once handed memcpy a null destination.
    for (std::uint16_t size : {0, 1, 7, 8}) {
        SCOPED_TRACE(testing::Message() << "element size " << size);
        test::TempDir dir;
        CTraceData data;
        memTraceHeader header{3, 3, 0, 0, size, size};
        const std::vector<double> stimulus{1.25, -2.5, 1e300};
        const std::vector<complexFloat> response{{1, 2}, {3, 4}, {-5, 0.5}};
        const Bytes headerBytes = test::HeaderBytes(907);
        ASSERT_FALSE(CTextToMemTrace(&data).WriteMemTrace(dir.WFile("t.mt1"), headerBytes, header, stimulus, response));
        EXPECT_EQ(907u + 12 + 2 * 3 * size, test::ReadFile(dir.File("t.mt1")).size());

        ASSERT_FALSE(CMemTraceToText(&data).OpenMemTrace(dir.WFile("t.mt1"), false));
        for (std::size_t i = 0; i < 3; ++i) {
            double expectedStimulus = 0;
            complexFloat expectedResponse;
            std::memcpy(&expectedStimulus, &stimulus[i], size);
            std::memcpy(&expectedResponse, &response[i], size);
            EXPECT_EQ(0, std::memcmp(&expectedStimulus, &data.m_aStimulus[i], 8)) << i;
            EXPECT_EQ(0, std::memcmp(&expectedResponse, &data.m_aResponse[i], 8)) << i;
        }
    }
}

TEST(HostileMemTrace, AFrequencyNearTheLargestDoubleComesBackFromTheTextAsInfinity)
{
    // Ten digits of 1.7976931348623157e308 round up past the largest double;
    // reading that text gives infinity, as the C library's reading does. The
    // fuzz targets found it; a second trip then keeps "inf".
    test::TempDir dir;
    test::WriteFile(dir.File("t.mt1"),
                    test::MemTraceFile::Consistent({-1.7976931348623157e308, 1.7976931344e308}, {{1, 2}, {3, 4}})
                        .Serialize());
    CTraceData data;
    ASSERT_FALSE(CMemTraceToText(&data).OpenMemTrace(dir.WFile("t.mt1"), false));
    EXPECT_EQ(L"-1.797693135e+308; +1.000000e+000; +2.000000e+000\r\n", data.m_astrLines[2]);
    EXPECT_EQ(L"1.797693134e+308; +3.000000e+000; +4.000000e+000\r\n", data.m_astrLines[3]);
    CTraceData parsed;
    ASSERT_FALSE(CTextToMemTrace(&parsed).ParseTextLines(data.m_astrLines, parsed.m_traceHeader, parsed.m_aStimulus,
                                                          parsed.m_aResponse));
    EXPECT_EQ(-HUGE_VAL, parsed.m_aStimulus[0]);
    EXPECT_EQ(1.797693134e308, parsed.m_aStimulus[1]);
}

struct CountCase {
    const char* name;
    std::uint16_t stimulusCount;
    std::uint16_t responseCount;
    const wchar_t* message;  // nullptr: read
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class HostileCounts : public testing::TestWithParam<CountCase> {};

TEST_P(HostileCounts, AreCheckedBeforeAnythingIsAllocatedOrRead)
{
    // The file holds no values at all: a count is refused for its size before
    // a block is read, so the short block never comes into it.
    test::MemTraceFile file = test::MemTraceFile::Consistent({}, {});
    file.traceHeader.m_uNofStimPoints = GetParam().stimulusCount;
    file.traceHeader.m_uNofRespPoints = GetParam().responseCount;
    const bool fits = GetParam().message == nullptr;
    if (fits) {
        file.stimulus.assign(GetParam().stimulusCount, 1e9);
        file.response.assign(GetParam().responseCount, complexFloat{0.5f, -0.5f});
    }
    test::TempDir dir;
    test::WriteFile(dir.File("t.mt1"), file.Serialize());
    CTraceData data;
    const bool failed = CMemTraceToText(&data).OpenMemTrace(dir.WFile("t.mt1"), false);
    if (fits) {
        EXPECT_FALSE(failed);
        EXPECT_EQ(GetParam().responseCount + 2u, data.m_astrLines.size());
    } else {
        EXPECT_TRUE(failed);
        EXPECT_EQ(GetParam().message, data.m_strError);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileCounts,
    testing::Values(CountCase{"BothAtTheLimit", 2001, 2001, nullptr},
                    CountCase{"FactorTwoAtTheLimit", 1000, 2000, nullptr},
                    CountCase{"ResponseOnePast", 2001, 2002, L"Invalid data m_uNofRespPoints = 2002 !"},
                    CountCase{"ResponseLargest", 1, 65535, L"Invalid data m_uNofRespPoints = 65535 !"},
                    CountCase{"StimulusLargest", 65535, 0, L"Invalid data m_uNofStimPoints = 65535 !"},
                    CountCase{"BothLargest", 65535, 65535, L"Invalid data m_uNofRespPoints = 65535 !"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileMemTrace, AHeaderSizeThatWrapsWhen891IsAddedIsRefusedWithTheWholeSum)
{
    // In 32 bits the first three sums would wrap to 0, 16 and 890: lengths
    // the reader would accept.
    const std::pair<std::uint32_t, const wchar_t*> cases[] = {
        {0xFFFFFC85u, L"Invalid data uHdrSize = 4294967296 !"},
        {0xFFFFFC95u, L"Invalid data uHdrSize = 4294967312 !"},
        {0xFFFFFFFFu, L"Invalid data uHdrSize = 4294968186 !"},
        {0x80000000u, L"Invalid data uHdrSize = 2147484539 !"},
    };
    for (const auto& [headerSize, message] : cases) {
        Bytes bytes = Sample();
        std::memcpy(bytes.data() + 891, &headerSize, sizeof headerSize);
        test::TempDir dir;
        test::WriteFile(dir.File("t.mt1"), bytes);
        CTraceData data;
        EXPECT_TRUE(CMemTraceToText(&data).OpenMemTrace(dir.WFile("t.mt1"), false));
        EXPECT_EQ(message, data.m_strError);
        EXPECT_TRUE(data.m_aHeaderBytes.empty());
    }
}

// ---------------------------------------------------------------- text files

std::string DataLines(std::size_t count)
{
    std::string text;
    text.reserve(count * 11);
    for (std::size_t i = 0; i < count; ++i)
        text += "1e9; 1; 2\r\n";
    return text;
}

const std::string kFactor1Text = "# DataVersStimFactor = 1\r\n";

/// A text of exactly `size` bytes: the factor line, a comment line padded to
/// fill the file, one data line.
/// A text of `size` bytes, most of them blanks after a comment (trimmed, so
/// not kept).
std::string TextOfSize(std::uint64_t size)
{
    const std::string data = "1e9; 1; 2\r\n";
    std::string text = kFactor1Text + "# x";
    text.append(size - text.size() - 2 - data.size(), ' ');
    return text + "\r\n" + data;
}

/// A text whose kept lines hold `characters` characters in all, in comment
/// lines of 1000 before one data line.
std::string TextKeeping(std::size_t characters)
{
    const std::string data = "1e9; 1; 2\r\n";
    std::string text = kFactor1Text;
    characters -= kFactor1Text.size() - 2 + data.size() - 2;
    for (; characters > 1000; characters -= 1000)
        text += "#" + std::string(999, 'x') + "\r\n";
    text += "#" + std::string(characters - 1, 'x') + "\r\n";
    return text + data;
}

struct SizeCase {
    const char* name;
    std::string (*text)();
    const wchar_t* message; // nullptr: read and parsed
    std::size_t linesKept;  // 0: refused, the previous lines stay
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class HostileTextSize : public testing::TestWithParam<SizeCase> {};

// Refused texts are refused whole, as soon as that is certain and before they
// are held in memory: the previous trace's lines stay, so that no part of the
// file can be saved over all of it.
TEST_P(HostileTextSize, IsReadWholeOrRefusedWithoutReplacingTheLines)
{
    const SizeCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir.File("t.txt"), c.text());
    CTraceData data;
    const std::vector<std::wstring> previous = {L"# DataVersStimFactor = 1\r\n", L"# previous\r\n"};
    data.m_astrLines = previous;
    CTextToMemTrace reader(&data);

    const bool failed = reader.ReadTextFile(dir.WFile("t.txt"), data.m_astrLines, data.m_traceHeader,
                                            data.m_aStimulus, data.m_aResponse);

    if (c.message == nullptr) {
        EXPECT_FALSE(failed);
        EXPECT_EQ(L"", data.m_strError);
        EXPECT_EQ(c.linesKept, data.m_astrLines.size());
    } else {
        EXPECT_TRUE(failed);
        EXPECT_EQ(c.message, data.m_strError);
        EXPECT_EQ(previous, data.m_astrLines);
    }
    EXPECT_LE(data.m_aResponse.size(), 65535u);
    EXPECT_EQ(data.m_aResponse.size(), std::size_t{data.m_traceHeader.m_uNofRespPoints});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTextSize,
    testing::Values(
        SizeCase{"TheMostDataLines", [] { return kFactor1Text + DataLines(65535); }, nullptr, 65536},
        SizeCase{"OneDataLineTooMany", [] { return kFactor1Text + DataLines(65536); },
                 L"Invalid data more than 65535 data lines !", 0},
        SizeCase{"AMillionDataLines", [] { return kFactor1Text + DataLines(1'000'000); },
                 L"Invalid data more than 65535 data lines !", 0},
        // The message is the one the whole text would give: the first fault.
        SizeCase{"AMissingNumberBeforeTooManyLines", [] { return kFactor1Text + "1e9;\r\n" + DataLines(100'000); },
                 L"Invalid data realPart at line 1 !", 0},
        SizeCase{"AtTheSizeLimit", [] { return TextOfSize(kMaxTextFileBytes); }, nullptr, 3},
        SizeCase{"OneByteOverTheSizeLimit", [] { return TextOfSize(kMaxTextFileBytes + 1); },
                 L"Invalid data file larger than 16 MiB !", 0},
        // Lines are held four bytes a character: their characters are bounded too.
        SizeCase{"KeepingTheMostCharacters", [] { return TextKeeping(kMaxKeptTextCharacters); }, nullptr, 8391},
        SizeCase{"KeepingOneCharacterTooMany", [] { return TextKeeping(kMaxKeptTextCharacters + 1); },
                 L"Invalid data lines longer than 8 Mi characters in all !", 0},
        SizeCase{"ALineOf50Megabytes",
                 [] { return kFactor1Text + "1" + std::string(50'000'000, '0') + "; 0.5; -0.25\n"; },
                 L"Invalid data file larger than 16 MiB !", 0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct JunkCase {
    const char* name;
    std::string (*bytes)();
    const wchar_t* message;
};

void PrintTo(const JunkCase& c, std::ostream* out) { *out << c.name; }

class HostileJunkText : public testing::TestWithParam<JunkCase> {};

TEST_P(HostileJunkText, FailsWithAMessageThroughTheWholeOpen)
{
    test::TempDir dir;
    test::WriteFile(dir.File("junk.txt"), GetParam().bytes());
    test::WriteFile(dir.File("junk.mtrhdr"), test::HeaderBytes(907));
    CTraceData data;
    data.m_astrLines = {L"previous\r\n"};
    EXPECT_TRUE(CTextToMemTrace(&data).OpenText(dir.WFile("junk.txt"), 1, true));
    EXPECT_EQ(GetParam().message, data.m_strError);
    EXPECT_FALSE(test::Exists(dir.File("junk.mt1")));  // no copy of a text that failed
}

std::string Random64k()
{
    std::string bytes(65536, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileJunkText,
    testing::Values(
        JunkCase{"MemoryTraceFile",
                 [] {
                     const Bytes sample = Sample();
                     return std::string(sample.begin(), sample.end());
                 },
                 L"Error while reading DataVersStimFactor= not found !"},
        JunkCase{"EveryByteValueFromZero",
                 [] {
                     std::string bytes;
                     for (int i = 0; i < 65536; ++i)
                         bytes += static_cast<char>(i);
                     return bytes;
                 },
                 L"Error while reading DataVersStimFactor= not found !"},
        JunkCase{"Random", Random64k, L"Error while reading DataVersStimFactor= not found !"},
        JunkCase{"HighBytes", [] { return std::string(65536, '\xFF'); },
                 L"Error while reading DataVersStimFactor= not found !"},
        JunkCase{"OnlyLineBreaks", [] { return std::string(65536, '\n'); },
                 L"Error while reading DataVersStimFactor= not found !"},
        JunkCase{"OnlyComments", [] { return std::string(20000, '#') + "\n#\n#\n"; },
                 L"Error while reading DataVersStimFactor= not found !"},
        JunkCase{"FactorThenJunk", [] { return "# DataVersStimFactor = 2\n" + Random64k(); },
                 L"Invalid data realPart at line 1 !"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ControlByteCase {
    const char* name;
    std::string text;
    std::vector<std::wstring> lines;
    std::vector<double> stimulus;
    const wchar_t* message;
};

void PrintTo(const ControlByteCase& c, std::ostream* out) { *out << c.name; }

class ControlBytesInText : public testing::TestWithParam<ControlByteCase> {};

TEST_P(ControlBytesInText, EndTheTextOrStayInTheLine)
{
    test::TempDir dir;
    test::WriteFile(dir.File("t.txt"), GetParam().text);
    CTraceData data;
    // Whether the read fails is not what this pins: the lines, values and message are.
    static_cast<void>(CTextToMemTrace(&data).ReadTextFile(dir.WFile("t.txt"), data.m_astrLines, data.m_traceHeader,
                                                          data.m_aStimulus, data.m_aResponse));
    EXPECT_EQ(GetParam().lines, data.m_astrLines);
    EXPECT_EQ(GetParam().stimulus, data.m_aStimulus);
    EXPECT_EQ(GetParam().message, data.m_strError);
}

const std::wstring kFactor1 = L"# DataVersStimFactor = 1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlBytesInText,
    testing::Values(
        // A NUL inside a token ends the number there, like any other character.
        ControlByteCase{"NulInsideANumber",
                        "# DataVersStimFactor = 1\n1e9; 1; 2\n2\0" "5e9; 3; 4\n"s,
                        {kFactor1, L"1e9; 1; 2\r\n", L"2\0" L"5e9; 3; 4\r\n"s},
                        {1e9, 2},
                        L""},
        ControlByteCase{"NulAtALineStartEndsTheText",
                        "# DataVersStimFactor = 1\n1e9; 1; 2\n2e9; 3; 4\n\0 3e9; 5; 6\n"s,
                        {kFactor1, L"1e9; 1; 2\r\n", L"2e9; 3; 4\r\n"},
                        {1e9, 2e9},
                        L""},
        ControlByteCase{"SubInsideALineEndsTheText",
                        "# DataVersStimFactor = 1\n1e9; 1; 2\n2e9; 3\x1A; 4\n3e9; 5; 6\n",
                        {kFactor1, L"1e9; 1; 2\r\n", L"2e9; 3\r\n"},
                        {1e9},
                        L"Invalid data imagPart at line 2 !"},
        ControlByteCase{"SubInsideTheFactorLine",
                        "# DataVers\x1AStimFactor = 1\n1e9; 1; 2\n",
                        {L"# DataVers\r\n"},
                        {},
                        L"Error while reading DataVersStimFactor= not found !"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ names

TEST(HostileNames, NamesThatAreNotUtf8AreWrittenReadAndReportedByteForByte)
{
    test::TempDir dir;
    const std::string folder = dir.path() + "/";
    test::WriteFile(folder + "r\xE9s\xFF.MT2", Sample());

    // Opening with the text copy derives the text and side names from the raw bytes.
    CTraceData data;
    ASSERT_FALSE(CMemTraceToText(&data).OpenMemTrace(test::Wide(folder + "r\xE9s\xFF.MT2"), true));
    EXPECT_TRUE(test::Exists(folder + "r\xE9s\xFF.txt"));
    EXPECT_TRUE(test::Exists(folder + "r\xE9s\xFF.mtrhdr"));

    CTraceData text;
    ASSERT_FALSE(CTextToMemTrace(&text).OpenText(test::Wide(folder + "r\xE9s\xFF.txt"), 5, true));
    EXPECT_EQ(data.m_astrLines, text.m_astrLines);
    CTraceData copy;
    ASSERT_FALSE(CMemTraceToText(&copy).OpenMemTrace(test::Wide(folder + "r\xE9s\xFF.mt5"), false));
    EXPECT_EQ(data.m_aHeaderBytes, copy.m_aHeaderBytes);
    EXPECT_EQ(data.m_astrLines, copy.m_astrLines);

    // A half sequence (0xC3 followed by an ASCII byte) names a file that does
    // not exist: the message names it as given.
    const std::wstring missing = test::Wide(folder + "\xC3(.mt1");
    EXPECT_TRUE(CMemTraceToText(&data).OpenMemTrace(missing, false));
    EXPECT_EQ(L"File open failed: " + missing + L" !", data.m_strError);
    EXPECT_EQ(folder + "\xC3(.mt1", WideToPathBytes(missing));
    EXPECT_EQ((std::vector<std::string>{"r\xE9s\xFF.MT2", "r\xE9s\xFF.mt5", "r\xE9s\xFF.mtrhdr", "r\xE9s\xFF.txt"}),
              dir.Names());
}

} // namespace

namespace {

TEST(HostileNames, ControlCharactersAreEscapedForTerminalsAndBoxes)
{
    struct Case {
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {L"plain/a b\\c.mt1", L"plain/a b\\c.mt1"},  // nothing to escape: as it is, backslash too
        {L"x\r\x1b[2Jy.mt1", L"x\\r\\033[2Jy.mt1"},
        {L"a\\b\n", L"a\\\\b\\n"},                   // with escapes, backslashes double
        {std::wstring(L"\0\a\t\x7f", 4), L"\\000\\a\\t\\177"},
        {L"c1\x9b" L"31m", L"c1\\23331m"},            // C1 control (CSI)
        {L"raw\xDC9B" L"byte\xDCE9", L"raw\\233byte\xDCE9"},  // the raw byte 0x9B of a name that is not UTF-8
        {L"\u00e9\u4e2d", L"\u00e9\u4e2d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlCharacters(c.text), c.shown);
}

} // namespace
