/*
 * Drives the conversion between trace arrays and text in both directions, from token cutting and
 * single lines up to whole files. Most tests fill a Converters object, call one of its wrappers
 * and then inspect the returned flag, the message in m_strError and the arrays or lines left
 * behind. What remains after a failure is checked as closely as the result of a success. The
 * parameterised tables hold the edge cases, and the round trip at the end joins building, writing,
 * reading and parsing.
 */
#include "core/trace_text.h"

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();

const std::wstring kFactor1 = L"# DataVersStimFactor = 1\r\n";
const std::wstring kFactor2 = L"# DataVersStimFactor = 2\r\n";
const std::wstring kColumns(kColumnLine);
const std::wstring kNotFound = L"Error while reading DataVersStimFactor= not found !";
const std::wstring kRelation = L"Invalid data Relation between NofLines and DataVersStimFactor does not fit !";

/// A data set with a converter of each kind, as the view holds them.
struct Converters {
    // Declared first so that it is constructed before the converters that receive its address. The
    // messages reach m_strError through that pointer, since the calls below do not pass it.
    CTraceData data;
    CMemTraceToText toText{&data};
    CTextToMemTrace toMemTrace{&data};

    // As in Build and Read, true means failure. The reason is then in data.m_strError, but a
    // message there does not by itself mean failure: a short file can leave one and still return
    // false.
    bool Parse(const Lines& lines)
    {
        return toMemTrace.ParseTextLines(lines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse);
    }
    bool Build()
    {
        return toText.BuildTextLines(data.m_aStimulus, data.m_aResponse, data.m_astrLines);
    }
    bool Read(const std::wstring& path)
    {
        return toMemTrace.ReadTextFile(path, data.m_astrLines, data.m_traceHeader, data.m_aStimulus,
                                       data.m_aResponse);
    }
};

Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Data lines with the frequencies 1, 2, ... and the parts (0.5, 0.25).
Lines DataLines(int count)
{
    Lines lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(std::to_wstring(i) + L"; 0.5; 0.25\r\n");
    return lines;
}

/// A folder of its own for each test, and files written into it.
class TempFolder : public testing::Test {
protected:
    std::wstring WriteFile(const std::string& name, const std::string& bytes)
    {
        test::WriteFile(m_folder.File(name), bytes);
        return m_folder.WFile(name);
    }

    test::TempDir m_folder;
};

// ------------------------------------------------------------- building

TEST(BuildTextLines, WritesFactorColumnAndOneLinePerResponseValue)
{
    Converters c;
    // Two frequencies and four response values give 4 / 2 = factor 2, so each frequency is written
    // on two lines in a row. The values include a negative zero, whose sign must survive, and the
    // exponents are expected with three digits.
    c.data.m_aStimulus = {1e9, 2e9};
    c.data.m_aResponse = {{0.25f, -0.125f}, {0.0f, 0.0f}, {-1.5f, 3e-5f}, {1e10f, -0.0f}};
    // Left in place to show that building replaces the lines instead of appending to them.
    c.data.m_astrLines = {L"old\r\n"};
    EXPECT_FALSE(c.Build());
    EXPECT_EQ((Lines{kFactor2, kColumns,
                     L"1.000000000e+009; +2.500000e-001; -1.250000e-001\r\n",
                     L"1.000000000e+009; +0.000000e+000; +0.000000e+000\r\n",
                     L"2.000000000e+009; -1.500000e+000; +3.000000e-005\r\n",
                     L"2.000000000e+009; +1.000000e+010; -0.000000e+000\r\n"}),
              c.data.m_astrLines);
    // 43 visible characters and CR LF.
    EXPECT_EQ(45u, kColumns.size());
    EXPECT_EQ(L"# DataVersStimFactor = 2\r\n", FactorLine(2));

    c.data.m_aStimulus = {1.5e9};
    c.data.m_aResponse = {{0.25f, -0.125f}};
    EXPECT_FALSE(c.Build());
    EXPECT_EQ((Lines{kFactor1, kColumns, L"1.500000000e+009; +2.500000e-001; -1.250000e-001\r\n"}),
              c.data.m_astrLines);
}

// The message quotes the integer quotient response / stimulus, even where the division leaves a
// remainder.
struct CountCase {
    std::size_t stimulus;
    std::size_t response;
    const wchar_t* message;
};

