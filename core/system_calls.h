#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

namespace qel {

/// The system calls the core's file classes make. Tests install their own to
/// inject failures; production uses the plain POSIX calls.
class SystemCalls {
public:
    virtual ~SystemCalls();
    // A close that fails still releases the descriptor, so its result may be
    // dropped where nothing was written; every other result must be looked at.
    [[nodiscard]] virtual int open(const char* path, int flags, mode_t mode);
    [[nodiscard]] virtual ssize_t read(int fd, void* buffer, std::size_t count);
    [[nodiscard]] virtual ssize_t write(int fd, const void* buffer, std::size_t count);
    [[nodiscard]] virtual ssize_t writev(int fd, const iovec* parts, int count);
    [[nodiscard]] virtual int fsync(int fd);
    virtual int close(int fd);
    [[nodiscard]] virtual int rename(const char* from, const char* to);
    [[nodiscard]] virtual int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    [[nodiscard]] virtual int syncfs(int fd);
};

/// The calls in force; never null.
SystemCalls& Sys();
/// Installs calls for a test (nullptr restores the plain ones). Not thread-safe.
void SetSystemCallsForTesting(SystemCalls* calls);

} // namespace qel
