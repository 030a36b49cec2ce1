/*
 * Feeds text lines, as an edit control may hold them, through reading, operations and rebuilding,
 * and checks both the traces and the exact data lines that come out. EditedText supplies the input
 * for most tests: five heading lines, then data lines for one or two values per frequency.
 * ReadTraceText yields a trace and the index of its first data line; TransformText does the same,
 * applies the operations in order and returns new data lines; BuildDataLines turns a trace
 * straight into such lines. The refusal tests compare whole messages, so a changed wording fails
 * them.
 */
#include "analysis/text_transform.h"
#include "analysis/tests/analysis_test_traces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A text as the edit control may hold it: the factor and column lines with a
// comment of the user's and blank lines among them, indented and trailing
// lines, no line ends.
std::vector<std::wstring> EditedText(int factor)
{
    // Five lines come before the first data line, so it has index 5, the firstDataLine the tests
    // expect. Adding or dropping one here changes that number, and the resize(5) that keeps only
    // the heading.
    std::vector<std::wstring> lines{
        L"# DataVersStimFactor = " + std::to_wstring(factor),
        L"",
        L"  # frequency;      real-part;      imag_part  ",
        L"# thru of 2024-05-01",
        L"   ",
    };
    if (factor == 1) {
        lines.insert(lines.end(), {L"  1.000000000e+009; +2.500000e-001; -1.250000e-001", L"",
                                   L"2.000000000e+009; +1e-1; 0.5\t"});
    } else {
        // With factor 2 two successive lines form one frequency. The second line of the first pair
        // says 9.9e9 on purpose: the frequency read must still be 1e9, from the pair's first line.
        lines.insert(lines.end(), {L"1.000000000e+009; +2.500000e-001; -1.250000e-001",
                                   L"9.9e9; +1.000000e+000; +0.000000e+000", L"2.000000000e+009; 0.1; 0.5",
                                   L"2.000000000e+009; -2; 4"});
    }
    return lines;
}

TEST(TextTransform, ReadsTheTextAsASaveStoresIt)
{
    const Outcome<TraceText> one = ReadTraceText(EditedText(1));
    // The error is a wide string, so its characters are copied one by one into a narrow one for
    // printing. That suits messages of plain ASCII.
    ASSERT_TRUE(one) << std::string(one.error().begin(), one.error().end());
    EXPECT_EQ(one->firstDataLine, 5u);
    EXPECT_EQ(one->trace.frequencies, (std::vector<double>{1e9, 2e9}));
    ASSERT_EQ(one->trace.valuesPerFrequency, 1);
    // Each part the float a Save stores.
    EXPECT_EQ(one->trace.values[0][1], Complex(static_cast<double>(0.1f), 0.5));

    // A pair's second frequency is not stored; lines with their CR LF read alike.
    std::vector<std::wstring> withEnds = EditedText(2);
    for (std::wstring& line : withEnds)
        line += L"\r\n";
    const Outcome<TraceText> two = ReadTraceText(withEnds);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->firstDataLine, 5u);
    EXPECT_EQ(two->trace.frequencies, (std::vector<double>{1e9, 2e9}));
    ASSERT_EQ(two->trace.valuesPerFrequency, 2);
    EXPECT_EQ(two->trace.values[1][0], Complex(1, 0));
    EXPECT_EQ(two->trace.values[1][1], Complex(-2, 4));
}

TEST(TextTransform, DataLinesAreBuiltAsAnOpenBuildsThem)
{
    // In the last case 90 degrees multiplies by j and 20 dB by 10: 0.25 - 0.125j becomes 0.125 +
    // 0.25j, then 1.25 + 2.5j. The expected lines also show that blank lines between data lines
    // are dropped and numbers such as 1e-1 rewritten in the fixed form.
    const struct {
        int factor;
        std::vector<TraceOperation> operations;
        std::vector<std::wstring> dataLines;
    } cases[] = {
        {1, {}, {L"1.000000000e+009; +2.500000e-001; -1.250000e-001\r\n",
                 L"2.000000000e+009; +1.000000e-001; +5.000000e-001\r\n"}},
        {1, {PhaseOperation{180.0}}, {L"1.000000000e+009; -2.500000e-001; +1.250000e-001\r\n",
                                      L"2.000000000e+009; -1.000000e-001; -5.000000e-001\r\n"}},
        // Both values of a frequency, and the pair's frequency on both lines.
        {2, {PhaseOperation{90.0}, GainOperation{20.0}}, {L"1.000000000e+009; +1.250000e+000; +2.500000e+000\r\n",
                                                         L"1.000000000e+009; +0.000000e+000; +1.000000e+001\r\n",
                                                         L"2.000000000e+009; -5.000000e+000; +1.000000e+000\r\n",
                                                         L"2.000000000e+009; -4.000000e+001; -2.000000e+001\r\n"}},
    };
    for (const auto& c : cases) {
        const Outcome<TransformedText> result = TransformText(EditedText(c.factor), c.operations);
        ASSERT_TRUE(result) << std::string(result.error().begin(), result.error().end());
        EXPECT_EQ(result->firstDataLine, 5u);
        EXPECT_EQ(result->dataLines, c.dataLines) << "factor " << c.factor << ", " << c.operations.size() << " operations";
    }
}