class BuildTextLinesCounts : public testing::TestWithParam<CountCase> {};

TEST_P(BuildTextLinesCounts, RefusesCountsOutsideTheRatioAndLeavesNoLines)
{
    Converters c;
    c.data.m_aStimulus.assign(GetParam().stimulus, 1.0);
    c.data.m_aResponse.resize(GetParam().response);
    c.data.m_astrLines = {L"old\r\n"};
    // A failed build overwrites an earlier message. Parsing differs: there a message about a bad
    // data line gives way to one already recorded.
    c.data.m_strError = L"earlier";
    EXPECT_TRUE(c.Build());
    EXPECT_EQ(GetParam().message, c.data.m_strError);
    EXPECT_TRUE(c.data.m_astrLines.empty());
}

// A quotient of 1 or 2 is not enough, because it must also divide evenly: 3 / 2 gives 1 but 1 * 2
// is not 3, and 2001 / 1000 gives 2 with one value left over. 15 / 5 divides evenly but 3 is no
// valid factor. Without stimulus values the quotient is reported as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildTextLinesCounts,
    testing::Values(CountCase{2, 3, L"Invalid data dataVersStimFactor = 1 !"},
                    CountCase{5, 15, L"Invalid data dataVersStimFactor = 3 !"},
                    CountCase{3, 0, L"Invalid data dataVersStimFactor = 0 !"},
                    // No stimulus values: no ratio at all.
                    CountCase{0, 0, L"Invalid data dataVersStimFactor = 0 !"},
                    CountCase{0, 4, L"Invalid data dataVersStimFactor = 0 !"},
                    // 2n + 1 values: the last one would have no frequency.
                    CountCase{2, 5, L"Invalid data dataVersStimFactor = 2 !"},
                    CountCase{1000, 2001, L"Invalid data dataVersStimFactor = 2 !"}));

TEST(BuildTextFileImage, IsTheLinesAsBytesAndOneNul)
{
    // Starts with foreign bytes to show that the old contents are dropped. Characters up to 0xFF
    // become the single byte of the same value.
    std::vector<std::uint8_t> image(5, 0xEE);
    BuildTextFileImage({L"ab\r\n", L"c\u00E9\u00FF\r\n"}, image);
    EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', '\r', '\n', 'c', 0xE9, 0xFF, '\r', '\n', 0}), image);

    // A character above 8 bits ends its line, CR LF included.
    BuildTextFileImage({std::wstring(L"a") + L'\u0100' + L"b\r\n", L"c\r\n"}, image);
    EXPECT_EQ((std::vector<std::uint8_t>{'a', 'c', '\r', '\n', 0}), image);

    // No lines give an image of size zero, without even the closing NUL.
    BuildTextFileImage({}, image);
    EXPECT_TRUE(image.empty());
}

// ------------------------------------------------------------- tokens

struct TokenCase {
    std::wstring line;
    Lines tokens;
};

class TokenCutting : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenCutting, CutsAtRunsOfSemicolonsAndBlanks)
{
    // An empty token marks the end. Runs of separators are skipped as a whole, so no empty token
    // arises between two values and the loop can stop at the first one. Calling Next again after
    // the end must stay harmless, which the last check covers.
    BasicTokenCutter<wchar_t> cutter(GetParam().line);
    Lines tokens;
    for (std::wstring_view token = cutter.Next(); !token.empty(); token = cutter.Next())
        tokens.emplace_back(token);
    EXPECT_EQ(GetParam().tokens, tokens);
    EXPECT_TRUE(cutter.Next().empty());
}

// Only semicolons and blanks separate. Tab, CR and LF stay in the token, so "1e9; 0.5;\r\n" has a
// third token made of the line end alone, which the parser then has to treat as a missing number.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenCutting,
    testing::Values(TokenCase{L"1;;2;3", {L"1", L"2", L"3"}},
                    TokenCase{L"1.5e9; +2.5e-1; -1.25e-1\r\n", {L"1.5e9", L"+2.5e-1", L"-1.25e-1\r\n"}},
                    TokenCase{L"1e9; 0.5;\r\n", {L"1e9", L"0.5", L"\r\n"}},
                    TokenCase{L" ;; a b;", {L"a", L"b"}},
                    TokenCase{L"\ta\r\n", {L"\ta\r\n"}},
                    TokenCase{L" ;; ; ", {}},
                    TokenCase{L"", {}}));

