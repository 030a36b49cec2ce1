#include "core/atomic_file_writer.h"

#include "core/deferred_sync_batch.h"
#include "core/file_error.h"
#include "core/path_parts.h"
#include "core/system_calls.h"
#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <random>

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
// the result may not exist yet.
std::string ResolveLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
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

std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static thread_local std::minstd_rand random(std::random_device{}());
    return FolderOf(target) + "/." + std::string(FileNamePart(target)) + ".qctmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random());
}

} // namespace

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Create(const std::wstring& path)
{
    Discard();
    std::string target = ResolveLinks(WideToPathBytes(path));

    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode))
            return false;
        // Only a test of permission: no truncation, the file stays as it is.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
    }

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(target);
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
    } else {
        ::fchmod(fd, 0666 & ~CurrentUmask());
    }

    m_fd = fd;
    m_replacesFile = exists;
    m_path = path;
    m_targetBytes = std::move(target);
    m_tempBytes = std::move(temp);
    return true;
}

void AtomicFileWriter::Write(const void* buffer, std::size_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t n = Sys().write(m_fd, in, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            Fail(ENOSPC);
        in += n;
        count -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::Commit()
{
    DeferredSyncBatch* batch = DeferredSyncBatch::Active();
    const bool deferred = batch && !m_replacesFile && batch->Defer(m_fd, FolderOf(m_targetBytes));
    if (!deferred && Sys().fsync(m_fd) != 0)
        Fail(errno);
    int fd = m_fd;
    m_fd = -1;
    if (Sys().close(fd) != 0)
        Fail(errno);
    if (Sys().rename(m_tempBytes.c_str(), m_targetBytes.c_str()) != 0)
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

} // namespace qel