TEST(TextTransform, TheFittedDelayRemovedIsTold)
{
    const std::vector<double> frequencies = Frequencies(1e9, 2e9, 201);
    // The trace goes through text of seven significant digits and is read back as floats, hence
    // the tolerances of 0.1 ps and 1e-6 below.
    const Outcome<std::vector<std::wstring>> data = BuildDataLines(TraceOf(frequencies, Delay(250e-12, 0.5)));
    ASSERT_TRUE(data);
    std::vector<std::wstring> lines{L"# DataVersStimFactor = 1", L"# frequency;      real-part;      imag_part"};
    lines.insert(lines.end(), data->begin(), data->end());
    const TraceOperation removal = RemoveFittedDelayOperation{};
    const Outcome<TransformedText> result = TransformText(lines, std::span(&removal, 1));
    ASSERT_TRUE(result);
    // One removal operation gives one entry; its inner index is the value within a frequency.
    ASSERT_EQ(result->result.removedDelays.size(), 1u);
    EXPECT_NEAR(result->result.removedDelays[0][0], 250e-12, 0.1e-12);
    ExpectNear(result->result.trace.values[0][0], 0.5, 1e-6);
    // The prefix stops before the imaginary part, which is only a rounding residue around 0 and
    // has no digits worth fixing.
    EXPECT_TRUE(result->dataLines.front().starts_with(L"1.000000000e+009; +5.000000e-001; "));
}

TEST(TextTransform, RefusesWhatASaveOrTheOperationsRefuse)
{
    std::vector<std::wstring> missingNumber = EditedText(1);
    missingNumber.back() = L"2e9; 0.5";
    std::vector<std::wstring> noFactor = EditedText(1);
    noFactor.front() = L"# DataVersStimFactor = 3";
    std::vector<std::wstring> infinite = EditedText(1);
    // 1e39 is above the largest float, about 3.4e38, so the value read at 2 GHz is refused as not
    // finite.
    infinite.back() = L"2e9; 1e39; 0";
    std::vector<std::wstring> commentsOnly = EditedText(1);
    commentsOnly.resize(5);
    const auto reference = std::make_shared<const ExchangeTrace>(TraceOf({1e9, 3e9}, {Complex(1, 0), Complex(1, 0)}));
    const auto zero = std::make_shared<const ExchangeTrace>(TraceOf({1e9, 2e9}, {Complex(1, 0), Complex(0, 0)}));

    // The last case passes the reading and the operation and fails only as a float: 800 dB is a
    // factor of 1e40, which takes 0.25 to 2.5e39.
    const struct {
        std::vector<std::wstring> lines;
        TraceOperation operation;
        std::wstring message;
    } cases[] = {
        {missingNumber, GainOperation{1.0}, L"Invalid data imagPart at line 2 !"},
        {noFactor, GainOperation{1.0}, L"Invalid data dataVersStimFactor = 3 !"},
        {commentsOnly, GainOperation{1.0}, L"Invalid data Relation between NofLines and DataVersStimFactor does not fit !"},
        {infinite, GainOperation{1.0}, L"the trace's value at 2 GHz is not a finite number"},
        {EditedText(1), ReferenceOperation{ReferenceArithmetic::Subtract, reference, ReferenceFrequencies::MustMatch},
         L"the frequency 2 GHz differs from the reference's 3 GHz (point 2)"},
        {EditedText(1), ReferenceOperation{ReferenceArithmetic::Divide, zero, ReferenceFrequencies::MustMatch},
         L"the reference is 0 at 2 GHz: nothing can be divided by it"},
        {EditedText(1), SmoothOperation{30.0}, L"the smoothing must be above 0 % and at most 25 %, not 30 %"},
        // Finite as a double, but no float holds it.
        {EditedText(1), GainOperation{800.0},
         L"the value (2.5e+39, -1.25e+39) at 1e+09 Hz is beyond the float range a memory trace holds"},
    };
    for (const auto& c : cases) {
        const Outcome<TransformedText> result = TransformText(c.lines, std::span(&c.operation, 1));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.message);
    }
}

TEST(TextTransform, ATextHoldsAtMostItsDataLines)
{
    // 32768 frequencies of two values: 65536 data lines, one too many.
    const std::vector<double> frequencies = Frequencies(1e9, 2e9, 32768);
    const ExchangeTrace tooMany = TraceOf(frequencies, Delay(1e-9), Delay(2e-9));
    const Outcome<std::vector<std::wstring>> refused = BuildDataLines(tooMany);
    // The limit counts data lines, not frequencies: the same 32768 frequencies with one value each
    // would need 32768 lines and stay within it.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), L"the result has 65536 data lines: a text holds at most 65535");

    // More than a memory-trace file holds is a text's to hold.
    const Outcome<std::vector<std::wstring>> built = BuildDataLines(TraceOf(Frequencies(1e9, 2e9, 2002), Delay(1e-9)));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->size(), 2002u);
}

}  // namespace
