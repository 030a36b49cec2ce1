// What a save leaves in its folder besides the file it writes: nothing while
// it runs where the file system has unnamed files, nothing after a killed
// process then, a short temporary name that fits beside any target, and the
// removal of temporary files whose writer is gone, and of nothing else.

#include "core/atomic_file_writer.h"
#include "core/deferred_sync_batch.h"
#include "core/file_error.h"
#include "core/mem_trace_to_text.h"
#include "core/system_calls.h"
#include "core/text_to_mem_trace.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::Bytes;

const std::string kContents = "new contents\n";
const std::vector<std::wstring> kLines = {L"# DataVersStimFactor = 1\r\n",
                                          L"# frequency;      real-part;      imag_part\r\n",
                                          L"1.000000000e+009; +2.500000e-001; -1.250000e-001\r\n"};

/// A process id that no longer exists: a child that has ended and been reaped.
pid_t DeadProcess()
{
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // buffers copied from the test process. The wait is needed because an ended child that has not
    // been reaped still holds its process id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

/// A child that lives until the object ends.
class LiveProcess {
public:
    // Both processes come back from the fork in the initializer. The child stays in the branch
    // below and must never return from it, or it would go on to run the rest of the test a second
    // time.
    LiveProcess() : m_pid(::fork())
    {
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    // SIGKILL cannot be caught or ignored, so the wait that follows is sure to end, and it leaves
    // no zombie behind.
    ~LiveProcess()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Not copyable, because the destructor kills by process id: a copy would signal an id that the
    // first destructor had already released.
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid;
};

/// System calls that are the file layer's while they live.
class InstalledCalls : public qel::SystemCalls {
public:
    InstalledCalls() { qel::SetSystemCallsForTesting(this); }
    // This resets to null and not to the calls that were installed before, so two such objects
    // must not overlap: the end of the inner one would remove the outer one too.
    ~InstalledCalls() override { qel::SetSystemCallsForTesting(nullptr); }
    InstalledCalls(const InstalledCalls&) = delete;
    InstalledCalls& operator=(const InstalledCalls&) = delete;
};

/// System calls in which a file without a name cannot be made.
class NoUnnamedFiles : public InstalledCalls {
public:
    explicit NoUnnamedFiles(int errorNumber) : m_errorNumber(errorNumber) { }

    int open(const char* path, int flags, mode_t mode) override
    {
        // O_TMPFILE consists of several bits on Linux and includes O_DIRECTORY. Testing for a
        // nonzero result instead of the whole mask would also refuse the plain opening of a
        // folder.
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = m_errorNumber;
            return -1;
        }
        return SystemCalls::open(path, flags, mode);
    }

private:
    int m_errorNumber;
};

/// System calls whose linkat fails the first `failures` times with an error.
class FailingLink : public InstalledCalls {
public:
    FailingLink(int errorNumber, int failures) : m_errorNumber(errorNumber), m_failures(failures) { }

    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        ++m_calls;
        // The count includes the call being made, so with 2 failures the first and second calls
        // fail and the third reaches the real linkat. It goes on counting after that, so calls()
        // gives the total.
        if (m_calls <= m_failures) {
            errno = m_errorNumber;
            return -1;
        }
        return SystemCalls::linkat(fromFolder, from, toFolder, to, flags);
    }
    int calls() const { return m_calls; }

private:
    int m_errorNumber;
    int m_failures;
    int m_calls = 0;
};

/// System calls that note the names that links and renames give.
class LinksAndRenames : public InstalledCalls {
public:
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        const int result = SystemCalls::linkat(fromFolder, from, toFolder, to, flags);
        // A link is noted only once it has succeeded, whereas rename notes the name before trying.
        // A list of renames that is empty therefore means that none was even attempted.
        if (result == 0)
            links.emplace_back(to);
        return result;
    }
    int rename(const char* from, const char* to) override
    {
        renames.emplace_back(to);
        return SystemCalls::rename(from, to);
    }

    std::vector<std::string> links, renames;
};

/// System calls of a kernel that links no descriptor by itself (before Linux
/// 6.10, without CAP_DAC_READ_SEARCH): only through /proc.
class NoEmptyPathLinks : public InstalledCalls {
public:
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        // With this flag linkat takes the descriptor itself as the source. Only that form is
        // refused; a link made through a path goes to the real call, so a caller can still succeed
        // by its second way.
        if (flags & AT_EMPTY_PATH) {
            errno = ENOENT;
            return -1;
        }
        return SystemCalls::linkat(fromFolder, from, toFolder, to, flags);
    }
};

bool IsTemporaryName(const std::string& name)
{
    return name.size() == qel::AtomicFileWriter::kTemporaryNameLength && name.starts_with(".qctmp-");
}

