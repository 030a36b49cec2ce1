// SIGTERM and SIGHUP sent to a real qelcorvane-convert in the middle of a
// batch: the file in hand is finished, the ones left are reported as not
// done, no temporary file stays, and the exit status is 128 + the signal.

#include "core/mem_trace_to_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/mem_trace_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Runs the real converter on 300 copies of one small trace and interrupts it while its unread
// stdout pipe is full. An in-process conversion of the same trace first supplies the expected
// bytes. The child is then spawned with stdout on the pipe and stderr in a file, signalled once
// the pipe is nearly full, and drained until it exits. Its stdout lines and stderr lines together
// must account for the whole batch in order, and the folder must hold matching results.
extern char** environ;

namespace {

using test::Bytes;

struct SignalCase {
    int signalNumber;
    // Also the expected text at the end of each "not done" line, so it must match the program's
    // spelling.
    const char* name;
};

// GoogleTest finds this by argument-dependent lookup and shows the signal's name instead of raw
// bytes.
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class StoppedBatch : public testing::TestWithParam<SignalCase> {};

// Text after the last newline is dropped, so an unterminated final line would make the count of
// files come out short.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_P(StoppedBatch, FinishesTheFileInHandAndReportsTheRestAsNotDone)
{
    const SignalCase& c = GetParam();
    // Long names make long notes on stdout, so that a pipe nobody reads fills
    // after a hundred files or so and holds the program there, mid-batch,
    // until the signal has come.
    constexpr int kFiles = 300;
    const std::string stem(200, 'r');
    // Starting at 1000 keeps the number at four digits. A note is then 209 + 4 + 209 + 2 + 212
    // characters and a newline, 637 bytes, so about 97 notes reach the 60 KiB mark.
    const auto name = [&](int i, const char* extension) { return stem + "-" + std::to_string(1000 + i) + extension; };
    const Bytes trace =
        test::MemTraceFile::Consistent({1e9, 1.5e9, 2.25e9}, {{0.5f, -0.25f}, {0.1f, -1.0f}, {0.0f, 0.0f}}).Serialize();

    test::TempDir reference;
    test::WriteFile(reference.File("ref.mt1"), trace);
    CTraceData data;
    ASSERT_FALSE(CMemTraceToText(&data).OpenMemTrace(reference.WFile("ref.mt1"), true)) << data.m_strError;
    const Bytes text = test::ReadFile(reference.File("ref.txt"));
    const Bytes side = test::ReadFile(reference.File("ref.mtrhdr"));

    test::TempDir folder;
    std::vector<std::string> argv{QELCORVANE_CONVERT_PATH, "to-text"};
    for (int i = 0; i < kFiles; ++i) {
        test::WriteFile(folder.File(name(i, ".mt1")), trace);
        argv.push_back(name(i, ".mt1"));
    }
    std::vector<char*> pointers;
    // Taken only once argv is complete, since growing the vector could move the strings, and by
    // reference, since a copy's data would not outlive the loop.
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both original ends out of the child; the duplicate made on descriptor 1
    // does not carry the flag.
    ASSERT_EQ(0, ::pipe2(out, O_CLOEXEC));
    test::TempDir capture;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // A file cannot fill up as the pipe does, so stderr can wait unread until the child has
    // exited.
    posix_spawn_file_actions_addopen(&actions, 2, capture.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ASSERT_EQ(0, spawned) << std::strerror(spawned);

    // A pipe holds 64 KiB; within a few kilobytes of that the writer waits.
    int waiting = 0;
    // Up to 6000 waits of 10 ms, about a minute.
    for (int tries = 0; tries < 6000; ++tries) {
        if (::ioctl(out[0], FIONREAD, &waiting) == 0 && waiting >= 60 * 1024)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(waiting, 60 * 1024) << "the program never filled its stdout";
    ASSERT_EQ(0, ::kill(child, c.signalNumber));

    std::string notes;
    char buffer[4096];
    // Zero means every write end is closed, which is why the parent closed its own copy after the
    // spawn.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        ASSERT_GT(n, 0);
        notes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // A signal left to its default action would end the child without an exit status; a handled
    // SIGTERM must give 143, SIGHUP 129.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(128 + c.signalNumber, WEXITSTATUS(status));

    const std::vector<std::string> done = Lines(notes);
    const Bytes errors = test::ReadFile(capture.File("stderr"));
    const std::vector<std::string> notDone = Lines(std::string(errors.begin(), errors.end()));
    // Both lists need entries, or the signal did not land mid-batch.
    ASSERT_GT(done.size(), 0u);
    ASSERT_GT(notDone.size(), 0u);
    ASSERT_EQ(static_cast<std::size_t>(kFiles), done.size() + notDone.size());
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(i);
        const std::string textName = stem + "-" + std::to_string(1000 + i) + ".txt";
        const std::string sideName = stem + "-" + std::to_string(1000 + i) + ".mtrhdr";
        if (static_cast<std::size_t>(i) < done.size()) {
            EXPECT_EQ(name(i, ".mt1") + " -> " + textName + ", " + sideName, done[i]);
            EXPECT_EQ(text, test::ReadFile(folder.File(textName)));
            EXPECT_EQ(side, test::ReadFile(folder.File(sideName)));
        } else {
            // Stderr starts where stdout stopped: with 103 files done, file 103 is matched with
            // notDone[0].
            EXPECT_EQ(name(i, ".mt1") + ": not done: stopped by " + c.name, notDone[i - done.size()]);
            EXPECT_FALSE(test::Exists(folder.File(textName)));
            EXPECT_FALSE(test::Exists(folder.File(sideName)));
        }
    }
    for (const std::string& file : folder.Names())
        EXPECT_FALSE(file.starts_with(".")) << file;
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBatch,
                         testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
