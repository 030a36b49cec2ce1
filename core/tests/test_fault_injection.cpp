// Failures of the file system in the middle of a save, end to end through the
// converters: injected through the file layer's system calls at every write,
// sync, close and rename, and real ones from the kernel (a file-size limit, a
// full file system, a read-only folder). Whatever fails, the previous file
// stays byte for byte, no temporary file is left behind and the error names
// the file. Reads that fail while a trace opens name their file too.

#include "core/atomic_file_writer.h"
#include "core/deferred_sync_batch.h"
#include "core/file_error.h"
#include "core/mem_trace_to_text.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_calls.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::Bytes;

using test::Call;
using test::FailingCalls;
using test::Failure;

// Chunks of 7 bytes: every write lands at a new place, block borders included,
// while a save stays at a few hundred calls.
constexpr std::size_t kChunk = 7;
const int kErrors[] = {ENOSPC, EIO, EACCES, EFBIG};

std::vector<std::wstring> SampleLines()
{
    return {L"# DataVersStimFactor = 1\r\n", L"# frequency;      real-part;      imag_part\r\n",
            L"1.000000000e+009; +2.500000e-001; -1.250000e-001\r\n",
            L"1.500000000e+009; +1.000000e-001; +2.000000e-001\r\n",
            L"2.000000000e+009; -1.000000e+000; +0.000000e+000\r\n"};
}

// One save of each kind into a folder that already holds the files it replaces.
class SaveUnderFaults : public testing::Test {
protected:
    SaveUnderFaults()
        : header(test::HeaderBytes(907))
        , lines(SampleLines())
    {
    }

    void WritePreviousFiles()
    {
        Restore(dir.File("trace.mt1"), previousMemTrace);
        Restore(dir.File("Trace.TXT"), previousText);
        Restore(dir.File("trace.mtrhdr"), previousSide);
    }

    /// Writes a file afresh only when it changed: rewriting a file in place
    /// makes ext4 flush it to disk at once, thousands of times over here.
    static void Restore(const std::string& path, const Bytes& bytes)
    {
        if (test::Exists(path) && test::ReadFile(path) == bytes)
            return;
        ::unlink(path.c_str());
        test::WriteFile(path, bytes);
    }

    /// What a save writes when nothing fails.
    void LearnTheNewFiles()
    {
        WritePreviousFiles();
        ASSERT_FALSE(SaveMemTrace());
        ASSERT_FALSE(SaveText());
        newMemTrace = test::ReadFile(dir.File("trace.mt1"));
        newText = test::ReadFile(dir.File("Trace.TXT"));
        newSide = test::ReadFile(dir.File("trace.mtrhdr"));
        ASSERT_NE(previousMemTrace, newMemTrace);
        ASSERT_NE(previousText, newText);
        ASSERT_NE(previousSide, newSide);
        WritePreviousFiles();
    }

    bool SaveMemTrace()
    {
        CTraceData data;
        return CTextToMemTrace(&data).SaveAsMemTrace(dir.WFile("trace.mt1"), header, lines);
    }
    bool SaveText()
    {
        CTraceData data;
        return CMemTraceToText(&data).SaveAsText(dir.WFile("Trace.TXT"), header, lines);
    }

    /// The calls of each kind that one save makes.
    int CallsOf(Call call, bool text)
    {
        FailingCalls counting(Failure::CountOnly(call), kChunk);
        EXPECT_FALSE(text ? SaveText() : SaveMemTrace());
        WritePreviousFiles();
        return counting.count();
    }

    // On tmpfs where there is one: every save renames a file over another, and
    // on ext4 each such rename flushes the file to the disk, thousands of times
    // over in the walks below.
    test::TempDir dir{test::TempDir::Place::Tmpfs};
    Bytes header;
    std::vector<std::wstring> lines;
    Bytes previousMemTrace = Bytes(1500, 0xA5);
    Bytes previousText = Bytes{'o', 'l', 'd', '\r', '\n', 0};
    Bytes previousSide = Bytes(907, 0x3C);
    Bytes newMemTrace, newText, newSide;
};

