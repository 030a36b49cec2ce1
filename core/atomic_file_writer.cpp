#include "core/atomic_file_writer.h"

#include "core/deferred_sync_batch.h"
#include "core/file_error.h"
#include "core/path_parts.h"
#include "core/system_calls.h"
#include "core/text_encoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace qel {

namespace {

/// The folder part of a path, for the calls that open or sync the folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t nameStart = FileNameStart(path);
    if (nameStart == 0)
        return ".";
    if (nameStart == 1)
        return "/";
    return path.substr(0, nameStart - 1);
}

// Follows a chain of symbolic links to the file that a write should replace;
// the result may not exist yet. exists tells whether it does, with its status
// (one look at the path where it is no link).
std::string ResolveLinks(std::string path, struct stat& status, bool& exists)
{
    for (int depth = 0; depth < 40; ++depth) {
        if (::lstat(path.c_str(), &status) != 0) {
            exists = errno != ENOENT && errno != ENOTDIR && ::stat(path.c_str(), &status) == 0;
            return path;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            return path;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            break;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    exists = ::stat(path.c_str(), &status) == 0;
    return path;
}

mode_t CurrentUmask()
{
    static const mode_t mask = [] {
        mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

// The temporary name: ".qctmp-", the host in 8 hex digits, "-", the process id
// in 10 decimal digits (every pid_t), "-", 12 random hex digits. Its length is
// fixed, so that it fits in a folder wherever the target's own name fits.
constexpr std::string_view kTemporaryPrefix = ".qctmp-";
constexpr std::size_t kHostDigits = 8;
constexpr std::size_t kProcessDigits = 10;
constexpr std::size_t kRandomDigits = 12;
static_assert(kTemporaryPrefix.size() + kHostDigits + 1 + kProcessDigits + 1 + kRandomDigits ==
              AtomicFileWriter::kTemporaryNameLength);

constexpr std::string_view kDigits = "0123456789abcdef";

/// Appends the lowest width digits of value, zeros in front.
void AppendDigits(std::string& out, std::uint64_t value, unsigned base, std::size_t width)
{
    out.resize(out.size() + width);
    for (std::size_t i = 0; i < width; ++i) {
        out[out.size() - 1 - i] = kDigits[value % base];
        value /= base;
    }
}

/// True, with their value, when text is digits of base only (a to f lower case).
bool ReadDigits(std::string_view text, unsigned base, std::uint64_t& value)
{
    value = 0;
    for (char c : text) {
        const std::size_t digit = kDigits.find(c);
        if (digit == std::string_view::npos || digit >= base)
            return false;
        value = value * base + digit;
    }
    return true;
}

/// This host: the host name and the process-id namespace, so that a process
/// id in a name is only ever looked up where it means the same process.
std::uint32_t HostId()
{
    static const std::uint32_t id = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0)
            name[0] = '\0';
        std::string identity = name;
        char space[64];
        const ssize_t length = ::readlink("/proc/self/ns/pid", space, sizeof space);
        identity += '\n';
        if (length > 0)
            identity.append(space, static_cast<std::size_t>(length));
        std::uint32_t hash = 2166136261u;  // FNV-1a
        for (char c : identity)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return hash;
    }();
    return id;
}

/// The host and process of one of our temporary names; false for any other name.
bool ReadTemporaryName(std::string_view name, std::uint32_t& host, pid_t& process)
{
    if (name.size() != AtomicFileWriter::kTemporaryNameLength || !name.starts_with(kTemporaryPrefix))
        return false;
    name.remove_prefix(kTemporaryPrefix.size());
    std::uint64_t hostValue = 0, processValue = 0, randomValue = 0;
    if (!ReadDigits(name.substr(0, kHostDigits), 16, hostValue) || name[kHostDigits] != '-')
        return false;
    name.remove_prefix(kHostDigits + 1);
    if (!ReadDigits(name.substr(0, kProcessDigits), 10, processValue) || name[kProcessDigits] != '-')
        return false;
    name.remove_prefix(kProcessDigits + 1);
    if (!ReadDigits(name, 16, randomValue))
        return false;
    // Process id 0 would ask about the whole process group.
    if (processValue == 0 || processValue > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return false;
    host = static_cast<std::uint32_t>(hostValue);
    process = static_cast<pid_t>(processValue);
    return true;
}

std::string TemporaryPath(const std::string& folder)
{
    static thread_local std::mt19937_64 random(std::random_device{}());
    return folder + "/" + AtomicFileWriter::TemporaryFileName(::getpid(), random());
}

/// Removes from the folder the temporary files that writers gone from this host
/// left there: regular files of our user whose name is one of ours, written on
/// this host by a process that no longer exists. Nothing else is touched.
void RemoveStaleTemporaryFiles(int folder)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    const std::uint32_t host = HostId();
    const pid_t self = ::getpid();
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        std::uint32_t writerHost = 0;
        pid_t writer = 0;
        if (!ReadTemporaryName(entry->d_name, writerHost, writer) || writerHost != host || writer == self)
            continue;
        // A process that exists, whoever's it is, may still be writing.
        if (::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != user)
            continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

/// A new file without a name in folder, or -1 where the file system (or the
/// kernel) has no such files or no way to name one later.
int CreateUnnamedFile(const std::string& folder, mode_t mode)
{
    // The file is named through /proc; without /proc it could not be.
    static const bool namedThroughProc = ::access("/proc/self/fd", F_OK) == 0;
    if (!namedThroughProc)
        return -1;
    return Sys().open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

/// Writes all of the parts' bytes: 0, or the error number of the write that failed.
int WriteAllParts(int fd, std::span<iovec> parts)
{
    std::size_t first = 0;
    while (first < parts.size()) {
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        const int count = static_cast<int>(std::min<std::size_t>(parts.size() - first, IOV_MAX));
        ssize_t n = Sys().writev(fd, parts.data() + first, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        for (auto done = static_cast<std::size_t>(n); done > 0;) {
            const std::size_t taken = std::min(done, parts[first].iov_len);
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
            parts[first].iov_len -= taken;
            done -= taken;
            if (parts[first].iov_len == 0)
                ++first;
        }
    }
    return 0;
}

/// Writes all of the bytes: 0, or the error number of the write that failed.
int WriteAll(int fd, const void* buffer, std::size_t count)
{
    iovec whole{const_cast<void*>(buffer), count};
    return WriteAllParts(fd, {&whole, 1});
}

} // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

std::string AtomicFileWriter::TemporaryFileName(long long pid, std::uint64_t random)
{
    std::string name(kTemporaryPrefix);
    AppendDigits(name, HostId(), 16, kHostDigits);
    name += '-';
    AppendDigits(name, static_cast<std::uint64_t>(pid), 10, kProcessDigits);
    name += '-';
    AppendDigits(name, random, 16, kRandomDigits);
    return name;
}

bool AtomicFileWriter::Create(const std::wstring& path)
{
    Discard();
    struct stat existing {};
    bool exists = false;
    std::string target = ResolveLinks(WideToPathBytes(path), existing, exists);
    if (exists) {
        if (!S_ISREG(existing.st_mode))
            return false;
        // Only a test of permission: no truncation, the file stays as it is.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
    }

    // A new file's mode is the one a plain creation gives it; an unnamed file
    // takes it at once, a named temporary one only once it is written.
    const mode_t newFileMode = 0666 & ~CurrentUmask();
    const std::string folder = FolderOf(target);
    std::string temp;
    int fd = CreateUnnamedFile(folder, exists ? 0600 : newFileMode);
    const bool unnamed = fd >= 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryPath(folder);
        fd = Sys().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    if (exists) {
        if (::geteuid() == 0 && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
            [[maybe_unused]] int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
        ::fchmod(fd, existing.st_mode & 07777);
    } else if (!unnamed) {
        ::fchmod(fd, newFileMode);
    }

    m_fd = fd;
    m_replacesFile = exists;
    m_path = path;
    m_targetBytes = std::move(target);
    m_tempBytes = std::move(temp);
    RemoveStaleTemporaryFilesIn(folder);
    return true;
}

void AtomicFileWriter::Write(const void* buffer, std::size_t count)
{
    if (const int errorNumber = WriteAll(m_fd, buffer, count); errorNumber != 0)
        Fail(errorNumber);
}

void AtomicFileWriter::Write(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    std::vector<iovec> pieces;
    pieces.reserve(parts.size());
    for (const std::span<const std::uint8_t> part : parts)
        pieces.push_back({const_cast<std::uint8_t*>(part.data()), part.size()});
    if (const int errorNumber = WriteAllParts(m_fd, pieces); errorNumber != 0)
        Fail(errorNumber);
}

void AtomicFileWriter::Commit()
{
    DeferredSyncBatch* batch = DeferredSyncBatch::Active();
    const bool deferred = batch && !m_replacesFile && batch->Defer(m_fd, FolderOf(m_targetBytes));
    if (!deferred && Sys().fsync(m_fd) != 0)
        Fail(errno);
    // A new unnamed file takes the target's name at once: a link never
    // replaces a file, so one that appeared meanwhile is replaced by the
    // temporary name's rename as any other.
    bool named = false;
    if (m_tempBytes.empty()) {
        named = !m_replacesFile && LinkTo(m_targetBytes);
        if (!named)
            NameTheFile();
    }
    int fd = m_fd;
    m_fd = -1;
    if (Sys().close(fd) != 0) {
        if (named)
            ::unlink(m_targetBytes.c_str());
        Fail(errno);
    }
    if (!named && Sys().rename(m_tempBytes.c_str(), m_targetBytes.c_str()) != 0)
        Fail(errno);
    m_tempBytes.clear();
    if (deferred)
        return;
    int folder = ::open(FolderOf(m_targetBytes).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        int result = Sys().fsync(folder);
        int errorNumber = errno;
        ::close(folder);
        // The new file is in place already; a folder that cannot be synced
        // still means the save may not survive a power loss.
        if (result != 0 && errorNumber != EINVAL)
            throw FileError(m_path, errorNumber);
    }
}

void AtomicFileWriter::RemoveStaleTemporaryFilesIn(const std::string& folder)
{
    // At every save of the window; once per folder in a batch, which may save
    // thousands of files into one folder (spelled alike, it is not even opened).
    DeferredSyncBatch* batch = DeferredSyncBatch::Active();
    if (batch && !batch->FirstSaveInto(folder))
        return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    if (batch && (::fstat(fd, &status) != 0 || !batch->FirstSaveInto(status.st_dev, status.st_ino))) {
        ::close(fd);
        return;
    }
    RemoveStaleTemporaryFiles(fd);
}

bool AtomicFileWriter::LinkTo(const std::string& name)
{
    // The descriptor itself names the file where the kernel lets its opener
    // link it (Linux 6.10 on, or with CAP_DAC_READ_SEARCH), without a walk
    // through /proc. Elsewhere it answers ENOENT (or a sandbox refuses the
    // call): the walk through /proc is tried, and once it works, only that.
    static std::atomic<bool> emptyPathRefused = false;
    const bool tryEmptyPath = !emptyPathRefused.load(std::memory_order_relaxed);
    if (tryEmptyPath) {
        if (Sys().linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (Sys().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (tryEmptyPath)
            emptyPathRefused.store(true, std::memory_order_relaxed);
        return true;
    }
    if (errno != EEXIST)
        Fail(errno);
    return false;
}

void AtomicFileWriter::NameTheFile()
{
    // A link cannot replace the target, so the file takes a temporary name of
    // its own first and is renamed over the target like a named one.
    const std::string folder = FolderOf(m_targetBytes);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryPath(folder);
        if (LinkTo(temp)) {
            m_tempBytes = std::move(temp);
            return;
        }
    }
    Fail(EEXIST);
}

void AtomicFileWriter::Discard() noexcept
{
    if (m_fd >= 0)
        Sys().close(m_fd);
    m_fd = -1;
    if (!m_tempBytes.empty())
        ::unlink(m_tempBytes.c_str());
    m_tempBytes.clear();
}

void AtomicFileWriter::Fail(int errorNumber)
{
    Discard();
    throw FileError(m_path, errorNumber);
}

bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t count)
{
    AtomicFileWriter writer;
    if (!writer.Create(path))
        return false;
    writer.Write(data, count);
    writer.Commit();
    return true;
}

bool IsStreamTarget(const std::wstring& path)
{
    // A name of an open descriptor (/dev/stdout, /dev/fd/1, /proc/self/fd/1)
    // is a stream even where the descriptor is a file: replacing that file
    // would take it from under whoever opened it.
    std::string hop = WideToPathBytes(path);
    struct stat status {};
    for (int depth = 0; depth < 40; ++depth) {
        if (hop == "/dev/stdout" || hop == "/dev/stderr" || hop.starts_with("/dev/fd/") ||
            hop.starts_with("/proc/self/fd/"))
            return true;
        if (::lstat(hop.c_str(), &status) != 0) {
            if (depth == 0 && errno == ENOENT)
                return false;  // nothing of that name, the common case of a new output
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (depth == 0)
                return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode);
            break;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(hop.c_str(), target, sizeof target - 1);
        if (length <= 0)
            break;
        hop.assign(target, static_cast<std::size_t>(length));
    }
    return ::stat(WideToPathBytes(path).c_str(), &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode));
}

std::wstring StreamTargetMessage(const std::wstring& path)
{
    return path + L" is a pipe or a device, not a file: a save writes a new file beside its name and renames it "
                  L"over it";
}

bool WriteToStream(const std::wstring& path, const void* data, std::size_t count)
{
    // Appended: what the stream's owner wrote before stays.
    const int fd = Sys().open(WideToPathBytes(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int errorNumber = WriteAll(fd, data, count);
    const int closed = Sys().close(fd);
    if (errorNumber != 0)
        throw FileError(path, errorNumber);
    if (closed != 0)
        throw FileError(path, errno);
    return true;
}

} // namespace qel
