/*
 * Checks the rules that derive file names from one another and tell the kind of a file, on strings
 * alone and without touching a disk. Names are lowered and replaced only after the last "/", and a
 * replacement applies wherever the letters occur in that part, not just in the extension. This is
 * why the table also holds names that look odd but are the expected results.
 */
#include "core/derived_names.h"
#include "core/file_kind.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const wchar_t* path;
    const wchar_t* sideFile;
    const wchar_t* textName;
    const wchar_t* memTraceName3;
};

TEST(DerivedNames, Table)
{
    // For "TXTtxt.txt" the lowered name is "txttxt.txt". The side file turns each "txt" into
    // "mtrhdr"; the memory-trace name turns each into "mt" and appends the number, "mtmt.mt3"; the
    // text name drops the last character and turns "mt" into "txt", which gives "txttxt.tx" here
    // and "trace.txt" for "trace.mt3". The letter Ö is not lowered.
    const NameCase cases[] = {
        // A path without "/" is all file name: the rules apply to all of it.
        {L"C:\\Traces\\Run1.TXT", L"c:\\traces\\run1.mtrhdr", L"c:\\traces\\run1.tx", L"c:\\traces\\run1.mt3"},
        {L"d:\\txt\\a.txt", L"d:\\mtrhdr\\a.mtrhdr", L"d:\\txt\\a.tx", L"d:\\mt\\a.mt3"},
        {L"C:\\Data\\Trace.MT3", L"c:\\data\\trace.mt3", L"c:\\data\\trace.txt", L"c:\\data\\trace.mt33"},
        // Folders stay exactly as given; only the file name is lowered and replaced.
        {L"/Data/TXT/Run1.TXT", L"/Data/TXT/run1.mtrhdr", L"/Data/TXT/run1.tx", L"/Data/TXT/run1.mt3"},
        {L"/mt/Trace.mt1", L"/mt/trace.mt1", L"/mt/trace.txt", L"/mt/trace.mt13"},
        {L"rel/TXTtxt.txt", L"rel/mtrhdrmtrhdr.mtrhdr", L"rel/txttxt.tx", L"rel/mtmt.mt3"},
        {L"Ä/ÖmT.Txt", L"Ä/Ömt.mtrhdr", L"Ä/Ötxt.tx", L"Ä/Ömt.mt3"},
        {L"", L"", L"", L"3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "path index " << (&c - cases));
        EXPECT_EQ(c.sideFile, SideFileName(c.path));
        EXPECT_EQ(c.textName, TextNameOfMemTrace(c.path));
        EXPECT_EQ(c.memTraceName3, MemTraceNameOfText(c.path, 3));
    }
}

TEST(DerivedNames, TraceNumbersOutsideZeroToEightGiveOne)
{
    EXPECT_EQ(L"c:\\data\\trace.mt3", MemTraceNameOfText(L"c:\\data\\trace.txt", 3));
    EXPECT_EQ(L"/d/trace.mt0", MemTraceNameOfText(L"/d/trace.txt", 0));
    EXPECT_EQ(L"/d/trace.mt8", MemTraceNameOfText(L"/d/trace.txt", 8));
    // A number out of range is not clamped to the nearest end: 9 gives 1, not 8.
    EXPECT_EQ(L"/d/trace.mt1", MemTraceNameOfText(L"/d/trace.txt", 9));
    EXPECT_EQ(L"/d/trace.mt1", MemTraceNameOfText(L"/d/trace.txt", 0xFFFFFFFF));
}

TEST(DerivedNames, SaveAsLowersTheFileNameOnly)
{
    EXPECT_EQ(L"/Home/User/b.mt2", LowerFileNamePart(L"/Home/User/B.MT2"));
    EXPECT_EQ(L"b.mt2", LowerFileNamePart(L"B.MT2"));
}

TEST(FileKind, ToldByTheExtensionAlone)
{
    // Only the digits 1 to 8 make a memory trace. "x.txt." has an empty extension, and the
    // full-width letter in the last case is not taken for an "m".
    struct {
        const wchar_t* path;
        FileKind kind;
    } const cases[] = {
        {L"TRACE.MT3", FileKind::MemTrace}, {L"/a/x.mt1", FileKind::MemTrace}, {L"x.Mt8", FileKind::MemTrace},
        {L"notes.TXT", FileKind::Text},     {L"/a.b/x.txt", FileKind::Text},   {L"x.mt9", FileKind::Refused},
        {L"x.mt0", FileKind::Refused},      {L"x.mtx", FileKind::Refused},     {L"x.mt12", FileKind::Refused},
        {L"x.mt", FileKind::Refused},       {L"noextension", FileKind::Refused}, {L"/a.txt/x", FileKind::Refused},
        {L"doc.doc", FileKind::Refused},    {L"x.txt.", FileKind::Refused},    {L"x.ｍt1", FileKind::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, FileKindOf(c.path)) << testing::PrintToString(std::wstring(c.path));
    EXPECT_EQ(L"mt3", FileExtension(L"TRACE.MT3"));
    EXPECT_EQ(L"", FileExtension(L"dir.d/noext"));
}

} // namespace