// ------------------------------------------------------------- factor lines

struct FactorCase {
    Lines block;
    bool fails;
    std::wstring message;
    std::size_t stimulusCount;  // of four data lines: 2 with factor 2, 4 with factor 1
};

class FactorLines : public testing::TestWithParam<FactorCase> {};

// Puts four clean data lines after each block, so that the stimulus count shows which factor was
// used. Without a valid factor the parse fails but still stores all four lines as if the factor
// were 1.
TEST_P(FactorLines, SetTheFactorOrReplaceTheMessage)
{
    Converters c;
    // The message a short file leaves before parsing. A valid factor lets it stand, while a
    // missing or invalid one replaces it.
    c.data.m_strError = L"Invalid data file to short !";
    const bool failed = c.Parse(Concat(GetParam().block, DataLines(4)));
    EXPECT_EQ(GetParam().fails, failed);
    EXPECT_EQ(GetParam().message, c.data.m_strError);
    EXPECT_EQ(GetParam().stimulusCount, c.data.m_aStimulus.size());
    EXPECT_EQ(4u, c.data.m_aResponse.size());
}

const std::wstring kShort = L"Invalid data file to short !";

// The number is taken after "=", so "1 = 2" means 2, and it is read as an integer, so 2.5 means 2.
// The keyword is case-sensitive. A factor of 0 is reported as not found, other invalid numbers are
// quoted, and a number too large for int is quoted as 2147483647. When no line is valid the last
// one supplies the number: 0 followed by 3 reports 3.
INSTANTIATE_TEST_SUITE_P(
    Table, FactorLines,
    testing::Values(
        FactorCase{{kFactor2, kColumns}, false, kShort, 2},
        FactorCase{{kColumns, L"# a note\r\n", kFactor2}, false, kShort, 2},
        FactorCase{{L"# DataVersStimFactor = 2.5\r\n"}, false, kShort, 2},
        FactorCase{{L"# DataVersStimFactor=1\r\n"}, false, kShort, 4},
        FactorCase{{L"#x DataVersStimFactor 1 = 2\r\n"}, false, kShort, 2},
        FactorCase{{L"# dataversstimfactor = 1\r\n"}, true, kNotFound, 4},
        FactorCase{{L"# DataVersStimFactor 2\r\n"}, true, kNotFound, 4},
        FactorCase{{kColumns}, true, kNotFound, 4},
        FactorCase{{}, true, kNotFound, 4},
        FactorCase{{L"# DataVersStimFactor = 0\r\n"}, true, kNotFound, 4},
        FactorCase{{L"# DataVersStimFactor = 3\r\n"}, true, L"Invalid data dataVersStimFactor = 3 !", 4},
        FactorCase{{L"# DataVersStimFactor = -1\r\n"}, true, L"Invalid data dataVersStimFactor = -1 !", 4},
        FactorCase{{L"# DataVersStimFactor = 99999999999\r\n"}, true,
                   L"Invalid data dataVersStimFactor = 2147483647 !", 4},
        // Several factor lines: the first one holding 1 or 2 counts.
        FactorCase{{kFactor2, kFactor1}, false, kShort, 2},
        FactorCase{{L"# DataVersStimFactor = 3\r\n", kFactor1}, false, kShort, 4},
        FactorCase{{kFactor1, L"# DataVersStimFactor = 0\r\n"}, false, kShort, 4},
        FactorCase{{L"# DataVersStimFactor = 0\r\n", L"# DataVersStimFactor = 3\r\n"}, true,
                   L"Invalid data dataVersStimFactor = 3 !", 4}));

// ------------------------------------------------------------- data lines

struct DataCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    Lines lines;
    bool fails;
    std::wstring message;
    std::vector<double> stimulus;
    std::vector<complexFloat> response;
};

class DataLinesParse : public testing::TestWithParam<DataCase> {};

