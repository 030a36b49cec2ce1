/*
 * Checks the two converters between memory-trace files and text files end to end, with real files
 * in a temporary folder. The fixture writes one sample trace and ties both converters to a single
 * data set, so a test can open with one, save or fail with the other, and look at what is left in
 * the shared set. The open and save calls return true on failure and put the reason into the data
 * set's error text, so a successful step is asserted with ASSERT_FALSE. A text opens only when its
 * side file with the header bytes is there, so the tests write that file first or leave it out on
 * purpose.
 */
#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace {

using test::Bytes;
using test::MemTraceFile;

class Converters : public testing::Test {
protected:
    Converters()
    {
        sample = MemTraceFile::Consistent({1e9, 1.5e9, 2e9}, {{0.25f, -0.125f}, {0.1f, 0.2f}, {-1.0f, 0.0f}});
        sample.header = test::HeaderBytes(1000);  // longer than the fixed part
        // A value other than 0 makes it visible that this field does not travel through the text:
        // the round trip expects 0 there.
        sample.traceHeader.m_uReserved4 = 77;
        test::WriteFile(dir.File("Trace.MT3"), sample.Serialize());
    }

    std::wstring Path(const std::string& name) const { return dir.WFile(name); }
    const std::wstring& Error() const { return data.m_strError; }

    test::TempDir dir;
    MemTraceFile sample;
    CTraceData data;
    // Both converters work on data through this pointer, so an open by one of them changes what
    // the other and Error() see.
    CMemTraceToText toText{&data};
    CTextToMemTrace toMemTrace{&data};
};

TEST_F(Converters, MemTraceToTextAndBackKeepsTheHeaderBytes)
{
    ASSERT_FALSE(toText.OpenMemTrace(Path("Trace.MT3"), false));
    EXPECT_EQ(L"", Error());
    // Two heading lines and one line for each of the three frequencies make 5, so index 2 is the
    // first data line.
    ASSERT_EQ(5u, data.m_astrLines.size());
    EXPECT_EQ(L"1.000000000e+009; +2.500000e-001; -1.250000e-001\r\n", data.m_astrLines[2]);

    ASSERT_FALSE(toText.SaveAsText(Path("Copy.TXT"), data.m_aHeaderBytes, data.m_astrLines));
    EXPECT_EQ(L"", Error());
    // The side file's name is lowered although the text was asked for as Copy.TXT; the text file
    // itself keeps the name as given.
    EXPECT_EQ(sample.header, test::ReadFile(dir.File("copy.mtrhdr")));
    EXPECT_TRUE(test::Exists(dir.File("Copy.TXT")));

    // A second data set, so that nothing left over from the first open can make the comparisons
    // below pass.
    CTraceData reopened;
    CTextToMemTrace reader(&reopened);
    ASSERT_FALSE(reader.OpenText(Path("Copy.TXT"), 1, false));
    EXPECT_EQ(L"", reopened.m_strError);
    EXPECT_EQ(data.m_astrLines, reopened.m_astrLines);
    ASSERT_FALSE(reader.SaveAsMemTrace(Path("back.mt1"), reopened.m_aHeaderBytes, reopened.m_astrLines));

    const Bytes written = test::ReadFile(dir.File("back.mt1"));
    MemTraceFile expected = sample;
    expected.traceHeader.m_uReserved4 = 0;  // the writer writes the parser's header
    EXPECT_EQ(expected.Serialize(), written);  // these values survive the text exactly
}

