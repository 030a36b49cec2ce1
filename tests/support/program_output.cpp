/*
 * Runs a program with its stdout on a pipe and collects the output until the pipe closes, then
 * waits for its exit status. The reading must come before the waiting: a child that fills the pipe
 * would block and never end. PythonWithScikitRf uses the same path to probe interpreters, taking
 * an exception as a no.
 */
#include "tests/support/program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace test {

std::string ProgramOutput(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw std::runtime_error("ProgramOutput: no program");
    // argv takes pointers to writable characters, which the const arguments do not offer.
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 does not inherit O_CLOEXEC, so of the pipe only it survives the
    // exec. The parent closes its own write end below, or read would never see the end.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("cannot run " + arguments[0] + ": " + std::strerror(spawned));
    }

    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The message shows the raw wait status: exit code 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " ended with status " + std::to_string(status));
    return output;
}

std::string PythonWithScikitRf()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        try {
            ProgramOutput({python, "-c", "import contextlib, io\n"
                                         "with contextlib.redirect_stdout(io.StringIO()):\n"
                                         "    import skrf"});
            return python;
        } catch (const std::runtime_error&) {
        }
    }
    return {};
}

} // namespace test