TEST_P(DataLinesParse, StoreValuesAndRecordTheFirstMessage)
{
    const DataCase& p = GetParam();
    Converters c;
    // Non-zero garbage in the header and stale array entries make sure that parsing sets the
    // reserved fields and element sizes itself and replaces the arrays.
    std::memset(&c.data.m_traceHeader, 0xAB, sizeof c.data.m_traceHeader);
    c.data.m_aStimulus = {7.0, 7.0, 7.0};
    c.data.m_aResponse.resize(9);
    EXPECT_EQ(p.fails, c.Parse(p.lines));
    EXPECT_EQ(p.message, c.data.m_strError);
    EXPECT_EQ(p.stimulus, c.data.m_aStimulus);
    ASSERT_EQ(p.response.size(), c.data.m_aResponse.size());
    // Equality treats -0.0f and 0.0f as the same, so this loop does not check the sign of a zero.
    // The round-trip test does so with signbit.
    for (std::size_t i = 0; i < p.response.size(); ++i) {
        EXPECT_EQ(p.response[i].re, c.data.m_aResponse[i].re) << i;
        EXPECT_EQ(p.response[i].im, c.data.m_aResponse[i].im) << i;
    }
    // The fields are packed: read them by value ("+"), not through a reference.
    const memTraceHeader& h = c.data.m_traceHeader;
    EXPECT_EQ(static_cast<int>(p.stimulus.size()), +h.m_uNofStimPoints);
    EXPECT_EQ(static_cast<int>(p.response.size()), +h.m_uNofRespPoints);
    EXPECT_EQ(0, +h.m_uReserved4);
    EXPECT_EQ(0, +h.m_uReserved6);
    // Eight bytes are one double for a stimulus value, and two floats for a response value.
    EXPECT_EQ(8, +h.m_uStimElemSize);
    EXPECT_EQ(8, +h.m_uRespElemSize);
}

