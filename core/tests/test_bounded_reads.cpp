// Reading a text takes no more of the file than its size limit, whatever the
// file says about its size: a file that grows while it is read, or one that
// tells a size of 0 and never ends (as /proc files do), is refused once the
// text needs more, inside a line too.

#include "core/input_file.h"
#include "core/system_calls.h"
#include "core/text_line_reader.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ------------------------------------------------------------ line reader

struct BudgetCase {
    const char* name;
    std::string bytes;
    std::uint64_t budget;
    std::vector<std::string> lines;
    bool exceeded;
};

void PrintTo(const BudgetCase& c, std::ostream* out) { *out << c.name; }

class TextLineReaderBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(TextLineReaderBudget, GivesTheLinesWithinItAndTellsWhenTheTextNeedsMore)
{
    const BudgetCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir.File("t.txt"), c.bytes);
    qel::InputFile file;
    ASSERT_TRUE(file.Open(dir.WFile("t.txt")));
    qel::TextLineReader reader(file, c.budget);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.NextLine(line))
        lines.emplace_back(line);
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(c.exceeded, reader.BudgetExceeded());
    EXPECT_FALSE(reader.NextLine(line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineReaderBudget,
    testing::Values(BudgetCase{"EndsAtTheBudget", "a\nb\n", 4, {"a", "b"}, false},
                    BudgetCase{"LastLineWithoutBreakAtTheBudget", "a\nbc", 4, {"a", "bc"}, false},
                    BudgetCase{"ALineCutByTheBudgetIsNotGiven", "a\nbc\n", 4, {"a"}, true},
                    BudgetCase{"AnEmptyFileAndNoBudget", "", 0, {}, false},
                    BudgetCase{"AByteAndNoBudget", "a", 0, {}, true},
                    BudgetCase{"TheTextEndsWithinTheBudget", "a\nb\x1A" "after the end", 4, {"a", "b"}, false},
                    BudgetCase{"ALineAcrossBlocksAtTheBudget", std::string(70000, 'x'), 70000,
                               {std::string(70000, 'x')}, false},
                    BudgetCase{"ALineAcrossBlocksOneBytePast", std::string(70001, 'x'), 70000, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ endless files

/// A file whose reads never end: they give the head, then the pattern over and
/// over, up to a safety stop far beyond the limit (a reader without a bound
/// then ends too, and the count of bytes shows it).
class EndlessReads : public qel::SystemCalls {
public:
    EndlessReads(std::string head, std::string pattern) : m_head(std::move(head)), m_pattern(std::move(pattern))
    {
        qel::SetSystemCallsForTesting(this);
    }
    ~EndlessReads() override { qel::SetSystemCallsForTesting(nullptr); }
    EndlessReads(const EndlessReads&) = delete;
    EndlessReads& operator=(const EndlessReads&) = delete;

    ssize_t read(int, void* buffer, std::size_t count) override
    {
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, kSafetyStop - m_handedOut));
        auto* out = static_cast<char*>(buffer);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t at = m_handedOut + i;
            out[i] = at < m_head.size() ? m_head[at] : m_pattern[(at - m_head.size()) % m_pattern.size()];
        }
        m_handedOut += count;
        return static_cast<ssize_t>(count);
    }
    std::uint64_t handedOut() const { return m_handedOut; }

    static constexpr std::uint64_t kSafetyStop = 4 * kMaxTextFileBytes;

private:
    std::string m_head;
    std::string m_pattern;
    std::uint64_t m_handedOut = 0;
};

struct EndlessCase {
    const char* name;
    std::string fileBytes;  // what the file holds at its opening
    std::string head;       // what its reads give first
    std::string pattern;    // and then for ever
    const wchar_t* message;
};

void PrintTo(const EndlessCase& c, std::ostream* out) { *out << c.name; }

class EndlessText : public testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessText, IsRefusedAfterABoundedReadAndReplacesNoLines)
{
    const EndlessCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir.File("t.txt"), c.fileBytes);
    CTraceData data;
    const std::vector<std::wstring> previous = {L"# DataVersStimFactor = 1\r\n", L"# previous\r\n"};
    data.m_astrLines = previous;
    CTextToMemTrace reader(&data);
    EndlessReads endless(c.head, c.pattern);

    EXPECT_TRUE(reader.ReadTextFile(dir.WFile("t.txt"), data.m_astrLines, data.m_traceHeader, data.m_aStimulus,
                                    data.m_aResponse));
    EXPECT_EQ(c.message, data.m_strError);
    EXPECT_EQ(previous, data.m_astrLines);
    EXPECT_FALSE(reader.LinesReplaced());
    EXPECT_LE(endless.handedOut(), kMaxTextFileBytes + 64 * 1024);
}

const std::string kFactorLine = "# DataVersStimFactor = 1\r\n";
const wchar_t* const kTooLarge = L"Invalid data file larger than 16 MiB !";

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessText,
    testing::Values(
        // A /proc file tells a size of 0.
        EndlessCase{"OneLineWithoutEndInAFileOfSize0", "", "", "1", kTooLarge},
        EndlessCase{"OneLineWithoutEndInAGrowingFile", kFactorLine, kFactorLine + "1e9; 0.5", "0", kTooLarge},
        // Comment lines are kept, and reach the bound of kept characters first.
        EndlessCase{"EndlessCommentLines", "", kFactorLine, "# a comment\r\n",
                    L"Invalid data lines longer than 8 Mi characters in all !"},
        EndlessCase{"EndlessEmptyLines", kFactorLine, kFactorLine, "\r\n", kTooLarge},
        // Data lines end the reading at their own limit first.
        EndlessCase{"EndlessDataLines", "", kFactorLine, "1e9; 0.5; -0.25\r\n",
                    L"Invalid data more than 65535 data lines !"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