// ------------------------------------------------------------ unnamed files

TEST(SaveLeftovers, ANewFileHasNoNameBeforeCommitWhereTheFileSystemAllowsIt)
{
    test::TempDir dir;
    if (!test::HasUnnamedFiles(dir.path()))
        GTEST_SKIP() << "no O_TMPFILE on " << dir.path();
    test::WriteFile(dir.File("a.txt"), std::string("previous"));
    qel::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Create(dir.WFile("a.txt")));
    writer.Write(kContents.data(), kContents.size());
    // The data is already written at this point, yet the folder lists just the old file. The check
    // has to come before Commit, which is what gives the new contents their name.
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, dir.Names());
    writer.Commit();
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, dir.Names());
    EXPECT_EQ(Bytes(kContents.begin(), kContents.end()), test::ReadFile(dir.File("a.txt")));
}

TEST(SaveLeftovers, AProcessKilledInTheMiddleOfASaveLeavesOnlyThePreviousFile)
{
    test::TempDir dir;
    if (!test::HasUnnamedFiles(dir.path()))
        GTEST_SKIP() << "no O_TMPFILE on " << dir.path();
    test::WriteFile(dir.File("trace.mt1"), std::string("previous"));
    const pid_t child = ::fork();
    if (child == 0) {
        // The writer is never committed, and SIGKILL lets no destructor run, so nothing in the
        // process can clean up. The kernel frees an unnamed file when its last descriptor closes,
        // which happens as the process ends.
        qel::AtomicFileWriter writer;
        if (writer.Create(dir.WFile("trace.mt1")))
            writer.Write(kContents.data(), kContents.size());
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child died from the signal; after a normal exit its destructors might have
    // done the cleaning.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(std::vector<std::string>{"trace.mt1"}, dir.Names());
    EXPECT_EQ(Bytes({'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}), test::ReadFile(dir.File("trace.mt1")));
}

class NamedFallback : public testing::TestWithParam<int> {};

TEST_P(NamedFallback, WritesUnderAShortTemporaryNameAndLeavesNothing)
{
    test::TempDir dir;
    test::WriteFile(dir.File("a.txt"), std::string("previous"));
    // Declared ahead of the writers and so destroyed after them: their cleanup still runs through
    // these calls.
    NoUnnamedFiles calls(GetParam());
    {
        qel::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Create(dir.WFile("a.txt")));
        writer.Write(kContents.data(), kContents.size());
        const std::vector<std::string> names = dir.Names();
        ASSERT_EQ(2u, names.size());
        // The names are in sorted order and "." sorts before "a", so the temporary file is the
        // first of the two.
        EXPECT_TRUE(IsTemporaryName(names[0])) << names[0];
        writer.Commit();
    }
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, dir.Names());
    EXPECT_EQ(Bytes(kContents.begin(), kContents.end()), test::ReadFile(dir.File("a.txt")));
    {
        // Goes out of scope without Commit, so the destructor has to remove the named temporary
        // file; there is no unnamed file here for the kernel to drop.
        qel::AtomicFileWriter abandoned;
        ASSERT_TRUE(abandoned.Create(dir.WFile("a.txt")));
        abandoned.Write("x", 1);
    }
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, dir.Names());
}

// Each of these errors must lead to the named file and not to a failed save. The generator puts
// the number into the test name, such as errno21 for EISDIR on Linux.
INSTANTIATE_TEST_SUITE_P(Errors, NamedFallback, testing::Values(EOPNOTSUPP, EISDIR, EINVAL, ENOENT),
                         [](const auto& info) { return "errno" + std::to_string(info.param); });

TEST(SaveLeftovers, NamingTheFileRetriesATakenNameAndFailsCleanlyOnAnyOtherError)
{
    test::TempDir dir;
    if (!test::HasUnnamedFiles(dir.path()))
        GTEST_SKIP() << "no O_TMPFILE on " << dir.path();
    test::WriteFile(dir.File("a.txt"), std::string("previous"));
    {
        FailingLink taken(EEXIST, 2);
        ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("a.txt"), kContents.data(), kContents.size()));
        // Two links fail with EEXIST and the third works. A name that is taken must lead to
        // another attempt, not to an error.
        EXPECT_EQ(3, taken.calls());
    }
    EXPECT_EQ(Bytes(kContents.begin(), kContents.end()), test::ReadFile(dir.File("a.txt")));
    for (int errorNumber : {EIO, ENOSPC, EMLINK, EPERM}) {
        SCOPED_TRACE(errorNumber);
        // Puts the old contents back in each round, as the successful save above has replaced them
        // and the check below needs a known starting point.
        test::WriteFile(dir.File("a.txt"), std::string("previous"));
        // The link by descriptor and the one through /proc both fail.
        FailingLink failing(errorNumber, 2);
        try {
            static_cast<void>(qel::WriteWholeFile(dir.WFile("a.txt"), kContents.data(), kContents.size()));
            ADD_FAILURE() << "no exception";
        } catch (const qel::FileError& error) {
            EXPECT_EQ(dir.WFile("a.txt"), error.path());
            // The error has to be the one from the link, even though the cleanup that follows it
            // makes further system calls which could overwrite errno.
            EXPECT_EQ(errorNumber, error.errorNumber());
        }
        EXPECT_EQ(Bytes({'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}), test::ReadFile(dir.File("a.txt")));
        EXPECT_EQ(std::vector<std::string>{"a.txt"}, dir.Names());
    }
}


TEST(SaveLeftovers, ANewFileIsLinkedUnderItsNameOnAnyKernelOrReplacesOneThatAppearedMeanwhile)
{
    test::TempDir dir;
    if (!test::HasUnnamedFiles(dir.path()))
        GTEST_SKIP() << "no O_TMPFILE on " << dir.path();
    {
        LinksAndRenames calls;
        ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("new.txt"), kContents.data(), kContents.size()));
        ASSERT_FALSE(calls.links.empty());
        // Nothing has this name yet, so the unnamed file can be linked straight to its final name.
        // No temporary name and no rename are needed, which the empty list below confirms.
        EXPECT_EQ(dir.File("new.txt"), calls.links.back());
        EXPECT_TRUE(calls.renames.empty());
    }
    EXPECT_EQ(std::vector<std::string>{"new.txt"}, dir.Names());
    EXPECT_EQ(Bytes(kContents.begin(), kContents.end()), test::ReadFile(dir.File("new.txt")));
    // The first name is new and the second exists from the block above, so the way through /proc
    // is tried both for creating a file and for replacing one.
    for (const char* name : {"older-kernel.txt", "new.txt"}) {
        NoEmptyPathLinks olderKernel;
        ASSERT_TRUE(qel::WriteWholeFile(dir.WFile(name), kContents.data(), kContents.size())) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"new.txt", "older-kernel.txt"}), dir.Names());
    EXPECT_EQ(Bytes(kContents.begin(), kContents.end()), test::ReadFile(dir.File("older-kernel.txt")));

    qel::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Create(dir.WFile("late.txt")));
    writer.Write(kContents.data(), kContents.size());
    // The target appears between Create and Commit. A link cannot replace an existing name, so
    // Commit must notice this and replace the file instead; the contents being saved win.
    test::WriteFile(dir.File("late.txt"), std::string("another program's"));
    writer.Commit();
    EXPECT_EQ((std::vector<std::string>{"late.txt", "new.txt", "older-kernel.txt"}), dir.Names());
    EXPECT_EQ(Bytes(kContents.begin(), kContents.end()), test::ReadFile(dir.File("late.txt")));
}
// ------------------------------------------------------------- long names

