#pragma once

// A stand-in for the file layer's system calls that makes chosen calls fail.

#include "core/system_calls.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace test {

/// The system calls of the file layer, by kind.
enum class Call { Open, Read, Write, Fsync, Close, Rename, Link, Syncfs };
const char* Name(Call call);

/// Which calls of one kind fail, and with which error.
struct Failure {
    Call call = Call::Write;
    /// The call of that kind that fails, counted from 1; 0: none fails, the
    /// calls are only counted.
    int at = 0;
    int errorNumber = EIO;
    /// Every later call of that kind fails as well.
    bool persistent = false;
    /// When not empty, only calls on a file whose path contains this count and
    /// fail (a rename's either name, a descriptor's file).
    std::string path;

    /// No call fails; those of that kind are counted.
    static Failure CountOnly(Call call);
    /// The at-th call of that kind fails, and when persistent every later one too.
    static Failure At(Call call, int at, int errorNumber, bool persistent = false);
    /// Every call of that kind fails.
    static Failure Every(Call call, int errorNumber);
    /// This failure, restricted to calls on files whose path contains part.
    Failure OnPath(std::string part) const;
};

/// Installed as the file layer's system calls while it lives: fails the calls
/// that its Failure names and counts the calls of every kind. A write passes at
/// most writeChunk bytes, so that counting the writes walks through a file. A
/// sync that does not fail does nothing: what is on the disk after a power loss
/// is not what these tests look at, and thousands of real syncs would make them
/// slow.
class FailingCalls : public qel::SystemCalls {
public:
    explicit FailingCalls(Failure failure = {}, std::size_t writeChunk = std::numeric_limits<std::size_t>::max());
    ~FailingCalls() override;
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* buffer, std::size_t count) override;
    ssize_t write(int fd, const void* buffer, std::size_t count) override;
    ssize_t writev(int fd, const iovec* parts, int count) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override;
    int syncfs(int fd) override;

    /// The calls that the failure is about (its kind, on its path) so far.
    int count() const { return m_count; }
    /// The calls of that kind so far, on any file.
    int count(Call call) const { return m_counts[static_cast<std::size_t>(call)]; }

private:
    /// Counts the call and tells whether it fails; errno is set when it does.
    bool Fails(Call call, std::string_view path, std::string_view otherPath = {});
    bool FailsOnDescriptor(Call call, int fd);

    Failure m_failure;
    std::size_t m_writeChunk;
    int m_count = 0;
    std::array<int, 8> m_counts{};
};

} // namespace test
