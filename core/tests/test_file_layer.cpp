/*
 * Checks on real files how text is split into lines, how input files are opened and read, and how
 * a file is replaced and synced to disk. The file tests set up a temporary folder with the test
 * helpers, make the call under test, then compare contents, names or system call counts. Fault
 * injectors and sync batches act through their mere existence, without being passed to the calls
 * they affect, so the place and scope of their declarations matter. A target that cannot be opened
 * gives false, a failure later in a save throws FileError, and a batch hands its sync failures
 * back as a list from Finish.
 */
#include "core/atomic_file_writer.h"
#include "core/deferred_sync_batch.h"
#include "core/file_error.h"
#include "core/input_file.h"
#include "core/text_line_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_calls.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

using test::Bytes;

// ------------------------------------------------------------ line reading

struct LinesCase {
    const char* name;
    // A std::string carries its own length, so a case can hold a NUL byte.
    std::string bytes;
    std::vector<std::string> lines;
};

class TextLineReaderSplits : public testing::TestWithParam<LinesCase> {};

TEST_P(TextLineReaderSplits, AsTextModeWould)
{
    test::TempDir dir;
    test::WriteFile(dir.File("t.txt"), GetParam().bytes);
    qel::InputFile file;
    ASSERT_TRUE(file.Open(dir.WFile("t.txt")));
    qel::TextLineReader reader(file);
    std::vector<std::string> lines;
    std::string_view line;
    // The view is copied into a string at once, so the list does not depend on how long the reader
    // keeps the bytes behind it.
    while (reader.NextLine(line))
        lines.emplace_back(line);
    EXPECT_EQ(GetParam().lines, lines);
}

