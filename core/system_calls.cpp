/*
 * Passes each virtual call straight to the POSIX function of the same name, and keeps one
 * process-wide pointer that decides which object Sys() hands out.
 */
#include "core/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qel {

namespace {

SystemCalls g_plainCalls;
// Starts at the plain object and is never set to null, so Sys() can dereference it unchecked.
SystemCalls* g_calls = &g_plainCalls;

} // namespace

SystemCalls::~SystemCalls() = default;
// The leading :: is needed: without it the name would find the member itself.
int SystemCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t SystemCalls::read(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }
ssize_t SystemCalls::write(int fd, const void* buffer, std::size_t count) { return ::write(fd, buffer, count); }
ssize_t SystemCalls::writev(int fd, const iovec* parts, int count) { return ::writev(fd, parts, count); }
int SystemCalls::fsync(int fd) { return ::fsync(fd); }
int SystemCalls::close(int fd) { return ::close(fd); }
int SystemCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int SystemCalls::linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}
int SystemCalls::syncfs(int fd) { return ::syncfs(fd); }

SystemCalls& Sys() { return *g_calls; }
// The object is borrowed, so it must outlive its installation.
void SetSystemCallsForTesting(SystemCalls* calls) { g_calls = calls ? calls : &g_plainCalls; }

} // namespace qel
