/*
 * Checks that TextCheck, the model of the edit control's lines, finds the same problems as the
 * parser and keeps them right through edits. CheckOf loads a text at once, while Replace changes
 * it piece by piece; the results then go to DisagreementWithParser and DifferenceBetween, where an
 * empty string means agreement. Tables of cases drive the parser and warning tests, and single
 * tests cover the line limit, status text, navigation, reported ranges and random edits. The last
 * tests check the trimming functions on their own.
 */
#include "core/text_check.h"

#include "core/line_trim.h"
#include "core/mem_trace_limits.h"
#include "core/trace_text.h"
#include "tests/support/text_check_oracle.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// The largest std::size_t, which no line index reaches; cases that parse without an error expect
// it.
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

const std::wstring kFactor1 = L"# DataVersStimFactor = 1";
const std::wstring kFactor2 = L"# DataVersStimFactor = 2";
const std::wstring kColumns = L"# frequency;      real-part;      imag_part";
// Expected for a factor of 0 as well as for a missing factor line.
const std::wstring kNotFound = L"Error while reading DataVersStimFactor= not found !";
const std::wstring kRelation = L"Invalid data Relation between NofLines and DataVersStimFactor does not fit !";

// Takes the first list by value, so the named constants and shared lists passed in stay unchanged.
Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Data lines with the frequencies 1, 2, ... and the parts (0.5, 0.25).
Lines DataLines(std::size_t count)
{
    // The frequencies rise by one and the parts are short, so these lines raise no warnings of
    // their own. The count matters at factor 2, where lines go in pairs: 4 lines fit and 3 do not.
    Lines lines;
    for (std::size_t i = 1; i <= count; ++i)
        lines.push_back(std::to_wstring(i) + L"; 0.5; 0.25");
    return lines;
}

TextCheck CheckOf(const Lines& lines, bool savedAsMemTrace = false)
{
    TextCheck check;
    check.SetSavedAsMemTrace(savedAsMemTrace);
    check.SetText(lines);
    return check;
}

/// The same text typed line by line from an empty control, each line a keystroke at a time.
TextCheck TypedCheckOf(const Lines& lines)
{
    TextCheck check;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // For the lines "ab" and "c" the edits leave "", "a", "ab", then "ab" with an empty line
        // after it, then "c" in that line. An empty line needs no keystrokes, because the step
        // before has already put it in, and an empty list makes no edit at all.
        if (i == 0)
            check.Replace(0, 0, {L""});
        else
            check.Replace(i - 1, 1, {lines[i - 1], L""});  // Enter at the end of the line before
        for (std::size_t length = 1; length <= lines[i].size(); ++length)
            check.Replace(i, 1, {lines[i].substr(0, length)});
    }
    return check;
}

std::size_t FirstErrorLine(const TextCheck& check)
{
    for (const LineProblem& p : check.ProblemsOfLines({0, check.LineCount() + 1}))
        if (p.severity == ProblemSeverity::Error)
            return p.line;
    return kNoLine;
}

// ------------------------------------------------------------- the parser's cases

struct ParserCase {
    // Becomes the end of the generated test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores.
    const char* name;
    Lines lines;               // the edit control's lines
    std::wstring message;      // what the parse leaves; empty: it succeeds
    std::size_t errorLine;     // where the first error stands
};

class AgreesWithTheParser : public testing::TestWithParam<ParserCase> {};

// Each case takes two routes to the same text. The first compares the loaded model with the
// parser, the message and the error line; the second types the text, passing through many
// unfinished lines, and must end in the same state, so nothing may be left over from an
// intermediate one.
TEST_P(AgreesWithTheParser, ReadAtOnceAndTypedInKeystrokes)
{
    const ParserCase& p = GetParam();
    const TextCheck check = CheckOf(p.lines);
    EXPECT_EQ("", test::DisagreementWithParser(check, p.lines));
    EXPECT_EQ(p.message, check.SaveMessage());
    EXPECT_EQ(p.errorLine, FirstErrorLine(check));

    const TextCheck typed = TypedCheckOf(p.lines);
    EXPECT_EQ("", test::DifferenceBetween(check, typed));
}