TEST_F(SaveUnderFaults, AMemoryTraceSaveThatFailsAnywhereLeavesThePreviousFile)
{
    LearnTheNewFiles();
    const std::vector<std::string> names = dir.Names();
    for (Call call : {Call::Write, Call::Fsync, Call::Close, Call::Rename}) {
        const int calls = CallsOf(call, false);
        ASSERT_GT(calls, 0) << Name(call);
        for (int errorNumber : kErrors) {
            for (bool persistent : {false, true}) {
                for (int k = 1; k <= calls; ++k) {
                    SCOPED_TRACE(testing::Message() << Name(call) << " " << k << " of " << calls << ", errno "
                                                    << errorNumber << (persistent ? ", from then on" : ", once"));
                    FailingCalls failing(Failure::At(call, k, errorNumber, persistent), kChunk);
                    try {
                        SaveMemTrace();
                        ADD_FAILURE() << "no exception";
                    } catch (const qel::FileError& error) {
                        EXPECT_EQ(dir.WFile("trace.mt1"), error.path());
                        EXPECT_EQ(errorNumber, error.errorNumber());
                    }
                    // The second fsync is the folder's, after the rename: the new
                    // file is complete and in place, and the error still tells
                    // that it may not survive a power loss.
                    const bool folderSync = call == Call::Fsync && k == 2;
                    EXPECT_EQ(folderSync ? newMemTrace : previousMemTrace, test::ReadFile(dir.File("trace.mt1")));
                    EXPECT_EQ(names, dir.Names());
                    WritePreviousFiles();
                }
            }
        }
    }
}

TEST_F(SaveUnderFaults, ATextSaveThatFailsAnywhereLeavesEachFileWholeAndNamesTheFileThatFailed)
{
    LearnTheNewFiles();
    const std::vector<std::string> names = dir.Names();
    for (Call call : {Call::Write, Call::Fsync, Call::Close, Call::Rename}) {
        const int calls = CallsOf(call, true);
        // The side file is written first, in full, then the text file; the
        // calls of each kind split in the same order.
        const int sideCalls = [&] {
            // A replacement, as the side file's is: a new file makes other calls.
            test::WriteFile(dir.File("probe"), previousSide);
            FailingCalls counting(Failure::CountOnly(call), kChunk);
            EXPECT_TRUE(qel::WriteWholeFile(dir.WFile("probe"), header.data(), header.size()));
            ::unlink(dir.File("probe").c_str());
            return counting.count();
        }();
        ASSERT_GT(calls, 0) << Name(call);
        for (int errorNumber : kErrors) {
            for (bool persistent : {false, true}) {
                for (int k = 1; k <= calls; ++k) {
                    SCOPED_TRACE(testing::Message() << Name(call) << " " << k << " of " << calls << ", errno "
                                                    << errorNumber << (persistent ? ", from then on" : ", once"));
                    const bool inSideFile = k <= sideCalls;
                    const bool afterRename = call == Call::Fsync && k % 2 == 0;  // the folder's sync
                    FailingCalls failing(Failure::At(call, k, errorNumber, persistent), kChunk);
                    try {
                        SaveText();
                        ADD_FAILURE() << "no exception";
                    } catch (const qel::FileError& error) {
                        EXPECT_EQ(inSideFile ? dir.WFile("trace.mtrhdr") : dir.WFile("Trace.TXT"), error.path());
                        EXPECT_EQ(errorNumber, error.errorNumber());
                    }
                    const bool sideReplaced = !inSideFile || afterRename;
                    const bool textReplaced = !inSideFile && afterRename;
                    EXPECT_EQ(sideReplaced ? newSide : previousSide, test::ReadFile(dir.File("trace.mtrhdr")));
                    EXPECT_EQ(textReplaced ? newText : previousText, test::ReadFile(dir.File("Trace.TXT")));
                    EXPECT_EQ(names, dir.Names());
                    WritePreviousFiles();
                }
            }
        }
    }
}

// ------------------------------------------------------------ failing reads

TEST(OpenUnderFaults, AReadThatFailsAnywhereIsAFileErrorNamingTheFileThatFailed)
{
    test::TempDir dir;
    test::WriteFile(dir.File("trace.mt1"),
                    test::MemTraceFile::Consistent({1e9, 2e9}, {{0.5f, -0.25f}, {1, 2}}).Serialize());
    test::WriteFile(dir.File("text.txt"), "# DataVersStimFactor = 1\r\n1e9; 0.5; -0.25\r\n");
    test::WriteFile(dir.File("text.mtrhdr"), test::HeaderBytes());
    const auto openMemTrace = [&](CTraceData& data) {
        return CMemTraceToText(&data).OpenMemTrace(dir.WFile("trace.mt1"), false);
    };
    const auto openText = [&](CTraceData& data) {
        return CTextToMemTrace(&data).OpenText(dir.WFile("text.txt"), 1, false);
    };
    const struct {
        const char* file;  // whose reads fail
        std::function<bool(CTraceData&)> open;
    } cases[] = {{"trace.mt1", openMemTrace}, {"text.txt", openText}, {"text.mtrhdr", openText}};

    for (const auto& c : cases) {
        const int reads = [&] {
            FailingCalls counting(Failure::CountOnly(Call::Read).OnPath(c.file));
            CTraceData data;
            EXPECT_FALSE(c.open(data)) << WideToUtf8(data.m_strError);
            return counting.count();
        }();
        ASSERT_GT(reads, 0) << c.file;
        for (int k = 1; k <= reads; ++k) {
            SCOPED_TRACE(testing::Message() << c.file << ", read " << k << " of " << reads);
            FailingCalls failing(Failure::At(Call::Read, k, EIO).OnPath(c.file));
            CTraceData data;
            try {
                c.open(data);
                ADD_FAILURE() << "no exception";
            } catch (const qel::FileError& error) {
                EXPECT_EQ(dir.WFile(c.file), error.path());
                EXPECT_EQ(EIO, error.errorNumber());
            }
        }
    }
}