TEST_F(Converters, ExtraCopiesUseTheDerivedNames)
{
    ASSERT_FALSE(toText.OpenMemTrace(Path("Trace.MT3"), true));
    EXPECT_EQ(L"", Error());
    EXPECT_EQ(sample.header, test::ReadFile(dir.File("trace.mtrhdr")));
    EXPECT_TRUE(test::Exists(dir.File("trace.txt")));

    // Trace numbers above 8 fall back to 1, so 9 gives trace.mt1.
    for (auto [number, name] : {std::pair{3u, "trace.mt3"}, std::pair{9u, "trace.mt1"}}) {
        CTraceData other;
        CTextToMemTrace reader(&other);
        ASSERT_FALSE(reader.OpenText(Path("trace.txt"), number, true));
        EXPECT_EQ(L"", other.m_strError);
        const Bytes written = test::ReadFile(dir.File(name));
        EXPECT_EQ(sample.header, Bytes(written.begin(), written.begin() + 1000));
    }
}

TEST_F(Converters, SideFileRules)
{
    const std::string image = "# DataVersStimFactor = 1\r\n1e9; 1; 2\r\n";
    test::WriteFile(dir.File("a.txt"), image);
    // A line from before tells "left alone" from "cleared" after the failed open.
    data.m_astrLines = {L"previous\r\n"};

    // Missing: nothing of the text file is read.
    EXPECT_TRUE(toMemTrace.OpenText(Path("a.txt"), 1, false));
    EXPECT_EQ(L"File open failed: " + Path("a.mtrhdr") + L" !", Error());
    EXPECT_TRUE(data.m_aHeaderBytes.empty());
    EXPECT_EQ(std::vector<std::wstring>{L"previous\r\n"}, data.m_astrLines);

    // Empty.
    test::WriteFile(dir.File("a.mtrhdr"), std::string());
    EXPECT_TRUE(toMemTrace.OpenText(Path("a.txt"), 1, false));
    EXPECT_EQ(L"Error while reading " + Path("a.mtrhdr") + L"(empty file?) !", Error());

    // One byte is a header all the same; the short-file note is no failure.
    test::WriteFile(dir.File("a.mtrhdr"), std::string("\x7F"));
    EXPECT_FALSE(toMemTrace.OpenText(Path("a.txt"), 1, false));
    // A successful open can leave a text in the error field, so success has to be told by the
    // return value and not by an empty error.
    EXPECT_EQ(L"Invalid data file to short !", Error());
    EXPECT_EQ(Bytes{0x7F}, data.m_aHeaderBytes);

    // Saving with no header bytes still writes the (empty) side file.
    ASSERT_FALSE(toText.SaveAsText(Path("b.txt"), {}, data.m_astrLines));
    EXPECT_EQ(Bytes{}, test::ReadFile(dir.File("b.mtrhdr")));
    EXPECT_TRUE(toMemTrace.OpenText(Path("b.txt"), 1, false));
    EXPECT_EQ(L"Error while reading " + Path("b.mtrhdr") + L"(empty file?) !", Error());
}

TEST_F(Converters, OpenFailuresNameTheFileAndKeepThePreviousTrace)
{
    ASSERT_FALSE(toText.OpenMemTrace(Path("Trace.MT3"), false));
    const auto lines = data.m_astrLines;

    EXPECT_TRUE(toText.OpenMemTrace(Path("missing.mt1"), false));
    EXPECT_EQ(L"File open failed: " + Path("missing.mt1") + L" !", Error());
    EXPECT_EQ(lines, data.m_astrLines);

    Bytes truncated = sample.Serialize();
    // Keeps the 1000 header bytes and 22 more, so the open gets past the header and fails in the
    // data, still before the lines are replaced.
    truncated.resize(1000 + 12 + 10);
    test::WriteFile(dir.File("short.mt1"), truncated);
    EXPECT_TRUE(toText.OpenMemTrace(Path("short.mt1"), false));
    EXPECT_EQ(L"Error while reading dataBuffer !", Error());
    EXPECT_EQ(lines, data.m_astrLines);

    // Counts out of ratio: the lines cannot be built and are left empty.
    MemTraceFile odd = MemTraceFile::Consistent({1e9, 2e9}, {{}, {}, {}});
    // 2 frequencies and 3 values give no whole number of values per frequency. Unlike the two
    // failures above, this one comes after the old lines are gone.
    test::WriteFile(dir.File("odd.mt1"), odd.Serialize());
    EXPECT_TRUE(toText.OpenMemTrace(Path("odd.mt1"), false));
    EXPECT_EQ(L"Invalid data dataVersStimFactor = 1 !", Error());
    EXPECT_TRUE(data.m_astrLines.empty());
}