// The two long cases aim at the 64 KiB block border. With 65535 x's the CR is the last byte of the
// first 65536 and the LF the first byte of the next block, so the reader must hold back a CR until
// it knows what follows. The literals around \x1A are split because a hex escape would otherwise
// swallow the letters b or c as further digits. The NUL case passes its length, 4, since the text
// would otherwise end after the a.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineReaderSplits,
    testing::Values(LinesCase{"Empty", "", {}},
                    LinesCase{"CrLfAndLoneLf", "a\r\nb\nc\r\n", {"a", "b", "c"}},
                    LinesCase{"LastLineWithoutBreak", "a\nb", {"a", "b"}},
                    LinesCase{"LoneCrIsACharacter", "a\rb\r\n\r", {"a\rb", "\r"}},
                    LinesCase{"OnlyOneCrIsPartOfTheBreak", "a\r\r\n", {"a\r"}},
                    LinesCase{"EmptyLinesStay", "\n\r\n\n", {"", "", ""}},
                    LinesCase{"SubEndsTheText", "a\nb\x1A" "c\nd\n", {"a", "b"}},
                    LinesCase{"SubAtLineStart", "a\n\x1A" "b\n", {"a"}},
                    LinesCase{"NulIsACharacter", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
                    LinesCase{"LineAcrossBlocks", std::string(70000, 'x') + "\r\ny", {std::string(70000, 'x'), "y"}},
                    LinesCase{"CrLfAcrossBlocks", std::string(65535, 'x') + "\r\ny\n", {std::string(65535, 'x'), "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFile, RefusesWhatIsNoRegularFile)
{
    test::TempDir dir;
    EXPECT_FALSE(qel::InputFile().Open(dir.WFile("missing")));
    EXPECT_FALSE(qel::InputFile().Open(test::Wide(dir.path())));
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    // Nobody holds the writing end of the FIFO, so an open that waited for a writer would hang the
    // test here instead of returning false.
    EXPECT_FALSE(qel::InputFile().Open(dir.WFile("fifo")));
}

TEST(InputFile, NamesThatAreNotUtf8SurviveTheWideString)
{
    test::TempDir dir;
    // 0xE9 opens a three-byte UTF-8 sequence that 0xFF cannot continue, so no strict decoder
    // accepts this name. The file is created under the raw bytes and opened through the wide form,
    // which works only if the conversion gives back the same bytes.
    const std::string name = "caf\xE9\xFF.mt1";
    test::WriteFile(dir.File(name), std::string("abc"));
    qel::InputFile file;
    ASSERT_TRUE(file.Open(dir.WFile(name)));
    EXPECT_EQ(3u, file.Length());
}


TEST(InputFile, SmallAndLargeReadsAndGoingBackToTheStartGiveTheFileInOrder)
{
    // Reads below and above the size of one buffered read (64 KiB), a return
    // to the start from inside the first buffer and from beyond it, the end.
    const std::vector<std::vector<long>> walks = {
        {907, -1, 907, 12, 16008, 16008, 10},
        {10, 70000, 5, -1, 100, 200000},
        {65536, 3, -1, 3, 65536},
        {1, 65535, 1, -1, 65537, 70000},
    };
    test::TempDir dir;
    // The contents must not repeat at short distances: a plain i modulo 256 would look the same in
    // every 256-byte stretch and hide a read from the wrong block.
    std::string bytes(150000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    test::WriteFile(dir.File("f"), bytes);
    for (const std::vector<long>& walk : walks) {
        qel::InputFile file;
        ASSERT_TRUE(file.Open(dir.WFile("f")));
        // The offset the next read should start from. It advances by the bytes received, not by
        // those asked for, and so stays right after a short read at the end.
        std::size_t at = 0;
        for (long step : walk) {
            SCOPED_TRACE(testing::Message() << "at " << at << ", step " << step);
            if (step < 0) {
                file.SeekToStart();
                at = 0;
                continue;
            }
            std::string got(static_cast<std::size_t>(step), '?');
            got.resize(file.Read(got.data(), got.size()));
            // substr clips at the end of the contents just as the read has to. The last step of
            // the second walk asks for 200000 bytes at offset 100, and both sides must come to
            // 149900.
            const std::string expected = bytes.substr(at, static_cast<std::size_t>(step));
            ASSERT_EQ(expected, got);
            at += got.size();
        }
    }
}
// ---------------------------------------------------------- atomic writing

TEST(AtomicFileWriter, KeepsTheModeOfTheFileItReplaces)
{
    test::TempDir dir;
    test::WriteFile(dir.File("a"), std::string("old"));
    ::chmod(dir.File("a").c_str(), 0640);
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("a"), "new", 3));
    struct stat status {};
    ::stat(dir.File("a").c_str(), &status);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray one of
    // those would fail the check too.
    EXPECT_EQ(0640u, status.st_mode & 07777);
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), test::ReadFile(dir.File("a")));
}

TEST(AtomicFileWriter, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink)
{
    test::TempDir dir;
    ::mkdir(dir.File("real").c_str(), 0755);
    test::WriteFile(dir.File("real/a"), std::string("old"));
    // The link's target is relative, so it has to be resolved from the folder of the link and not
    // from the working directory of the process.
    ASSERT_EQ(0, ::symlink("real/a", dir.File("link").c_str()));
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("link"), "new", 3));
    struct stat status {};
    ::lstat(dir.File("link").c_str(), &status);
    // The status comes from lstat, which describes the link itself; stat would follow it and
    // report a regular file either way.
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), test::ReadFile(dir.File("real/a")));
    EXPECT_EQ((std::vector<std::string>{"link", "real"}), dir.Names());
}

TEST(AtomicFileWriter, AHardLinkKeepsTheOldContents)
{
    // The new file is renamed into place, so only the name written to sees
    // it; another hard link still names the previous contents.
    test::TempDir dir;
    test::WriteFile(dir.File("a"), std::string("old"));
    ASSERT_EQ(0, ::link(dir.File("a").c_str(), dir.File("b").c_str()));
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("a"), "new", 3));
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), test::ReadFile(dir.File("a")));
    EXPECT_EQ(Bytes({'o', 'l', 'd'}), test::ReadFile(dir.File("b")));
}

