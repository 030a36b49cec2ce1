/*
 * Checks that a data set survives an open that fails before it has new lines to show.
 * DataSetKeeper takes the arrays out of the set when it is built; Settle(false), or an exception
 * before Settle, brings the previous set back, and Settle(true) keeps what the open read. Filled
 * makes sets that differ by a mark, and ExpectSame compares them in everything but the error text.
 * The last test runs OpenTraceFile over good and faulty files and checks whether it reports the
 * lines as replaced, which is the same question that Settle takes as its argument.
 */
#include "core/data_set_keeper.h"
#include "core/trace_file.h"

#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <functional>
#include <type_traits>

namespace {

// The previous set is also brought back while an exception unwinds the stack. A move that threw
// there would let a second exception out of a destructor, and that ends the program.
static_assert(std::is_nothrow_move_constructible_v<CTraceData>);
static_assert(std::is_nothrow_move_assignable_v<CTraceData>);
static_assert(std::is_copy_constructible_v<CTraceData>);

/// A data set with something in every field.
CTraceData Filled(std::uint8_t mark)
{
    CTraceData data;
    data.m_aHeaderBytes.assign(907, mark);
    // Filling every byte, padding included, is what lets ExpectSame compare this record with
    // memcmp.
    std::memset(&data.m_hdr, mark, sizeof data.m_hdr);
    data.m_traceHeader.m_uNofStimPoints = mark;
    data.m_traceHeader.m_uNofRespPoints = mark;
    data.m_aStimulus.assign(3, mark);
    data.m_aResponse.assign(3, complexFloat{float(mark), -float(mark)});
    // The letter follows from the mark: 3 gives 'd', 4 gives 'e'. Strings of 40 characters are too
    // long for the inline buffer of the common std::wstring implementations, so they own heap
    // memory that a move hands over.
    data.m_astrLines.assign(5, std::wstring(40, wchar_t(L'a' + mark % 26)));
    data.m_strError = L"previous error";
    return data;
}

// Leaves m_strError out, because a set that is brought back carries the error of the failed open.
// Callers check that field themselves.
void ExpectSame(const CTraceData& a, const CTraceData& b)
{
    EXPECT_EQ(a.m_aHeaderBytes, b.m_aHeaderBytes);
    EXPECT_EQ(0, std::memcmp(&a.m_hdr, &b.m_hdr, sizeof a.m_hdr));
    EXPECT_EQ(0, std::memcmp(&a.m_traceHeader, &b.m_traceHeader, sizeof a.m_traceHeader));
    EXPECT_EQ(a.m_aStimulus, b.m_aStimulus);
    // Guards the index in the loop below. A failure here leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(a.m_aResponse.size(), b.m_aResponse.size());
    for (std::size_t i = 0; i < a.m_aResponse.size(); ++i) {
        EXPECT_EQ(a.m_aResponse[i].re, b.m_aResponse[i].re);
        EXPECT_EQ(a.m_aResponse[i].im, b.m_aResponse[i].im);
    }
    EXPECT_EQ(a.m_astrLines, b.m_astrLines);
}

TEST(TraceData, CopiesAndMovesWhole)
{
    const CTraceData original = Filled(7);
    CTraceData copy = original;
    ExpectSame(copy, original);
    EXPECT_EQ(copy.m_strError, original.m_strError);

    CTraceData moved = std::move(copy);
    ExpectSame(moved, original);
    // The plain records stay in the moved-from set; the arrays go.
    EXPECT_EQ(0, std::memcmp(&copy.m_hdr, &original.m_hdr, sizeof copy.m_hdr));
    // A vector that was moved from by construction is empty by the rules of the standard library,
    // so reading it here is well defined.
    EXPECT_TRUE(copy.m_aStimulus.empty());
    EXPECT_TRUE(copy.m_astrLines.empty());
}

TEST(DataSetKeeper, OpenFindsEmptyArraysAndTheHeaderRecordInPlace)
{
    CTraceData data = Filled(9);
    const CTraceData before = data;
    DataSetKeeper keeper(data);
    EXPECT_TRUE(data.m_aHeaderBytes.empty());
    EXPECT_TRUE(data.m_aStimulus.empty());
    EXPECT_TRUE(data.m_aResponse.empty());
    EXPECT_TRUE(data.m_astrLines.empty());
    // Only the arrays are taken out. The two plain records keep their previous values until an
    // open overwrites them.
    EXPECT_EQ(0, std::memcmp(&data.m_hdr, &before.m_hdr, sizeof data.m_hdr));
    EXPECT_EQ(0, std::memcmp(&data.m_traceHeader, &before.m_traceHeader, sizeof data.m_traceHeader));
    keeper.Settle(false);
}

TEST(DataSetKeeper, LinesNotReplacedBringTheWholePreviousSetBackWithTheNewError)
{
    CTraceData data = Filled(3);
    const CTraceData before = data;
    {
        // The inner block destroys the keeper before the checks, so they also see whatever its
        // destructor does after Settle.
        DataSetKeeper keeper(data);
        // An Open that read a header and failed before the lines.
        data.m_aHeaderBytes.assign(10, 1);
        std::memset(&data.m_hdr, 0, sizeof data.m_hdr);
        data.m_traceHeader.m_uNofStimPoints = 2001;
        data.m_aStimulus.assign(1, 5.0);
        // Set after the keeper was built, so it has to outlive the return of the old data.
        data.m_strError = L"new error";
        keeper.Settle(false);
    }
    ExpectSame(data, before);
    EXPECT_EQ(data.m_strError, L"new error");
}

TEST(DataSetKeeper, ReplacedLinesStayWithEverythingTheOpenRead)
{
    CTraceData data = Filled(3);
    const CTraceData opened = Filled(4);
    {
        DataSetKeeper keeper(data);
        data = opened;
        keeper.Settle(true);
    }
    ExpectSame(data, opened);
}

TEST(DataSetKeeper, AnExceptionFromTheOpenBringsThePreviousSetBack)
{
    CTraceData data = Filled(5);
    const CTraceData before = data;
    // The keeper lives inside the throwing statement and Settle is never reached, so its
    // destructor alone has to put the set back.
    EXPECT_THROW(
        {
            DataSetKeeper keeper(data);
            data.m_astrLines.assign(1, L"half\r\n");
            throw std::runtime_error("disk gone");
        },
        std::runtime_error);
    ExpectSame(data, before);
}

// Which failures of an Open replace the lines (the window then shows what the
// data set holds) and which leave them as they were.
struct OpenCase {
    const char* name;
    // Creates the files of the case in the given folder; the path it returns need not exist.
    std::function<std::string(const test::TempDir&)> make;  // returns the file to open
    bool opened;
    bool linesReplaced;
};

std::string GoodMemTrace(const test::TempDir& dir)
{
    test::WriteFile(dir.File("a.mt1"),
                    test::MemTraceFile::Consistent({1e9, 2e9}, {{1, 2}, {3, 4}}).Serialize());
    return dir.File("a.mt1");
}

const OpenCase kOpenCases[] = {
    {"good memory-trace file", GoodMemTrace, true, true},
    {"missing memory-trace file", [](const test::TempDir& dir) { return dir.File("none.mt1"); }, false, false},
    {"memory-trace file cut in its header",
     [](const test::TempDir& dir) {
         test::WriteFile(dir.File("cut.mt1"), test::Bytes(100, 0));
         return dir.File("cut.mt1");
     },
     false, false},
    {"memory-trace file without a factor",
     [](const test::TempDir& dir) {
         // One frequency with three values is refused, but only after the old lines were given up,
         // so linesReplaced is true although nothing was opened.
         test::WriteFile(dir.File("f3.mt1"),
                         test::MemTraceFile::Consistent({1e9}, {{1, 2}, {3, 4}, {5, 6}}).Serialize());
         return dir.File("f3.mt1");
     },
     false, true},
    {"text without its side file",
     [](const test::TempDir& dir) {
         test::WriteFile(dir.File("t.txt"), std::string("# DataVersStimFactor = 1\r\n#c\r\n1; 2; 3\r\n"));
         return dir.File("t.txt");
     },
     false, false},
    {"side file without its text",
     [](const test::TempDir& dir) {
         // Once the side file has been read the lines are cleared, so the missing text still
         // counts as replaced lines. With the side file missing, as in the case before, they stay.
         test::WriteFile(dir.File("t.mtrhdr"), test::HeaderBytes(907));
         return dir.File("t.txt");
     },
     false, true},
    {"text with a fault",
     [](const test::TempDir& dir) {
         test::WriteFile(dir.File("t.mtrhdr"), test::HeaderBytes(907));
         test::WriteFile(dir.File("t.txt"), std::string("# DataVersStimFactor = 1\r\n#c\r\n1; x\r\n"));
         return dir.File("t.txt");
     },
     false, true},
    {"text refused for too many lines",
     [](const test::TempDir& dir) {
         test::WriteFile(dir.File("t.mtrhdr"), test::HeaderBytes(907));
         std::string text = "# DataVersStimFactor = 1\r\n#c\r\n";
         // 65537 data lines are more than the 65535 a text may have. That refusal comes while
         // reading, before the lines are replaced.
         for (int i = 0; i < 65537; ++i)
             text += "1; 2; 3\r\n";
         test::WriteFile(dir.File("t.txt"), text);
         return dir.File("t.txt");
     },
     false, false},
    {"refused extension",
     [](const test::TempDir& dir) {
         test::WriteFile(dir.File("a.dat"), std::string("x"));
         return dir.File("a.dat");
     },
     false, false},
};

TEST(OpenTraceFile, TellsWhetherTheLinesWereReplaced)
{
    for (const OpenCase& c : kOpenCases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        CTraceData data;
        const TraceOpenResult result = OpenTraceFile(test::Wide(c.make(dir)), data);
        EXPECT_EQ(result.opened, c.opened);
        EXPECT_EQ(result.linesReplaced, c.linesReplaced);
        // A short but good file opens with a note containing "to short", so an error text with
        // that note counts as success and any other text as failure.
        EXPECT_EQ(result.opened, data.m_strError.empty() || data.m_strError.find(L"to short") != std::wstring::npos);
    }
}

} // namespace