TEST_F(Converters, TextFailuresLeaveWhatWasRead)
{
    ASSERT_FALSE(toText.OpenMemTrace(Path("Trace.MT3"), false));
    const auto stimulus = data.m_aStimulus;

    // The side file is there but the text file is not: no lines, previous arrays.
    test::WriteFile(dir.File("gone.mtrhdr"), std::string("h"));
    EXPECT_TRUE(toMemTrace.OpenText(Path("gone.txt"), 1, false));
    EXPECT_EQ(L"File open failed: " + Path("gone.txt") + L" !", Error());
    EXPECT_TRUE(data.m_astrLines.empty());
    EXPECT_EQ(stimulus, data.m_aStimulus);

    // Lines that do not parse stay as read, with the arrays as parsed.
    test::WriteFile(dir.File("bad.mtrhdr"), std::string("h"));
    test::WriteFile(dir.File("bad.txt"), "# DataVersStimFactor = 1\r\n1e9; 0.5\r\n2e9; 1; 2\r\n");
    EXPECT_TRUE(toMemTrace.OpenText(Path("bad.txt"), 1, true));
    // The message counts lines from 0: the factor line is 0 and the line with only two numbers is
    // 1.
    EXPECT_EQ(L"Invalid data imagPart at line 1 !", Error());
    EXPECT_EQ(3u, data.m_astrLines.size());
    // Parsing goes on after the faulty line and leaves it out of the arrays: 1e9 is missing, 2e9
    // from the good line is there.
    EXPECT_EQ(std::vector<double>{2e9}, data.m_aStimulus);
    // The open was asked for the extra copy, but a text with a fault must not produce one.
    EXPECT_FALSE(test::Exists(dir.File("bad.mt1")));
}

TEST_F(Converters, SavingLinesThatDoNotParseLeavesTheFileUntouched)
{
    test::WriteFile(dir.File("keep.mt1"), std::string("precious"));
    // The lines lack the factor line. They are parsed before the target is opened for writing,
    // otherwise its 8 bytes would be lost here.
    EXPECT_TRUE(toMemTrace.SaveAsMemTrace(Path("keep.mt1"), sample.header, {L"1e9; 1; 2\r\n"}));
    EXPECT_EQ(L"Error while reading DataVersStimFactor= not found !", Error());
    EXPECT_EQ(Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}), test::ReadFile(dir.File("keep.mt1")));
}

TEST_F(Converters, SaveAsTextFailuresNameTheFileThatCouldNotBeCreated)
{
    const std::vector<std::wstring> lines = {L"# DataVersStimFactor = 1\r\n"};
    // The side file is created before the text file, so in a folder that does not exist the
    // message names the side file, with only its file name lowered.
    EXPECT_TRUE(toText.SaveAsText(Path("missing/Run1.TXT"), sample.header, lines));
    EXPECT_EQ(L"File open failed: " + Path("missing/run1.mtrhdr") + L" !", Error());

    // The text file's name is a folder: the side file is written and stays.
    ::mkdir(dir.File("x.txt").c_str(), 0755);
    EXPECT_TRUE(toText.SaveAsText(Path("x.txt"), sample.header, lines));
    EXPECT_EQ(L"File open failed: " + Path("x.txt") + L" !", Error());
    EXPECT_EQ(sample.header, test::ReadFile(dir.File("x.mtrhdr")));

    // A later success clears the message.
    EXPECT_FALSE(toText.SaveAsText(Path("y.txt"), sample.header, lines));
    EXPECT_EQ(L"", Error());
}

} // namespace