TEST(SaveLeftovers, TargetNamesOfTheLongestLengthSave)
{
    // 255 bytes, the longest name a folder takes. The upper-case text name
    // gives a side file name of the same length (lowered, without "txt").
    const std::string memTraceName = std::string(251, 'm') + ".mt1";
    // Both names have 251 + 4 = 255 bytes. A temporary name made by adding to the target's name
    // would be too long for the folder, so it has to be short and independent of the target.
    const std::string textName = std::string(251, 'T') + ".DAT";
    const std::string sideName = std::string(251, 't') + ".dat";
    ASSERT_EQ(255u, memTraceName.size());
    const Bytes header = test::HeaderBytes(907);
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "named temporary file");
        test::TempDir dir;
        // Optional, so that the replaced calls are installed in the second round only and are gone
        // again at the end of that round.
        std::optional<NoUnnamedFiles> named;
        if (!unnamed)
            named.emplace(EOPNOTSUPP);
        CTraceData data;
        EXPECT_FALSE(CTextToMemTrace(&data).SaveAsMemTrace(dir.WFile(memTraceName), header, kLines)) << data.m_strError;
        EXPECT_FALSE(CMemTraceToText(&data).SaveAsText(dir.WFile(textName), header, kLines)) << data.m_strError;
        // Upper case sorts before lower case, which puts the "T" name ahead of "m" and "t".
        EXPECT_EQ((std::vector<std::string>{textName, memTraceName, sideName}), dir.Names());
        CTraceData reopened;
        EXPECT_FALSE(CMemTraceToText(&reopened).OpenMemTrace(dir.WFile(memTraceName), false));
        EXPECT_EQ(kLines, reopened.m_astrLines);
        EXPECT_EQ(header, test::ReadFile(dir.File(sideName)));
    }
}

// ------------------------------------------------- stale temporary files