TEST(AtomicFileWriter, AReadOnlyFolderIsAnOpenFailure)
{
    test::TempDir dir;
    ::mkdir(dir.File("ro").c_str(), 0555);
    // Root may write to a folder whatever its mode says, so the save runs in a process without
    // privileges. It must return false there; a save that succeeded would make the child's result
    // 1.
    const int result = test::RunUnprivileged([&] { return qel::WriteWholeFile(dir.WFile("ro/a"), "x", 1) ? 1 : 0; });
    EXPECT_EQ(0, result);
    EXPECT_FALSE(test::Exists(dir.File("ro/a")));
}

TEST(AtomicFileWriter, AFailureAtAnyStepLeavesThePreviousFileAndNoTemporaryFile)
{
    using test::Call;
    const std::string contents = "0123456789";
    for (Call call : {Call::Write, Call::Fsync, Call::Close, Call::Rename}) {
        // One byte per write makes ten writes for the ten characters, and each gets its turn to
        // fail. Of the other calls only the first is failed: a second fsync is the folder's, after
        // the rename, when the previous file is already replaced.
        const int steps = call == Call::Write ? static_cast<int>(contents.size()) : 1;
        for (int errorNumber : {ENOSPC, EIO, EACCES, EFBIG}) {
            // A persistent failure also hits later calls of the same kind, so the clean-up has to
            // succeed while they keep failing.
            for (bool persistent : {false, true}) {
                for (int k = 1; k <= steps; ++k) {
                    SCOPED_TRACE(testing::Message() << "call " << test::Name(call) << " errno " << errorNumber
                                                    << " k " << k << " persistent " << persistent);
                    test::TempDir dir;
                    test::WriteFile(dir.File("a.txt"), std::string("previous"));
                    // A byte per write: k walks through the file.
                    test::FailingCalls failing(test::Failure::At(call, k, errorNumber, persistent), 1);
                    try {
                        // Every case throws, so there is no result to look at.
                        static_cast<void>(qel::WriteWholeFile(dir.WFile("a.txt"), contents.data(), contents.size()));
                        ADD_FAILURE() << "no exception";
                    } catch (const qel::FileError& error) {
                        EXPECT_EQ(dir.WFile("a.txt"), error.path());
                        EXPECT_EQ(errorNumber, error.errorNumber());
                        EXPECT_NE(std::string::npos, std::string(error.what()).find(dir.File("a.txt")));
                    }
                    EXPECT_EQ(Bytes({'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}), test::ReadFile(dir.File("a.txt")));
                    EXPECT_EQ(std::vector<std::string>{"a.txt"}, dir.Names());
                }
            }
        }
    }
}

// ------------------------------------------------------ deferred-sync batch

struct BatchCase {
    const char* name;
    bool batch;
    // Decides whether a save in a batch may put off its syncs: only files that are new can wait
    // for Finish.
    bool targetsExist;
    int fsyncs;  // by the two saves
    int syncfs;  // by Finish
};

class DeferredSyncPolicy : public testing::TestWithParam<BatchCase> {};

TEST_P(DeferredSyncPolicy, SyncsANewFileOnceAtTheEndAndAReplacedFileAtOnce)
{
    const BatchCase& c = GetParam();
    test::TempDir dir;
    if (c.targetsExist) {
        test::WriteFile(dir.File("a"), std::string("old"));
        test::WriteFile(dir.File("b"), std::string("old"));
    }
    // Created after the old files are written, so that the counts cover the saves alone.
    test::FailingCalls counting;
    // A batch is in force from its construction on, so the case without one must not construct it
    // at all; hence the optional.
    std::optional<qel::DeferredSyncBatch> batch;
    if (c.batch)
        batch.emplace();

    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("a"), "new", 3));
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("b"), "new", 3));
    // Complete and in place before the batch ends, no temporary file left.
    EXPECT_EQ(Bytes({'n', 'e', 'w'}), test::ReadFile(dir.File("a")));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), dir.Names());
    EXPECT_EQ(c.fsyncs, counting.count(test::Call::Fsync));

    if (batch) {
        EXPECT_TRUE(batch->Finish().empty());
    }
    // Finish must not sync file by file: the fsync count stays as it was, and only syncfs may be
    // added.
    EXPECT_EQ(c.fsyncs, counting.count(test::Call::Fsync));
    EXPECT_EQ(c.syncfs, counting.count(test::Call::Syncfs));
}