// A token without digits reads as 0, but one that is absent or only a line end is missing. That is
// why "# some note" after the first data line is stored as a line of zeros. The first bad line is
// dropped only when it records its message: in twoBadLines "4; 5" is dropped and "6" is stored
// with zero parts, while in factorMessageStandsOverBadLines a message already exists and "1; 2" is
// stored as {2, 0}. A value beyond the float range, such as 1e39, becomes infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, DataLinesParse,
    testing::Values(
        DataCase{"clean", {kFactor1, kColumns, L"1e9; 0.5; -0.25\r\n", L"2e9; 0.1; 1e39"}, false, L"",
                 {1e9, 2e9}, {{0.5f, -0.25f}, {0.1f, kInfF}}},
        DataCase{"factor2UsesOddLinesFrequency",
                 {kFactor2, L"1; 1; 2\r\n", L"9; 3; 4\r\n", L"2; 5; 6\r\n", L"9; 7; 8\r\n"}, false, L"",
                 {1, 2}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
        DataCase{"tenSignificantDigitsKept", {kFactor1, L"1.234567890e+009; +1.234568e-001; -0.000000e+000\r\n"},
                 false, L"", {1.23456789e9}, {{0.1234568f, -0.0f}}},
        // U+013B and U+0120 end the number they stand in, and cut no token
        // (their low bytes are ";" and " ").
        DataCase{"wideCharactersAreNoSeparators", {kFactor1, std::wstring(L"1e9\u013B5; 2\u01203; 4\r\n")}, false,
                 L"", {1e9}, {{2, 4}}},
        DataCase{"tokensAfterTheThirdIgnored", {kFactor1, L"1;2;3;4;5\r\n"}, false, L"", {1}, {{2, 3}}},
        DataCase{"commentAfterData", {kFactor1, L"1; 2; 3\r\n", L"# some note\r\n"}, false, L"", {1, 0},
                 {{2, 3}, {0, 0}}},
        DataCase{"imagMissingAfterSemicolon", {kFactor1, L"1e9; 0.5;\r\n"}, true,
                 L"Invalid data imagPart at line 1 !", {}, {}},
        DataCase{"imagMissing", {kFactor1, L"1e9; 0.5"}, true, L"Invalid data imagPart at line 1 !", {}, {}},
        DataCase{"realMissing", {kFactor1, L"1e9\r\n"}, true, L"Invalid data realPart at line 1 !", {}, {}},
        DataCase{"frequencyMissing", {kFactor1, L" ;; ;\r\n"}, true, L"Invalid data frequency at line 1 !", {}, {}},
        // The second bad line is stored with zeros; line numbers count after the block.
        DataCase{"twoBadLines",
                 {kColumns, kFactor1, L"# note\r\n", L"1; 2; 3\r\n", L"4; 5\r\n", L"6\r\n", L"7; 8; 9\r\n"}, true,
                 L"Invalid data imagPart at line 2 !", {1, 6, 7}, {{2, 3}, {0, 0}, {8, 9}}},
        DataCase{"factor2OddLines", {kFactor2, L"1; 2; 3\r\n", L"1; 4; 5\r\n", L"2; 6; 7\r\n"}, true, kRelation,
                 {1, 2}, {{2, 3}, {4, 5}, {6, 7}}},
        DataCase{"commentsOnly", {kFactor1, kColumns}, true, kRelation, {}, {}},
        DataCase{"noLines", {}, true, kNotFound, {}, {}},
        DataCase{"factorMessageStandsOverBadLines", {L"# DataVersStimFactor = 4\r\n", L"1; 2\r\n"}, true,
                 L"Invalid data dataVersStimFactor = 4 !", {1}, {{2, 0}}}),
    [](const testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

// 65535 is the largest value of a 16-bit count. One line more must fail with the arrays and header
// counts held at 65535, where a wrapped count would read 0.
TEST(ParseTextLines, RefusesMoreThan65535DataLinesWithoutWrappingTheCounts)
{
    Converters c;
    Lines lines = Concat({kFactor1}, DataLines(65535));
    EXPECT_FALSE(c.Parse(lines));
    EXPECT_EQ(65535, +c.data.m_traceHeader.m_uNofRespPoints);

    lines.push_back(L"1; 2; 3\r\n");
    EXPECT_TRUE(c.Parse(lines));
    EXPECT_EQ(L"Invalid data more than 65535 data lines !", c.data.m_strError);
    EXPECT_EQ(65535, +c.data.m_traceHeader.m_uNofStimPoints);
    EXPECT_EQ(65535, +c.data.m_traceHeader.m_uNofRespPoints);
    EXPECT_EQ(65535u, c.data.m_aResponse.size());

    // An earlier message stands.
    c.data.m_strError.clear();
    lines[1] = L"1\r\n";
    EXPECT_TRUE(c.Parse(lines));
    EXPECT_EQ(L"Invalid data realPart at line 1 !", c.data.m_strError);
}

// ------------------------------------------------------------- reading files

class ReadTextFile : public TempFolder {};

// Opening fails before anything is parsed, so the old stimulus value survives while the old text
// lines are cleared.
TEST_F(ReadTextFile, MissingFileFailsWithItsPathAndKeepsTheArrays)
{
    Converters c;
    c.data.m_astrLines = {L"old\r\n"};
    c.data.m_aStimulus = {5.0};
    const std::wstring path = m_folder.WFile("missing.txt");
    EXPECT_TRUE(c.Read(path));
    EXPECT_EQ(L"File open failed: " + path + L" !", c.data.m_strError);
    EXPECT_TRUE(c.data.m_astrLines.empty());
    EXPECT_EQ(std::vector<double>{5.0}, c.data.m_aStimulus);
}

TEST_F(ReadTextFile, UntidyFileReadsLikeTheCleanOne)
{
    // The expected form after reading: blank lines gone, both ends trimmed and each line closed
    // with CR LF, whatever its line end was in the file.
    const Lines clean = {kFactor1, kColumns, L"1e9; 0.5; 0.25\r\n", L"2e9; x\u00E9; 0\r\n", L"3e9; 1; 2\r\n"};
    // LF alone, blanks, tabs and no-break spaces at both ends, blank lines,
    // no line end at the end.
    const std::string untidy = "  # DataVersStimFactor = 1\t\n"
                               "\n"
                               " \t\xA0\r\n"
                               "\xA0# frequency;      real-part;      imag_part\n"
                               "1e9; 0.5; 0.25   \r\n"
                               "\v\f2e9; x\xE9; 0\xA0\n"
                               "\n"
                               "3e9; 1; 2";
    Converters c;
    EXPECT_FALSE(c.Read(WriteFile("untidy.txt", untidy)));
    EXPECT_EQ(clean, c.data.m_astrLines);
    EXPECT_EQ(L"", c.data.m_strError);
    EXPECT_EQ((std::vector<double>{1e9, 2e9, 3e9}), c.data.m_aStimulus);

    // Message line numbers count the kept lines, not the lines of the file.
    Converters d;
    EXPECT_TRUE(d.Read(WriteFile("bad.txt", "# DataVersStimFactor = 1\n\n\n1; 2; 3\n\n  \n4; 5\n")));
    EXPECT_EQ(L"Invalid data imagPart at line 2 !", d.data.m_strError);
}

TEST_F(ReadTextFile, EndOfTextNulLineLoneCrAndNulInsideALine)
{
    Converters c;
    // The NUL is appended as a char because a literal would be cut there. "\x1A" is kept apart
    // from "5" because a hex escape would take in the digit that follows.
    const std::string bytes = std::string("# DataVersStimFactor = 1\r\n"
                                          "# a\rb\r\n"
                                          "1e9") +
                              '\0' + "x; 0.5; 0.25\r\n" + "2; 3; 4\x1A" + "5; 6; 7\r\n";
    EXPECT_FALSE(c.Read(WriteFile("eof.txt", bytes)));
    // A lone CR does not end a line, and a NUL inside a line is kept but ends the number it
    // follows, so 1e9 is still read. The 0x1A ends the text: "2; 3; 4" before it is kept and gets
    // a CR LF, while "5; 6; 7" is not read. The length 18 is needed to carry the NUL into the
    // expected string.
    EXPECT_EQ((Lines{kFactor1, L"# a\rb\r\n", std::wstring(L"1e9\0x; 0.5; 0.25\r\n", 18), L"2; 3; 4\r\n"}),
              c.data.m_astrLines);
    EXPECT_EQ((std::vector<double>{1e9, 2}), c.data.m_aStimulus);

    Converters d;
    // Here the NUL stands at the start of a line and ends the text, so 7 is never stored.
    EXPECT_FALSE(d.Read(WriteFile("nul.txt", "# DataVersStimFactor = 1\r\n1; 2; 3\r\n4; 5; 6\r\n" + std::string(1, '\0') +
                                                  "7; 8; 9\r\n")));
    EXPECT_EQ((std::vector<double>{1, 4}), d.data.m_aStimulus);
}

TEST_F(ReadTextFile, KeptLinesCarryTheirLineNumbersInTheFile)
{
    const std::string bytes = "\n# DataVersStimFactor = 1\r\n \t\n1; 2; 3  \r\n\xA0\n\n4; 5\x1A" "6; 7; 8\n";
    const std::wstring path = WriteFile("numbered.txt", bytes);
    Lines lines;
    std::vector<std::size_t> numbers;
    std::wstring error;
    // Returns true on success, the opposite of Read.
    ASSERT_TRUE(ReadTextFileLinesNumbered(path, lines, numbers, error));
    EXPECT_EQ((Lines{kFactor1, L"1; 2; 3\r\n", L"4; 5\r\n"}), lines);
    EXPECT_EQ((std::vector<std::size_t>{2, 4, 7}), numbers);
    EXPECT_EQ(L"", error);

    // The same lines as ReadTextFile keeps.
    Converters c;
    // The read fails because "4; 5" has no third number, but the kept lines are in place even so.
    EXPECT_TRUE(c.Read(path));
    EXPECT_EQ(lines, c.data.m_astrLines);

    EXPECT_FALSE(ReadTextFileLinesNumbered(m_folder.WFile("missing.txt"), lines, numbers, error));
    EXPECT_EQ(L"File open failed: " + m_folder.WFile("missing.txt") + L" !", error);
    EXPECT_TRUE(lines.empty() && numbers.empty());
}

struct ShortCase {
    const char* name;
    std::string bytes;
    bool fails;
    std::wstring message;
};

class ShortTextFile : public TempFolder, public testing::WithParamInterface<ShortCase> {};

// Two kept lines are short; three, as in bad.txt above, are not. The short message alone does not
// fail the read, and it also hides the message of a bad data line, so factorAndBadLine fails while
// still showing the short one. Only the lack of a valid factor replaces it.
TEST_P(ShortTextFile, RecordsTheShortMessageWithoutFailingByItself)
{
    Converters c;
    EXPECT_EQ(GetParam().fails, c.Read(WriteFile("short.txt", GetParam().bytes)));
    EXPECT_EQ(GetParam().message, c.data.m_strError);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortTextFile,
    testing::Values(ShortCase{"factorAndCleanLine", "# DataVersStimFactor = 1\r\n1; 2; 3\r\n", false, kShort},
                    ShortCase{"factorAndBadLine", "# DataVersStimFactor = 1\r\n1; 2\r\n", true, kShort},
                    ShortCase{"noValidFactor", "# DataVersStimFactor = 5\r\n1; 2; 3\r\n", true,
                              L"Invalid data dataVersStimFactor = 5 !"},
                    ShortCase{"empty", "", true, kNotFound},
                    ShortCase{"blanksOnly", " \r\n\t\n\xA0", true, kNotFound}),
    [](const testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- round trip

TEST_F(ReadTextFile, SystemWrittenFileReadsBackToTheSameLinesAndValues)
{
    Converters written;
    // Four frequencies for eight response values, so the text is written with factor 2. The values
    // probe rounding, infinities, NaN, negative zero and the smallest subnormal numbers.
    written.data.m_aStimulus = {1.23456789012345e9, -2.5e-7, kInf, 4.9406564584124654e-324};
    written.data.m_aResponse = {{0.1234567891f, -3.4028235e38f},  {1e-45f, 0.0f},
                                {kInfF, -kInfF},                  {std::nanf(""), -0.0f},
                                {123456.789f, -9.87654321e-12f}, {1.0f, -1.0f},
                                {0.0f, 0.0f},                    {2.5f, 2.5f}};
    ASSERT_FALSE(written.Build());

    std::vector<std::uint8_t> image;
    BuildTextFileImage(written.data.m_astrLines, image);
    std::size_t total = 0;
    for (const std::wstring& line : written.data.m_astrLines)
        total += line.size();
    // One byte for each character and one for the closing NUL. This would not hold if a line had a
    // character above 8 bits, since that cuts the line.
    ASSERT_EQ(total + 1, image.size());
    EXPECT_EQ((std::vector<std::uint8_t>{'\r', '\n', 0}), std::vector<std::uint8_t>(image.end() - 3, image.end()));

    Converters read;
    // The closing NUL goes into the file too. It stands at the start of a line, where it ends the
    // text, so no extra line appears.
    EXPECT_FALSE(read.Read(WriteFile("trace.txt", std::string(image.begin(), image.end()))));
    EXPECT_EQ(L"", read.data.m_strError);
    EXPECT_EQ(written.data.m_astrLines, read.data.m_astrLines);
    EXPECT_EQ(4, +read.data.m_traceHeader.m_uNofStimPoints);
    EXPECT_EQ(8, +read.data.m_traceHeader.m_uNofRespPoints);

    // Stimulus values keep 10 significant digits, parts 7 and then the nearest float.
    EXPECT_EQ((std::vector<double>{1.234567890e9, -2.5e-7, kInf, 4.940656458e-324}), read.data.m_aStimulus);
    const std::vector<complexFloat>& r = read.data.m_aResponse;
    EXPECT_EQ(0.1234568f, r[0].re);
    // Rounding the largest float to seven digits goes down to 3.402823e38, so it reads back finite
    // and not as infinity.
    EXPECT_EQ(-3.402823e38f, r[0].im);
    EXPECT_EQ(1.401298e-45f, r[1].re);
    EXPECT_EQ(kInfF, r[2].re);
    EXPECT_EQ(-kInfF, r[2].im);
    // NaN is unequal to itself, so it takes isnan, and only signbit can show that the zero is
    // negative.
    EXPECT_TRUE(std::isnan(r[3].re));
    EXPECT_TRUE(std::signbit(r[3].im));
    EXPECT_EQ(123456.8f, r[4].re);
    EXPECT_EQ(-9.876543e-12f, r[4].im);
    EXPECT_EQ(2.5f, r[7].im);

    // The values read give the same lines again.
    ASSERT_FALSE(read.Build());
    EXPECT_EQ(written.data.m_astrLines, read.data.m_astrLines);
}

} // namespace
