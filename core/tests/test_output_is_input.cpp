// A conversion never writes over a file it reads, whatever links make the
// derived names point at; and a side file is refused by its size before it is
// read.

#include "core/mem_trace_to_text.h"
#include "core/text_to_mem_trace.h"

#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using test::TempDir;

const std::string kText = "# DataVersStimFactor = 1\r\n# frequency;      real-part;      imag_part\r\n1; 2; 3\r\n";

// The trace has to be valid, or the conversion could fail for another reason and the expected
// clash message would not appear.
void WriteTrace(const TempDir& dir, const std::string& name)
{
    test::WriteFile(dir.File(name), test::MemTraceFile::Consistent({1e9}, {{0.5f, -0.25f}}).Serialize());
}

// The two files share a stem because the side file is found by a name derived from the text's
// name.
void WriteTextPair(const TempDir& dir, const std::string& stem)
{
    test::WriteFile(dir.File(stem + ".txt"), kText);
    test::WriteFile(dir.File(stem + ".mtrhdr"), test::HeaderBytes(907));
}

struct ClashCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::function<bool(CTraceData&, const TempDir&)> convert;  // true on failure
    const char* clashing;                                     // the output named in the message
    const char* kept;                                         // the input that must stay as it was
};

// Each row first makes an output name lead to an existing file, then runs the conversion that
// would write to that name. The symbolic links hold bare names, which resolve from the folder of
// the link and so stay inside the temporary folder.
const ClashCase kClashCases[] = {
    {"text name links to the trace",
     [](const TempDir& dir) {
         WriteTrace(dir, "a.mt1");
         std::filesystem::create_symlink("a.mt1", dir.File("a.txt"));
     },
     [](CTraceData& data, const TempDir& dir) { return CMemTraceToText(&data).OpenMemTrace(dir.WFile("a.mt1"), true); },
     "a.txt", "a.mt1"},
    {"side file name links to the trace",
     [](const TempDir& dir) {
         WriteTrace(dir, "a.mt1");
         std::filesystem::create_symlink("a.mt1", dir.File("a.mtrhdr"));
     },
     [](CTraceData& data, const TempDir& dir) { return CMemTraceToText(&data).OpenMemTrace(dir.WFile("a.mt1"), true); },
     "a.mtrhdr", "a.mt1"},
    {"memory-trace name links to the text",
     [](const TempDir& dir) {
         WriteTextPair(dir, "t");
         std::filesystem::create_symlink("t.txt", dir.File("t.mt2"));
     },
     [](CTraceData& data, const TempDir& dir) { return CTextToMemTrace(&data).OpenText(dir.WFile("t.txt"), 2, true); },
     "t.mt2", "t.txt"},
    {"memory-trace name is a hard link of the side file",
     [](const TempDir& dir) {
         WriteTextPair(dir, "t");
         // A hard link has no target to resolve: both names are equal entries for one file.
         // Comparing resolved paths would miss this clash; it takes a comparison of the files
         // themselves.
         std::filesystem::create_hard_link(dir.File("t.mtrhdr"), dir.File("t.mt1"));
     },
     [](CTraceData& data, const TempDir& dir) { return CTextToMemTrace(&data).OpenText(dir.WFile("t.txt"), 1, true); },
     "t.mt1", "t.mtrhdr"},
    {"text save whose side file links to the text",
     [](const TempDir& dir) {
         test::WriteFile(dir.File("s.txt"), kText);
         std::filesystem::create_symlink("s.txt", dir.File("s.mtrhdr"));
     },
     [](CTraceData& data, const TempDir& dir) {
         // Here the lines and the header come from memory and both names are outputs, yet the side
         // file's name leads to the text. The old text must survive, so the check has to come
         // before the first of the two writes.
         return CMemTraceToText(&data).SaveAsText(dir.WFile("s.txt"), test::HeaderBytes(907), {L"x\r\n"});
     },
     "s.mtrhdr", "s.txt"},
};

TEST(OutputIsInput, IsRefusedBeforeAnythingIsWritten)
{
    for (const ClashCase& c : kClashCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        const test::Bytes before = test::ReadFile(dir.File(c.kept));
        // Taken after the links are made, so that the later comparison shows a stray output or a
        // leftover temporary file as well as a missing name.
        const std::vector<std::string> names = dir.Names();

        CTraceData data;
        EXPECT_TRUE(c.convert(data, dir));
        // The message gives the derived name that clashes, not the file that the link leads to.
        EXPECT_EQ(data.m_strError,
                  L"the output " + dir.WFile(c.clashing) + L" is an input file; choose another name");
        EXPECT_EQ(test::ReadFile(dir.File(c.kept)), before);
        EXPECT_EQ(dir.Names(), names);
    }
}

// The counterpart to the clash cases: it shows that the refusal depends on the links and not on
// the names. The order matters, since the second conversion reads the a.txt and a.mtrhdr that the
// first one writes, and its kind 2 gives a.mt2, which leaves a.mt1 alone.
TEST(OutputIsInput, TheSameNamesWithoutLinksAreWritten)
{
    TempDir dir;
    WriteTrace(dir, "a.mt1");
    CTraceData data;
    EXPECT_FALSE(CMemTraceToText(&data).OpenMemTrace(dir.WFile("a.mt1"), true)) << data.m_strError;
    EXPECT_FALSE(CTextToMemTrace(&data).OpenText(dir.WFile("a.txt"), 2, true)) << data.m_strError;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.mt1", "a.mt2", "a.mtrhdr", "a.txt"}));
}

TEST(SideFile, LargerThanOneMebibyteIsRefusedUnread)
{
    TempDir dir;
    test::WriteFile(dir.File("t.txt"), kText);
    struct Case {
        std::uint64_t size;
        bool refused;
    };
    // The limit is inclusive: 1048576 bytes pass and 1048577 are refused. The size of 4 GiB has 32
    // zero low bits, so a size cut to 32 bits would look like an empty file and slip under the
    // limit.
    for (const Case c : {Case{std::uint64_t{1} << 20, false}, Case{(std::uint64_t{1} << 20) + 1, true},
                         Case{std::uint64_t{4} << 30, true}}) {
        SCOPED_TRACE(c.size);
        // Sparse: a 4 GiB side file costs no disk, and would cost 4 GiB of memory if read.
        test::WriteFile(dir.File("t.mtrhdr"), test::HeaderBytes(907));
        // Growing the file this way leaves the header in front and fills the rest with zero bytes.
        // The case means nothing at another size, hence ASSERT.
        ASSERT_EQ(0, ::truncate(dir.File("t.mtrhdr").c_str(), static_cast<off_t>(c.size)));
        CTraceData data;
        const bool failed = CTextToMemTrace(&data).OpenText(dir.WFile("t.txt"), 1, false);
        if (c.refused) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(data.m_strError, L"Invalid data side file " + dir.WFile("t.mtrhdr") + L" larger than 1 MiB !");
            EXPECT_TRUE(data.m_aHeaderBytes.empty());
        } else {
            EXPECT_FALSE(failed) << data.m_strError;
            // The padding is kept too: the bytes held equal the whole file, not just the header at
            // its start.
            EXPECT_EQ(data.m_aHeaderBytes.size(), c.size);
        }
    }
}

} // namespace