// The value is read as an integer after the equals sign, so 2.5 counts as 2. Zero gives the
// not-found message, while other values than 1 and 2 are named in theirs, with large ones held at
// 2147483647. The odd count of 3 lines in invalidThenValid and validThenZero fits factor 1 but not
// factor 2, which shows which factor was used. Without any valid factor, the last nonzero one is
// named and its line carries the error.
INSTANTIATE_TEST_SUITE_P(
    FactorBlock, AgreesWithTheParser,
    testing::Values(
        ParserCase{"factorThenColumns", Concat({kFactor2, kColumns}, DataLines(4)), L"", kNoLine},
        ParserCase{"factorAfterNotes", Concat({kColumns, L"# a note", kFactor2}, DataLines(4)), L"", kNoLine},
        ParserCase{"factorReadAsInteger", Concat({L"# DataVersStimFactor = 2.5"}, DataLines(4)), L"", kNoLine},
        ParserCase{"factorWithoutBlanks", Concat({L"# DataVersStimFactor=1"}, DataLines(4)), L"", kNoLine},
        ParserCase{"factorAfterTheEqualsSign", Concat({L"#x DataVersStimFactor 1 = 2"}, DataLines(4)), L"", kNoLine},
        ParserCase{"factorNameIsCaseSensitive", Concat({L"# dataversstimfactor = 1"}, DataLines(4)), kNotFound, 0},
        ParserCase{"factorWithoutEqualsSign", Concat({L"# DataVersStimFactor 2"}, DataLines(4)), kNotFound, 0},
        ParserCase{"noFactorLine", Concat({kColumns}, DataLines(4)), kNotFound, 0},
        ParserCase{"noCommentBlock", DataLines(4), kNotFound, 0},
        ParserCase{"factorZero", Concat({L"# DataVersStimFactor = 0"}, DataLines(4)), kNotFound, 0},
        ParserCase{"factorThree", Concat({L"# DataVersStimFactor = 3"}, DataLines(4)),
                   L"Invalid data dataVersStimFactor = 3 !", 0},
        ParserCase{"factorNegative", Concat({L"# DataVersStimFactor = -1"}, DataLines(4)),
                   L"Invalid data dataVersStimFactor = -1 !", 0},
        ParserCase{"factorSaturates", Concat({L"# DataVersStimFactor = 99999999999"}, DataLines(4)),
                   L"Invalid data dataVersStimFactor = 2147483647 !", 0},
        ParserCase{"firstValidFactorCounts", Concat({kFactor2, kFactor1}, DataLines(4)), L"", kNoLine},
        ParserCase{"invalidThenValid", Concat({L"# DataVersStimFactor = 3", kFactor1}, DataLines(3)), L"", kNoLine},
        ParserCase{"validThenZero", Concat({kFactor1, L"# DataVersStimFactor = 0"}, DataLines(3)), L"", kNoLine},
        ParserCase{"lastInvalidFactorNamed",
                   Concat({L"# DataVersStimFactor = 0", L"# DataVersStimFactor = 3", kColumns}, DataLines(4)),
                   L"Invalid data dataVersStimFactor = 3 !", 1},
        // A factor line after the first data line is a data line (its words read as 0).
        ParserCase{"factorLineAfterData", Concat(DataLines(1), {kFactor1}), kNotFound, 0}),
    [](const testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

// A line missing a number is skipped before the count is held against the factor: in
// factor2SkippedLine three data lines become two, so the message is about the missing part and not
// about the relation. In factor2OddLines nothing is skipped, three lines cannot form pairs, and
// the error stands on the last one. U+013B and U+0120 have the low bytes of a semicolon and a
// space, so they would split the text if characters were cut to bytes.
INSTANTIATE_TEST_SUITE_P(
    DataLines, AgreesWithTheParser,
    testing::Values(
        ParserCase{"clean", {kFactor1, kColumns, L"1e9; 0.5; -0.25", L"2e9; 0.1; 1e39"}, L"", kNoLine},
        ParserCase{"factor2UsesOddLinesFrequency", {kFactor2, L"1; 1; 2", L"9; 3; 4", L"2; 5; 6", L"9; 7; 8"}, L"",
                   kNoLine},
        ParserCase{"wideCharactersAreNoSeparators", {kFactor1, L"1e9\u013B5; 2\u01203; 4"}, L"", kNoLine},
        ParserCase{"tokensAfterTheThirdIgnored", {kFactor1, L"1;2;3;4;5"}, L"", kNoLine},
        ParserCase{"commentAfterData", {kFactor1, L"1; 2; 3", L"# some note here"}, L"", kNoLine},
        ParserCase{"imagMissingAfterSemicolon", {kFactor1, L"1e9; 0.5;"}, L"Invalid data imagPart at line 1 !", 1},
        ParserCase{"imagMissing", {kFactor1, L"1e9; 0.5"}, L"Invalid data imagPart at line 1 !", 1},
        ParserCase{"realMissing", {kFactor1, L"1e9"}, L"Invalid data realPart at line 1 !", 1},
        ParserCase{"frequencyMissing", {kFactor1, L" ;; ;"}, L"Invalid data frequency at line 1 !", 1},
        ParserCase{"twoBadLines", {kColumns, kFactor1, L"# note", L"1; 2; 3", L"4; 5", L"6", L"7; 8; 9"},
                   L"Invalid data imagPart at line 2 !", 4},
        ParserCase{"factor2OddLines", {kFactor2, L"1; 2; 3", L"1; 4; 5", L"2; 6; 7"}, kRelation, 3},
        ParserCase{"commentsOnly", {kFactor1, kColumns}, kRelation, 0},
        ParserCase{"noLines", {}, kNotFound, 0},
        ParserCase{"oneBlankLine", {L""}, kNotFound, 0},
        ParserCase{"factorMessageStandsOverBadLines", {L"# DataVersStimFactor = 4", L"1; 2"},
                   L"Invalid data dataVersStimFactor = 4 !", 0},
        // A skipped line shifts which lines carry a frequency at factor 2.
        ParserCase{"factor2SkippedLine", {kFactor2, L"1; 2", L"2; 3; 4", L"3; 5; 6"},
                   L"Invalid data imagPart at line 1 !", 1}),
    [](const testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

// The edit control's own lines: blank ones, which a Save drops, and its white
// space at either end, which it trims.
INSTANTIATE_TEST_SUITE_P(
    EditLines, AgreesWithTheParser,
    testing::Values(
        ParserCase{"blankLinesAnywhere", {L"", kFactor1, L"  ", L"1; 2; 3", L"\t", L"", L"2; 3"},
                   L"Invalid data imagPart at line 2 !", 6},
        ParserCase{"unicodeSpaceTrimmed", {L"\u3000" + kFactor1 + L"\u2029", L"\u00A01e9; 2; 3\u0085", L"2e9; 3; 4\u2028"},
                   L"", kNoLine},
        // A trailing blank is trimmed before the CR LF that a Save appends:
        // "1; 2 " misses its imaginary part just as "1; 2" does.
        ParserCase{"trailingSeparatorTrimmed", {kFactor1, L"1; 2 ", L"2; 3;\u3000"},
                   L"Invalid data imagPart at line 1 !", 1},
        ParserCase{"onlyFirstMissingLineSkipped", {kFactor1, L"1", L"2", L"3; 4; 5"},
                   L"Invalid data realPart at line 1 !", 1},
        ParserCase{"commentBlockWithBlanks", {L"# a", L"", kFactor2, L"", L"1; 2; 3", L"", L"1; 3; 4"}, L"", kNoLine}),
    [](const testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

// The factor line has index 0 and no other line comes before the data, so here the index of a data
// line equals its number in the messages. The test relies on this when it builds messages from an
// index.
TEST(TextCheckLimits, MoreThan65535DataLinesAsTheParserCountsThem)
{
    Lines lines = Concat({kFactor1}, DataLines(kMaxDataLines));
    TextCheck check = CheckOf(lines);
    EXPECT_EQ("", test::DisagreementWithParser(check, lines));
    EXPECT_FALSE(check.SaveFails());

    // One more: the line past the limit carries the message.
    lines.push_back(L"1; 2; 3");
    check.Replace(lines.size() - 1, 0, {lines.back()});
    EXPECT_EQ("", test::DisagreementWithParser(check, lines));
    EXPECT_EQ(L"Invalid data more than 65535 data lines !", check.SaveMessage());
    EXPECT_EQ(lines.size() - 1, FirstErrorLine(check));

    // The first line missing a number is skipped, so 65536 lines then fit the
    // limit; that line's message wins wherever it stands before the limit.
    for (const std::size_t bad : {std::size_t{1}, kMaxDataLines + 1}) {
        // Each pass spoils one line and puts it back afterwards, so the two positions are tested
        // apart: the first data line and the last, number 65536. Both must be named in the
        // message, although the second stands past the limit by its number; with one line skipped,
        // 65535 are left.
        Lines edited = lines;
        edited[bad] = L"1";
        check.Replace(bad, 1, {edited[bad]});
        EXPECT_EQ("", test::DisagreementWithParser(check, edited)) << bad;
        EXPECT_EQ(L"Invalid data realPart at line " + std::to_wstring(bad) + L" !", check.SaveMessage());
        check.Replace(bad, 1, {lines[bad]});
    }
    // Past the limit a missing number comes too late.
    lines.push_back(L"1");
    check.Replace(lines.size() - 1, 0, {lines.back()});
    EXPECT_EQ("", test::DisagreementWithParser(check, lines));
    EXPECT_EQ(L"Invalid data more than 65535 data lines !", check.SaveMessage());
}

// ------------------------------------------------------------- warnings

struct WarningCase {
    const char* name;
    Lines data;                      // after a factor-1 line
    // In the order the model gives them, with the real part before the imaginary part; an empty
    // list means the line must have no problem at all.
    std::vector<std::wstring> warnings;  // of the last line
};

class Warnings : public testing::TestWithParam<WarningCase> {};

// Only the last line is examined. Lines before it may have problems of their own, as the
// unreadable one in orderAcrossAnUnreadableLine does, and serve to set the frequency that the last
// line is compared with.
TEST_P(Warnings, SayWhatWillBeStored)
{
    const Lines lines = Concat({kFactor1}, GetParam().data);
    const TextCheck check = CheckOf(lines);
    EXPECT_EQ("", test::DisagreementWithParser(check, lines));
    std::vector<std::wstring> messages;
    // A line that is reported as an error fails here, even if its message were the expected one.
    for (const LineProblem& p : check.ProblemsOfLine(lines.size() - 1)) {
        EXPECT_EQ(ProblemSeverity::Warning, p.severity);
        messages.push_back(p.message);
    }
    EXPECT_EQ(GetParam().warnings, messages);
}

// The count of significant digits decides, not whether the value is exact in binary: 0.1 passes,
// while -0.83540432 has eight digits and is stored with seven. A frequency keeps ten, so
// 1.23456789012e9 loses its last two, and trailing zeros do not count. In
// orderAcrossAnUnreadableLine 2e9 is compared with 1e9, because "3e9; 0" lacks its imaginary part
// and leaves no frequency behind.
INSTANTIATE_TEST_SUITE_P(
    Table, Warnings,
    testing::Values(
        WarningCase{"writtenByTheProgram", {L"1.000000000e+009; +2.500000e-001; -8.354043e-001"}, {}},
        WarningCase{"shortNumbers", {L"1e9; 0.1; -3"}, {}},
        WarningCase{"wordsAreNoNumbersToRound", {L"1e9; +inf; nan"}, {}},
        WarningCase{"trailingZerosAreNoDigitsLost", {L"1.00000000000000e9; 0.500000000; 0"}, {}},
        WarningCase{"partDigits", {L"1e9; -0.83540432; 0.1"},
                    {L"realPart has more digits than a float keeps: stored as -8.354043e-001"}},
        WarningCase{"partBeyondFloatRange", {L"1e9; 0; -1e39"},
                    {L"imagPart is beyond the float range: stored as -inf"}},
        WarningCase{"partTooSmallForFloat", {L"1e9; 1e-50; 0"},
                    {L"realPart is too small for a float: stored as +0.000000e+000"}},
        WarningCase{"partNotANumber", {L"1e9; 1.5x; abc"},
                    {L"realPart is not a number: stored as +1.500000e+000",
                     L"imagPart is not a number: stored as +0.000000e+000"}},
        WarningCase{"frequencyDigits", {L"1.23456789012e9; 0; 0"},
                    {L"frequency has more than ten significant digits: stored as 1.234567890e+009"}},
        WarningCase{"frequencyBeyondRange", {L"1e400; 0; 0"},
                    {L"frequency is beyond the range of numbers: stored as inf"}},
        WarningCase{"repeatedFrequency", {L"1e9; 0; 0", L"1e9; 0; 0"}, {L"repeated frequency 1.000000000e+009"}},
        WarningCase{"frequencyGoingDown", {L"2e9; 0; 0", L"", L"1e9; 0; 0"},
                    {L"frequency 1.000000000e+009 does not increase: the one before is 2.000000000e+009"}},
        // The frequency before is the last one stored: a line that cannot be read stores none.
        WarningCase{"orderAcrossAnUnreadableLine", {L"1e9; 0; 0", L"3e9; 0", L"2e9; 0; 0"}, {}}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// At factor 2 the first line of each pair gives the frequency for both. The words "junk" and "0"
// stand in the second lines, so neither the unreadable number nor the drop from 2e9 to 0 is a
// warning, and four data lines make two points.
TEST(Warnings, SecondLinesOfPairsKeepNoFrequency)
{
    const Lines lines = {kFactor2, L"1e9; 1; 2", L"junk; 3; 4", L"2e9; 5; 6", L"0; 7; 8"};
    const TextCheck check = CheckOf(lines);
    EXPECT_EQ(0u, check.WarningCount());
    EXPECT_EQ(L"2 points \u00B7 factor 2 \u00B7 1.000 GHz \u2013 2.000 GHz \u00B7 no problems", check.StatusText());
    // The argument is a line index, and dataLine counts from 1; both are 4 here because one factor
    // line stands before the data. The frequency is the 2e9 of the pair's first line, not the 0
    // written in this one.
    const std::optional<DataLineValues> second = check.ValuesOfLine(4);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->carriesFrequency);
    EXPECT_EQ(2e9, second->frequency);
    EXPECT_EQ(7.0f, second->realPart);
    EXPECT_EQ(4u, second->dataLine);
}

TEST(Warnings, NumbersFromAMemTraceFileKeepOnlyTheOrderOfFrequencies)
{
    const Lines lines = {kFactor1, L"2e9; -0.83540432; 1e39", L"1e9; x; 0"};
    TextCheck check = CheckOf(lines);
    EXPECT_EQ(4u, check.WarningCount());
    check.SetNumbersFromMemTrace(true);
    EXPECT_EQ("", test::DisagreementWithParser(check, lines));
    const std::vector<LineProblem> expected = {
        {2, ProblemSeverity::Warning,
         L"frequency 1.000000000e+009 does not increase: the one before is 2.000000000e+009"}};
    EXPECT_EQ(expected, check.ProblemsOfLines({0, 3}));
    EXPECT_EQ(std::optional<std::size_t>(2), check.NextProblemLine(0));
}

TEST(Warnings, MoreValuesThanAMemoryTraceFileHoldsWhenSavedAsOne)
{
    // The factor line takes index 0, so the 2002nd data line, the first one too many, has index
    // 2002.
    const std::size_t lastLine = kMaxPoints + 1u;
    const Lines lines = Concat({kFactor1}, DataLines(kMaxPoints + 1u));
    TextCheck check = CheckOf(lines);
    EXPECT_EQ(0u, check.WarningCount());

    check.SetSavedAsMemTrace(true);
    EXPECT_EQ("", test::DisagreementWithParser(check, lines));
    ASSERT_EQ(1u, check.WarningCount());
    const std::vector<LineProblem> expected = {
        {lastLine, ProblemSeverity::Warning, L"more than 2001 values: a memory-trace file holds at most 2001"}};
    EXPECT_EQ(expected, check.ProblemsOfLine(lastLine));
    // Removing one line and inserting none brings the text back to 2001 values, and the warning
    // must go without a new SetText.
    check.Replace(lines.size() - 1, 1, {});
    EXPECT_EQ(0u, check.WarningCount());
}

// ------------------------------------------------------------- the status bar

TEST(StatusText, PointsFactorRangeAndProblems)
{
    Lines lines = {kFactor1, kColumns};
    // The steps of 10 MHz from 1 GHz give 201 points up to 3 GHz. std::to_wstring writes six
    // decimals, and these zeros do not count as lost digits.
    for (int i = 0; i <= 200; ++i)
        lines.push_back(std::to_wstring(1e9 + i * 1e7) + L"; 0.5; 0.25");
    TextCheck check = CheckOf(lines);
    EXPECT_EQ(L"201 points \u00B7 factor 1 \u00B7 1.000 GHz \u2013 3.000 GHz \u00B7 no problems", check.StatusText());

    check.Replace(5, 1, {L"1.02e9; -0.83540432; 0.25"});
    EXPECT_EQ(L"201 points \u00B7 factor 1 \u00B7 1.000 GHz \u2013 3.000 GHz \u00B7 2 warnings", check.StatusText());
    check.Replace(3, 1, {L"1e9; 0.5"});
    check.Replace(7, 1, {L"1e9"});
    EXPECT_EQ(L"2 errors, 2 warnings", check.StatusText());
    // A factor line without data breaks the relation between lines and factor, which is the one
    // error; the word follows the count, singular for one and plural for zero.
    EXPECT_EQ(L"1 error, 0 warnings", CheckOf({kFactor1}).StatusText());
    EXPECT_EQ(L"1 point \u00B7 factor 1 \u00B7 250.000 kHz \u2013 250.000 kHz \u00B7 no problems",
              CheckOf({kFactor1, L"250e3; 0; 0"}).StatusText());
}

// ------------------------------------------------------------- navigation and edits

TEST(Navigation, NextAndPreviousProblemWrapAround)
{
    const TextCheck check = CheckOf({kFactor1, L"1; 2; 3", L"2; 3", L"3; 4; 5", L"3; 4; 5", L"4; 5; 6"});
    EXPECT_EQ(std::optional<std::size_t>(2), check.NextProblemLine(0));
    EXPECT_EQ(std::optional<std::size_t>(4), check.NextProblemLine(2));
    EXPECT_EQ(std::optional<std::size_t>(2), check.NextProblemLine(4));
    EXPECT_EQ(std::optional<std::size_t>(4), check.PreviousProblemLine(2));
    EXPECT_EQ(std::optional<std::size_t>(2), check.PreviousProblemLine(3));
    EXPECT_EQ(LineMark::Error, check.MarkOfLine(2));
    EXPECT_EQ(LineMark::Warning, check.MarkOfLine(4));
    EXPECT_EQ(LineMark::None, check.MarkOfLine(5));

    const TextCheck clean = CheckOf(Concat({kFactor1}, DataLines(3)));
    // Going round the text must end when there is nothing to find.
    EXPECT_EQ(std::nullopt, clean.NextProblemLine(1));
    EXPECT_EQ(std::nullopt, clean.PreviousProblemLine(1));
}

TEST(Replace, ReportsTheLinesWhoseProblemsMayHaveChanged)
{
    TextCheck check = CheckOf(Concat({kFactor1, kColumns}, DataLines(500)));
    // A keystroke in a data line: the line and the next one, whose frequency before it changed.
    EXPECT_EQ((LineRange{100, 102}), check.Replace(100, 1, {L"98; 0.5; 0.25"}));
    EXPECT_EQ(1u, check.WarningCount());
    // A new line moves the data lines after it, whose messages name their numbers.
    EXPECT_EQ((LineRange{100, 503}), check.Replace(100, 1, {L"99; 0.5; 0.25", L""}));
    // So does a line that stops being blank.
    EXPECT_EQ((LineRange{101, 503}), check.Replace(101, 1, {L"99"}));
    EXPECT_EQ(L"Invalid data realPart at line 100 !", check.SaveMessage());
    // And a change of the factor.
    EXPECT_EQ((LineRange{0, 503}), check.Replace(0, 1, {kFactor2}));
}

// Random texts of several chunks edited at random: after every edit the model
// agrees with the parser and with a model that reads the whole text afresh.
TEST(Replace, RandomEditsAgreeWithAFreshModelAndTheParser)
{
    // Mixes valid, invalid and blank lines, both factors, comments and values that raise warnings,
    // so that an edit can change the factor, the numbering, the order of frequencies or the
    // skipped line far from where it is made.
    const Lines vocabulary = {kFactor1, kFactor2, kColumns, L"", L" ", L"# note", L"1e9; 0.5; 0.25",
                              L"2e9; -0.83540432; 1", L"3e9; 0.5", L"4e9", L"1e9; 1e39; 2", L"5e9; x; 1",
                              L"0.5e9; 1; 2", L"# DataVersStimFactor = 3", L"6e9;7;8"};
    // The fixed seed repeats the same sequence of random numbers in each run, so a failing round
    // and edit can be found again.
    std::mt19937 random(20261215);
    // Gives 0 to n - 1, so n must be at least 1; with 0 the upper bound would wrap round.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 6; ++round) {
        Lines lines = {kFactor1};
        for (std::size_t i = 0; i < 300 + pick(500); ++i)
            lines.push_back(i % 7 == 0 ? vocabulary[pick(vocabulary.size())] : std::to_wstring(i) + L"; 1; 2");
        // Odd rounds check a text saved as a memory trace, and rounds 2 and 5 one whose numbers
        // come from such a file. Round 5 has both settings, rounds 0 and 4 neither. The expected
        // model must be built with the same settings as the edited one, so both come from here.
        const auto fresh = [round](const Lines& text) {
            TextCheck check = CheckOf(text, round % 2 == 1);
            check.SetNumbersFromMemTrace(round % 3 == 2);
            return check;
        };
        TextCheck check = fresh(lines);
        for (int edit = 0; edit < 60; ++edit) {
            // One position past the last line is allowed, which makes the edit an append.
            const std::size_t first = pick(lines.size() + 1);
            // Cut to the lines that are left after first. Usually 0 to 2 lines go, and in each
            // fifth edit up to 299, enough to cross from one chunk of the text into another.
            const std::size_t removed = std::min(lines.size() - first, pick(edit % 5 == 0 ? 300 : 3));
            Lines inserted;
            for (std::size_t k = pick(edit % 7 == 0 ? 200 : 3); k > 0; --k)
                inserted.push_back(vocabulary[pick(vocabulary.size())]);
            // The plain list gets the same edit as the model, first the removal and then the
            // insertion at the same place, and so serves as the text that the fresh model and the
            // parser read.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                        lines.begin() + static_cast<std::ptrdiff_t>(first + removed));
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), inserted.begin(), inserted.end());
            // Has to be taken before Replace, which changes both the problems and the line
            // numbers.
            const std::vector<LineProblem> before = check.ProblemsOfLines({0, check.LineCount()});
            const LineRange changed = check.Replace(first, removed, inserted);
            ASSERT_EQ("", test::DifferenceBetween(check, fresh(lines)))
                << "round " << round << " edit " << edit;
            // Outside the range it reports, every line has the problems it had.
            const auto moved = [&](LineProblem p) {
                if (p.line >= first + removed)
                    p.line = p.line - removed + inserted.size();
                return p;
            };
            std::vector<LineProblem> kept;
            for (const LineProblem& p : before) {
                const LineProblem m = moved(p);
                // Judged by the old number, because the removed lines have no place in the new
                // text; the reported range on the next line is in new numbers and so is compared
                // with the moved one.
                const bool replaced = p.line >= first && p.line < first + removed;
                if (!replaced && (m.line < changed.first || m.line >= changed.end))
                    kept.push_back(m);
            }
            std::vector<LineProblem> now;
            for (const LineProblem& p : check.ProblemsOfLines({0, check.LineCount()}))
                if (p.line < changed.first || p.line >= changed.end)
                    now.push_back(p);
            // A difference means that Replace reported too small a range, and a caller that
            // redraws by it would show old problems. The assertion ends the test at once, since
            // later edits would build on the wrong state.
            ASSERT_EQ(kept, now) << "round " << round << " edit " << edit;
            ASSERT_EQ("", test::DisagreementWithParser(check, lines)) << "round " << round << " edit " << edit;
        }
    }
}

// ------------------------------------------------------------- white space

TEST(EditWhiteSpace, WhatTheEditControlTrims)
{
    for (const char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                             U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
        EXPECT_TRUE(IsEditWhiteSpace(c)) << static_cast<unsigned>(c);
    // The zero width characters U+200B and U+FEFF look blank but are not trimmed, nor are the
    // control characters around the tab to carriage return range.
    for (const char32_t c : {U'\0', U'\x08', U'\x0E', U'\x1C', U'\x1F', U'a', U'\u180E', U'\u200B', U'\uFEFF',
                             U'\U00010000'})
        EXPECT_FALSE(IsEditWhiteSpace(c)) << static_cast<unsigned>(c);
    // Only the ends are cut: the blanks inside stay, and U+200B stays with them.
    EXPECT_EQ(L"a \u200B b", TrimEditLine(L"\u3000\t a \u200B b\u0085\r\n"));
    EXPECT_EQ(L"", TrimEditLine(L" \u2029 "));
}

TEST(LineTrim, EachFormCutsAsItsSource)
{
    // The control's UTF-16 units trim as its code points do; a surrogate pair stays whole.
    const struct {
        // The same text twice, as UTF-16 units and as code points, each with its trimmed form.
        // U+1F600 takes two units in the first and one character in the second, and neither half
        // of the pair may be taken for white space.
        std::u16string_view units;
        std::u16string_view trimmedUnits;
        std::wstring_view codePoints;
        std::wstring_view trimmed;
    } editLines[] = {
        {u"\u3000\t a \u200B b\u0085\r\n", u"a \u200B b", L"\u3000\t a \u200B b\u0085\r\n", L"a \u200B b"},
        {u" \U0001F600x\U0001F600\u00A0", u"\U0001F600x\U0001F600", L" \U0001F600x\U0001F600\u00A0",
         L"\U0001F600x\U0001F600"},
        {u"\u2028\u2029", u"", L"\u2028\u2029", L""},
    };
    for (const auto& line : editLines) {
        EXPECT_EQ(line.trimmed, TrimEditLine(line.codePoints));
        EXPECT_TRUE(line.trimmedUnits == TrimEditLine(line.units));
    }

    // A file's bytes: 0xA0 is the ISO 8859-1 no-break space; 0x85 is a character there.
    EXPECT_EQ("1; 2", TrimFileLine("\xA0\t1; 2 \v\f\r\n"));
    // Edit lines do lose U+0085, so the two trimming functions must not be exchanged.
    EXPECT_EQ("\x85x\x85", TrimFileLine(" \x85x\x85 "));

    // Only a whole CR LF ends a kept line.
    for (const auto& [line, cut] : {std::pair<std::string_view, std::string_view>{"a\r\n", "a"},
                                    {"a\n", "a\n"}, {"a\r", "a\r"}, {"a\r\n\r\n", "a\r\n"}, {"\r\n", ""}, {"", ""}}) {
        // At most one line end is taken off: "a\r\n\r\n" keeps its first CR LF, and a lone CR or
        // LF stays.
        EXPECT_EQ(cut, WithoutLineEnd(line));
        // Widening byte by byte is enough here, as the samples are plain ASCII.
        const std::wstring wide(line.begin(), line.end());
        EXPECT_EQ(std::wstring(cut.begin(), cut.end()), WithoutLineEnd(wide));
    }
    EXPECT_EQ(L"\r\n", kLineEnd);
}

} // namespace
