#pragma once

#include <sys/types.h>

#include <cstddef>

namespace qel {

/// The system calls the core's file classes make. Tests install their own to
/// inject failures; production uses the plain POSIX calls.
class SystemCalls {
public:
    virtual ~SystemCalls();
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, std::size_t count);
    virtual ssize_t write(int fd, const void* buffer, std::size_t count);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int syncfs(int fd);
};

/// The calls in force; never null.
SystemCalls& Sys();
/// Installs calls for a test (nullptr restores the plain ones). Not thread-safe.
void SetSystemCallsForTesting(SystemCalls* calls);

} // namespace qel