// ------------------------------------------------------ real kernel failures

/// 0 when the save threw FileError with errorNumber for path, else a code
/// that tells what happened instead.
int ExpectFileError(const std::function<bool()>& save, const std::wstring& path, int errorNumber)
{
    try {
        save();
        return 1;
    } catch (const qel::FileError& error) {
        if (error.path() != path)
            return 2;
        if (error.errorNumber() != errorNumber)
            return 3;
        return 0;
    }
}

TEST_F(SaveUnderFaults, AFileSizeLimitIsEFBIGAndKeepsThePreviousFiles)
{
    LearnTheNewFiles();
    const std::vector<std::string> names = dir.Names();
    const int result = test::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{512, 512};  // below the header bytes of either save
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        if (int code = ExpectFileError([&] { return SaveMemTrace(); }, dir.WFile("trace.mt1"), EFBIG))
            return 20 + code;
        if (int code = ExpectFileError([&] { return SaveText(); }, dir.WFile("trace.mtrhdr"), EFBIG))
            return 30 + code;
        return 0;
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(previousMemTrace, test::ReadFile(dir.File("trace.mt1")));
    EXPECT_EQ(previousSide, test::ReadFile(dir.File("trace.mtrhdr")));
    EXPECT_EQ(previousText, test::ReadFile(dir.File("Trace.TXT")));
    EXPECT_EQ(names, dir.Names());
}