/// Our temporary name with its host digits changed.
std::string OnAnotherHost(std::string name)
{
    // Index 7 is the first character after the seven of ".qctmp-". The new digit is still valid
    // hex, so the name keeps its pattern and differs in nothing but the host.
    char& digit = name[7];
    digit = digit == '0' ? '1' : '0';
    return name;
}

TEST(SaveLeftovers, ASaveRemovesTheTemporaryFilesOfGoneWritersOfThisHostAndNothingElse)
{
    using qel::AtomicFileWriter;
    test::TempDir dir;
    // Started before the dead ids are made, so this child cannot be given an id that has just
    // become free; otherwise a stale name could belong to a living process.
    LiveProcess live;
    const pid_t dead = DeadProcess();
    const std::string stale = AtomicFileWriter::TemporaryFileName(dead, 0x123456789abc);
    const std::string staleToo = AtomicFileWriter::TemporaryFileName(DeadProcess(), 1);
    const std::vector<std::string> kept = {
        AtomicFileWriter::TemporaryFileName(live.pid(), 2),        // its writer may still be writing
        AtomicFileWriter::TemporaryFileName(::getpid(), 3),        // this process's own
        OnAnotherHost(AtomicFileWriter::TemporaryFileName(dead, 4)),
        AtomicFileWriter::TemporaryFileName(0, 5),                 // no process
        stale.substr(0, stale.size() - 1),                          // one digit short
        stale + "0",                                                // one digit more
        stale.substr(1),                                            // no dot
        ".qctmp-" + std::string(stale.begin() + 7, stale.end() - 1) + "G",  // not hex
        ".trace.mt1.qctmp-" + std::to_string(dead) + "-0-12345",    // another pattern
    };
    for (const std::string& name : kept)
        test::WriteFile(dir.File(name), std::string("kept"));
    test::WriteFile(dir.File(stale), std::string("stale"));
    test::WriteFile(dir.File(staleToo), std::string("stale"));
    // Of the stale names, only regular files of this user go.
    const std::string folderName = AtomicFileWriter::TemporaryFileName(dead, 6);
    const std::string linkName = AtomicFileWriter::TemporaryFileName(dead, 7);
    ASSERT_EQ(0, ::mkdir(dir.File(folderName).c_str(), 0700));
    // The link points at a stale file that the save does remove. It must stay even so, left
    // dangling: following it would make it look like a regular file of this user.
    ASSERT_EQ(0, ::symlink(stale.c_str(), dir.File(linkName).c_str()));
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {folderName, linkName, "trace.mt1"});
    // Only root can give a file to another user, so this name is created and expected only when
    // the test runs as root.
    if (::geteuid() == 0) {
        const std::string othersName = AtomicFileWriter::TemporaryFileName(dead, 8);
        test::WriteFile(dir.File(othersName), std::string("another user's"));
        ASSERT_EQ(0, ::chown(dir.File(othersName).c_str(), 65534, 65534));
        expected.push_back(othersName);
    }
    // The host and process digits vary from run to run, so the order cannot be written down
    // beforehand and has to match the sorted list from Names().
    std::sort(expected.begin(), expected.end());

    // A save of the window's kind, outside a batch.
    CTraceData data;
    ASSERT_FALSE(CTextToMemTrace(&data).SaveAsMemTrace(dir.WFile("trace.mt1"), test::HeaderBytes(907), kLines))
        << data.m_strError;
    EXPECT_EQ(expected, dir.Names());
    for (const std::string& name : kept)
        EXPECT_EQ(Bytes({'k', 'e', 'p', 't'}), test::ReadFile(dir.File(name))) << name;
}

TEST(SaveLeftovers, ABatchLooksForStaleFilesAtItsFirstSaveIntoEachFolder)
{
    test::TempDir dir;
    const auto leaveStaleFile = [&](std::uint64_t random) {
        const std::string name = qel::AtomicFileWriter::TemporaryFileName(DeadProcess(), random);
        test::WriteFile(dir.File(name), std::string("stale"));
        return name;
    };
    leaveStaleFile(1);
    qel::DeferredSyncBatch batch;
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("a"), "a", 1));
    EXPECT_EQ(std::vector<std::string>{"a"}, dir.Names());
    // Left after the batch has already searched this folder. The save of "b" does not search
    // again, so the name is still there in the next check.
    const std::string later = leaveStaleFile(2);
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("b"), "b", 1));
    EXPECT_EQ((std::vector<std::string>{later, "a", "b"}), dir.Names());
    EXPECT_TRUE(batch.Finish().empty());
    // The batch object still exists, but Finish has ended its effect: this save looks for stale
    // files by itself and removes the one that the batch passed over.
    ASSERT_TRUE(qel::WriteWholeFile(dir.WFile("c"), "c", 1));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), dir.Names());
}

} // namespace
