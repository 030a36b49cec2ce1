/*
 * Stands between the file layer and the kernel, counting its calls and making chosen ones fail.
 * The overrides ask Fails, directly or through FailsOnDescriptor, which returns true with errno
 * set when the call is to fail. Otherwise the call goes on to SystemCalls, except for the syncs,
 * which just report success. A call made to fail does not reach the kernel, close excepted.
 */
#include "tests/support/failing_calls.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace test {

const char* Name(Call call)
{
    switch (call) {
    case Call::Open: return "open";
    case Call::Read: return "read";
    case Call::Write: return "write";
    case Call::Fsync: return "fsync";
    case Call::Close: return "close";
    case Call::Rename: return "rename";
    case Call::Link: return "linkat";
    case Call::Syncfs: return "syncfs";
    }
    return "?";
}

Failure Failure::CountOnly(Call call)
{
    Failure failure;
    failure.call = call;
    return failure;
}

Failure Failure::At(Call call, int at, int errorNumber, bool persistent)
{
    Failure failure;
    failure.call = call;
    failure.at = at;
    failure.errorNumber = errorNumber;
    failure.persistent = persistent;
    return failure;
}

// The first call fails by its number, those after it because the failure is persistent.
Failure Failure::Every(Call call, int errorNumber) { return At(call, 1, errorNumber, true); }

// Works on a copy, so that it can be chained to At, Every or CountOnly.
Failure Failure::OnPath(std::string part) const
{
    Failure failure = *this;
    failure.path = std::move(part);
    return failure;
}

FailingCalls::FailingCalls(Failure failure, std::size_t writeChunk)
    : m_failure(std::move(failure)), m_writeChunk(writeChunk)
{
    qel::SetSystemCallsForTesting(this);
}

// No earlier instance is put back, so the lifetimes of two must not overlap.
FailingCalls::~FailingCalls() { qel::SetSystemCallsForTesting(nullptr); }

int FailingCalls::open(const char* path, int flags, mode_t mode)
{
    return Fails(Call::Open, path) ? -1 : SystemCalls::open(path, flags, mode);
}

ssize_t FailingCalls::read(int fd, void* buffer, std::size_t count)
{
    return FailsOnDescriptor(Call::Read, fd) ? -1 : SystemCalls::read(fd, buffer, count);
}

ssize_t FailingCalls::write(int fd, const void* buffer, std::size_t count)
{
    return FailsOnDescriptor(Call::Write, fd) ? -1 : SystemCalls::write(fd, buffer, std::min(count, m_writeChunk));
}

ssize_t FailingCalls::writev(int fd, const iovec* parts, int count)
{
    if (FailsOnDescriptor(Call::Write, fd))
        return -1;
    // At most writeChunk bytes, as write passes them.
    std::vector<iovec> taken;
    // With writeChunk 16 and parts of 10 and 20 bytes, the first is taken whole and the second cut
    // to 6.
    std::size_t room = m_writeChunk;
    for (int i = 0; i < count && room > 0; ++i) {
        taken.push_back(parts[i]);
        taken.back().iov_len = std::min(parts[i].iov_len, room);
        room -= taken.back().iov_len;
    }
    return SystemCalls::writev(fd, taken.data(), static_cast<int>(taken.size()));
}

int FailingCalls::fsync(int fd) { return FailsOnDescriptor(Call::Fsync, fd) ? -1 : 0; }

int FailingCalls::close(int fd)
{
    if (FailsOnDescriptor(Call::Close, fd)) {
        SystemCalls::close(fd);  // Linux releases the descriptor even when close fails
        // Set again, as the real close may have overwritten the errno from Fails.
        errno = m_failure.errorNumber;
        return -1;
    }
    return SystemCalls::close(fd);
}

int FailingCalls::rename(const char* from, const char* to)
{
    return Fails(Call::Rename, from, to) ? -1 : SystemCalls::rename(from, to);
}

int FailingCalls::linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return Fails(Call::Link, to) ? -1 : SystemCalls::linkat(fromFolder, from, toFolder, to, flags);
}

int FailingCalls::syncfs(int fd) { return FailsOnDescriptor(Call::Syncfs, fd) ? -1 : 0; }

bool FailingCalls::Fails(Call call, std::string_view path, std::string_view otherPath)
{
    // Counted before kind and path are looked at. The kind is the index, so a new Call needs a
    // larger m_counts.
    ++m_counts[static_cast<std::size_t>(call)];
    if (call != m_failure.call)
        return false;
    if (!m_failure.path.empty() && path.find(m_failure.path) == std::string_view::npos &&
        otherPath.find(m_failure.path) == std::string_view::npos)
        return false;
    ++m_count;
    // With at 3, calls 1 and 2 pass and call 3 fails; call 4 fails only if persistent.
    if (m_failure.at > 0 && (m_count == m_failure.at || (m_failure.persistent && m_count > m_failure.at))) {
        errno = m_failure.errorNumber;
        return true;
    }
    return false;
}

bool FailingCalls::FailsOnDescriptor(Call call, int fd)
{
    // The file behind a descriptor, only where a failure asks for it.
    std::string path;
    // Other calls go on with an empty path, which makes no difference to Fails for them. A link
    // that cannot be read also leaves it empty, and then the call does not match.
    if (call == m_failure.call && !m_failure.path.empty()) {
        std::error_code ignored;
        path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
    }
    return Fails(call, path);
}

} // namespace test