// Four fsyncs are two saves with two each, one for the file and one for its folder. New files in a
// batch make none and share a single syncfs, as both lie on one file system. Replaced files have
// had their four by the time Finish runs, which leaves it nothing to do.
INSTANTIATE_TEST_SUITE_P(Cases, DeferredSyncPolicy,
                         testing::Values(BatchCase{"NewFilesInABatch", true, false, 0, 1},
                                         BatchCase{"ReplacedFilesInABatch", true, true, 4, 0},
                                         BatchCase{"NewFilesWithoutABatch", false, false, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeferredSyncBatch, SyncsEachFileSystemAndNamesTheFolderWhoseSyncFailed)
{
    test::TempDir disk;
    test::TempDir tmpfs(test::TempDir::Place::Tmpfs);
    struct stat diskStatus {}, tmpfsStatus {};
    // On a single file system the batch would make one syncfs, and the second, which is set to
    // fail below, would never come.
    if (::stat(disk.path().c_str(), &diskStatus) != 0 || ::stat(tmpfs.path().c_str(), &tmpfsStatus) != 0 ||
        diskStatus.st_dev == tmpfsStatus.st_dev)
        GTEST_SKIP() << "needs a second file system at /dev/shm";

    test::FailingCalls failing(test::Failure::At(test::Call::Syncfs, 2, EIO));
    std::vector<qel::FileError> failures;
    {
        qel::DeferredSyncBatch batch;
        // The two file systems alternate, so a batch that compared a file only with the one before
        // it would sync four times instead of twice. The disk comes first, which makes the failing
        // second syncfs the one for tmpfs.
        const std::string files[] = {disk.File("a"), tmpfs.File("a"), disk.File("b"), tmpfs.File("b")};
        for (const std::string& file : files)
            ASSERT_TRUE(qel::WriteWholeFile(test::Wide(file), "x", 1));
        failures = batch.Finish();
    }
    // Counted after the batch is destroyed, so this also shows that its destructor does not sync
    // again after Finish.
    EXPECT_EQ(2, failing.count(test::Call::Syncfs));
    EXPECT_EQ(0, failing.count(test::Call::Fsync));
    ASSERT_EQ(1u, failures.size());
    // The error names the folder with its symbolic links resolved, not one of the files saved
    // there.
    EXPECT_EQ(test::Wide(std::filesystem::canonical(tmpfs.path()).string()), failures[0].path());
    EXPECT_EQ(EIO, failures[0].errorNumber());
}

TEST(DeferredSyncBatch, EndsAtFinishOrWhenDestroyed)
{
    test::TempDir dir;
    {
        qel::DeferredSyncBatch batch;
        ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("a"), "x", 1));
        // Only one batch can exist at a time, and the refused one must leave the first in working
        // order for the Finish that follows.
        EXPECT_THROW(qel::DeferredSyncBatch(), std::logic_error);
        // The real syncfs, on the descriptor the batch kept.
        EXPECT_TRUE(batch.Finish().empty());
        EXPECT_TRUE(batch.Finish().empty());
        test::FailingCalls counting;
        // The batch object is still alive here, but Finish has ended its effect: the save syncs
        // its file and folder itself again.
        ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("b"), "x", 1));
        EXPECT_EQ(2, counting.count(test::Call::Fsync));
    }
    { qel::DeferredSyncBatch unfinished; }
    // The batch above was destroyed without Finish. If it were still in force, this save would put
    // off its two syncs and the count would be 0.
    test::FailingCalls counting;
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("c"), "x", 1));
    EXPECT_EQ(2, counting.count(test::Call::Fsync));
}

TEST(FileError, NamesTheReasonAndTheFile)
{
    qel::FileError error(L"/x/y.mt1", ENOSPC);
    EXPECT_EQ(L"No space left on device", error.reason());
    EXPECT_EQ(L"No space left on device: /x/y.mt1", error.message());
    EXPECT_STREQ("No space left on device: /x/y.mt1", error.what());
}

} // namespace