TEST_F(SaveUnderFaults, AFullFileSystemIsENOSPCAndKeepsThePreviousFiles)
{
    const std::string mountPoint = dir.File("small");
    ASSERT_EQ(0, ::mkdir(mountPoint.c_str(), 0755));
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here (errno " << errno << ")";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string small = mountPoint + "/";
    test::WriteFile(small + "trace.mt1", previousMemTrace);
    test::WriteFile(small + "Trace.TXT", previousText);
    test::WriteFile(small + "trace.mtrhdr", previousSide);
    // Fill what is left, so that the first block of any new file finds no room.
    {
        const int fd = ::open((small + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int fillError = errno;
        ::close(fd);
        ASSERT_EQ(ENOSPC, fillError);
    }
    const std::vector<std::string> names = test::NamesIn(mountPoint);

    CTraceData data;
    EXPECT_EQ(0, ExpectFileError([&] { return CTextToMemTrace(&data).SaveAsMemTrace(test::Wide(small + "trace.mt1"), header, lines); },
                                 test::Wide(small + "trace.mt1"), ENOSPC));
    EXPECT_EQ(0, ExpectFileError([&] { return CMemTraceToText(&data).SaveAsText(test::Wide(small + "Trace.TXT"), header, lines); },
                                 test::Wide(small + "trace.mtrhdr"), ENOSPC));
    EXPECT_EQ(previousMemTrace, test::ReadFile(small + "trace.mt1"));
    EXPECT_EQ(previousSide, test::ReadFile(small + "trace.mtrhdr"));
    EXPECT_EQ(previousText, test::ReadFile(small + "Trace.TXT"));
    EXPECT_EQ(names, test::NamesIn(mountPoint));
}

TEST_F(SaveUnderFaults, AReadOnlyFolderIsAnOpenFailureEvenForAWritableFile)
{
    // The file itself may be written, but the folder takes no new name: an
    // atomic save cannot be made there, and saying so beats truncating in place.
    ::mkdir(dir.File("ro").c_str(), 0755);
    test::WriteFile(dir.File("ro/trace.mt1"), previousMemTrace);
    test::WriteFile(dir.File("ro/Trace.TXT"), previousText);
    test::WriteFile(dir.File("ro/trace.mtrhdr"), previousSide);
    for (const char* name : {"ro/trace.mt1", "ro/Trace.TXT", "ro/trace.mtrhdr"})
        ::chmod(dir.File(name).c_str(), 0666);
    ::chmod(dir.File("ro").c_str(), 0555);

    const int result = test::RunUnprivileged([&] {
        CTraceData data;
        if (!CTextToMemTrace(&data).SaveAsMemTrace(dir.WFile("ro/trace.mt1"), header, lines))
            return 1;
        if (data.m_strError != L"File open failed: " + dir.WFile("ro/trace.mt1") + L" !")
            return 2;
        if (!CMemTraceToText(&data).SaveAsText(dir.WFile("ro/Trace.TXT"), header, lines))
            return 3;
        if (data.m_strError != L"File open failed: " + dir.WFile("ro/trace.mtrhdr") + L" !")
            return 4;
        return 0;
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(previousMemTrace, test::ReadFile(dir.File("ro/trace.mt1")));
    EXPECT_EQ(previousText, test::ReadFile(dir.File("ro/Trace.TXT")));
    EXPECT_EQ(previousSide, test::ReadFile(dir.File("ro/trace.mtrhdr")));
    EXPECT_EQ((std::vector<std::string>{"Trace.TXT", "trace.mt1", "trace.mtrhdr"}), test::NamesIn(dir.File("ro")));
    ::chmod(dir.File("ro").c_str(), 0755);
}

TEST_F(SaveUnderFaults, ASaveThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink)
{
    ::mkdir(dir.File("real").c_str(), 0755);
    test::WriteFile(dir.File("real/trace.mt1"), previousMemTrace);
    ASSERT_EQ(0, ::symlink("real/trace.mt1", dir.File("link.mt1").c_str()));
    ASSERT_FALSE([&] {
        CTraceData data;
        return CTextToMemTrace(&data).SaveAsMemTrace(dir.WFile("link.mt1"), header, lines);
    }());
    struct stat status {};
    ASSERT_EQ(0, ::lstat(dir.File("link.mt1").c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    CTraceData reopened;
    ASSERT_FALSE(CMemTraceToText(&reopened).OpenMemTrace(dir.WFile("real/trace.mt1"), false));
    EXPECT_EQ(lines, reopened.m_astrLines);
    EXPECT_EQ((std::vector<std::string>{"link.mt1", "real"}), dir.Names());
}

// ------------------------------------------------------ deferred-sync batch

TEST_F(SaveUnderFaults, InABatchATextSaveToNewNamesThatFailsAnywhereLeavesOnlyWholeFiles)
{
    // In a batch new files skip their own syncs; a failure must still take
    // the temporary file away and leave no partial file under either name.
    LearnTheNewFiles();
    const auto empty = [&] {
        std::filesystem::remove_all(dir.File("fresh"));
        ASSERT_EQ(0, ::mkdir(dir.File("fresh").c_str(), 0755));
    };
    empty();
    const std::wstring text = dir.WFile("fresh/Trace.TXT"), side = dir.WFile("fresh/trace.mtrhdr");
    const auto save = [&] {
        CTraceData data;
        return CMemTraceToText(&data).SaveAsText(text, header, lines);
    };
    // A new file written without a name is linked into place under its own
    // (a named temporary one would be renamed).
    for (Call call : {Call::Write, Call::Close, test::HasUnnamedFiles(dir.path()) ? Call::Link : Call::Rename}) {
        const int calls = [&] {
            qel::DeferredSyncBatch batch;
            FailingCalls counting(Failure::CountOnly(call), kChunk);
            EXPECT_FALSE(save());
            EXPECT_EQ(0, counting.count(Call::Fsync));
            empty();
            return counting.count();
        }();
        ASSERT_GT(calls, 0) << Name(call);
        for (int errorNumber : kErrors) {
            for (int k = 1; k <= calls; ++k) {
                SCOPED_TRACE(testing::Message() << Name(call) << " " << k << " of " << calls << ", errno " << errorNumber);
                qel::DeferredSyncBatch batch;
                {
                    // A link that fails once is made the other way (through
                    // /proc); from then on, no way works.
                    FailingCalls failing(Failure::At(call, k, errorNumber, call == Call::Link), kChunk);
                    try {
                        save();
                        ADD_FAILURE() << "no exception";
                    } catch (const qel::FileError& error) {
                        EXPECT_EQ(errorNumber, error.errorNumber());
                        const std::vector<std::string> names = test::NamesIn(dir.File("fresh"));
                        EXPECT_EQ(error.path() == side ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"trace.mtrhdr"},
                                  names);
                        if (!names.empty()) {
                            EXPECT_EQ(newSide, test::ReadFile(dir.File("fresh/trace.mtrhdr")));
                        }
                    }
                    EXPECT_EQ(0, failing.count(Call::Fsync));
                }
                EXPECT_TRUE(batch.Finish().empty());
                empty();
            }
        }
    }
}

} // namespace
