/*
 * Starts the program as a child process with its output sent to files in a temporary folder, waits
 * for it and reads the files back. With files in place of pipes, the child cannot block on a full
 * pipe while this process is waiting.
 */
#include "tools/tests/convert_runner.h"

#include "tests/support/file_contents.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace test {

namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

Result Convert(const TempDir& folder, const std::vector<std::string>& arguments, rlim_t fileSizeLimit)
{
    TempDir capture;
    const std::string outPath = capture.File("stdout"), errPath = capture.File("stderr");
    std::vector<std::string> argv{QELCORVANE_CONVERT_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers refer into the strings of argv, so argv must not be changed from here until the
    // program has been started.
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so the folder changes only after the capture
    // files have been opened by their paths.
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    pid_t child = 0;
    // The child inherits the limit; this process writes nothing until it is back.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays, so the saved value can be restored
    // without special rights.
    if (fileSizeLimit != 0) {
        const rlimit limited{fileSizeLimit, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Returns the error number itself, which is why the message below is made from spawned.
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
    int status = 0;
    ::waitpid(child, &status, 0);

    Result result;
    // A child ended by a signal is reported as shells do it: signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Text(test::ReadFile(outPath));
    result.err = Text(test::ReadFile(errPath));
    return result;
}

} // namespace test
