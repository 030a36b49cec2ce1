#pragma once

// A stand-in for the file layer's system calls that fails the k-th call of
// one kind, shared by the tests of the atomic writer and of the saves.

#include "core/system_calls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>

namespace test {

enum class Call { Write, Fsync, Close, Rename, Syncfs };

inline const char* Name(Call call)
{
    switch (call) {
    case Call::Write: return "write";
    case Call::Fsync: return "fsync";
    case Call::Close: return "close";
    case Call::Rename: return "rename";
    case Call::Syncfs: return "syncfs";
    }
    return "?";
}

// Fails the k-th call of one kind with a chosen error, once or from then on,
// and counts the calls of every kind.
// Writes pass at most `chunk` bytes per call, so that k walks through the file.
class FailingCalls : public qel::SystemCalls {
public:
    FailingCalls(Call call, int failAt, int errorNumber, bool persistent, std::size_t chunk)
        : m_call(call), m_failAt(failAt), m_errorNumber(errorNumber), m_persistent(persistent), m_chunk(chunk)
    {
        qel::SetSystemCallsForTesting(this);
    }
    ~FailingCalls() override { qel::SetSystemCallsForTesting(nullptr); }
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;

    ssize_t write(int fd, const void* buffer, std::size_t count) override
    {
        return Fails(Call::Write) ? -1 : SystemCalls::write(fd, buffer, std::min(count, m_chunk));
    }
    // A sync that does not fail does nothing: what is on the disk after a power
    // loss is not what these tests look at, and thousands of real syncs would
    // make them slow.
    int fsync(int) override { return Fails(Call::Fsync) ? -1 : 0; }
    int close(int fd) override
    {
        if (Fails(Call::Close)) {
            SystemCalls::close(fd);  // Linux releases the descriptor even when close fails
            errno = m_errorNumber;
            return -1;
        }
        return SystemCalls::close(fd);
    }
    int rename(const char* from, const char* to) override
    {
        return Fails(Call::Rename) ? -1 : SystemCalls::rename(from, to);
    }
    int syncfs(int) override { return Fails(Call::Syncfs) ? -1 : 0; }  // as fsync

    /// Calls of the chosen kind so far.
    int count() const { return m_count; }
    /// Calls of any kind so far.
    int count(Call call) const { return m_counts[static_cast<std::size_t>(call)]; }

private:
    bool Fails(Call call)
    {
        ++m_counts[static_cast<std::size_t>(call)];
        if (call != m_call)
            return false;
        ++m_count;
        if (m_count == m_failAt || (m_persistent && m_count > m_failAt)) {
            errno = m_errorNumber;
            return true;
        }
        return false;
    }

    Call m_call;
    int m_failAt;
    int m_errorNumber;
    bool m_persistent;
    std::size_t m_chunk;
    int m_count = 0;
    std::array<int, 5> m_counts{};
};

} // namespace test
