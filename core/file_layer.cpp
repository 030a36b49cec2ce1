/*
 * Reads and writes regular files over POSIX calls, so that a written file appears under its name
 * only when complete. A writer goes through Create, Write and Commit: bytes collect in a temporary
 * file beside the target, and a rename puts it in place. While a DeferredSyncBatch is active,
 * Commit can leave the sync of a new file to the batch's Finish, which it finds through a shared
 * pointer. A file that cannot be opened or created gives false; later failures throw FileError.
 * The calls that tests may replace go through Sys().
 */
#include "core/file_layer.h"

#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace qel {

namespace {

SystemCalls g_plainCalls;
// Not null at any time, so Sys() can dereference it unchecked: a null passed to
// SetSystemCallsForTesting selects g_plainCalls.
SystemCalls* g_calls = &g_plainCalls;
DeferredSyncBatch* g_batch = nullptr;

std::string ErrorText(int errorNumber)
{
    char buffer[256];
    // GNU strerror_r returns the text, not always in buffer.
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a folder or joined with a name.
std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the file that a write should replace;
// the result may not exist yet.
std::string ResolveLinks(std::string path)
{
    // The limit ends the walk on links that point at each other in a circle.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        // readlink adds no terminating zero, so the returned length alone tells where the target
        // ends.
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder, not the current one: "/a/link"
        // pointing to "b" leads to "/a/b".
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

mode_t CurrentUmask()
{
    // The mask can be read only by setting it, so it is set and put back at once. The static does
    // this a single time; a later change of the process's umask is not seen here.
    static const mode_t mask = [] {
        mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

// The name lies in the target's folder because rename cannot cross file systems. Process id,
// counter and random number keep processes and threads apart; O_EXCL in Create catches a clash
// that still happens.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static thread_local std::minstd_rand random(std::random_device{}());
    return FolderOf(target) + "/." + NameOf(target) + ".qctmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random());
}

} // namespace

FileError::FileError(std::wstring path, int errorNumber)
    : std::runtime_error(ErrorText(errorNumber) + ": " + WideToUtf8(path))
    , m_path(std::move(path))
    , m_errorNumber(errorNumber)
{
}

std::wstring FileError::reason() const
{
    return PathBytesToWide(ErrorText(m_errorNumber));
}

std::wstring FileError::message() const
{
    return reason() + L": " + m_path;
}

SystemCalls::~SystemCalls() = default;
int SystemCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t SystemCalls::read(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }
ssize_t SystemCalls::write(int fd, const void* buffer, std::size_t count) { return ::write(fd, buffer, count); }
int SystemCalls::fsync(int fd) { return ::fsync(fd); }
int SystemCalls::close(int fd) { return ::close(fd); }
int SystemCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int SystemCalls::syncfs(int fd) { return ::syncfs(fd); }

SystemCalls& Sys() { return *g_calls; }
// The object is not owned and must stay alive until another call replaces it.
void SetSystemCallsForTesting(SystemCalls* calls) { g_calls = calls ? calls : &g_plainCalls; }

// ---------------------------------------------------------------- InputFile

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::wstring& path)
{
    Close();
    std::string bytes = WideToPathBytes(path);
    // Non-blocking, so that a FIFO of that name cannot hang the program.
    int fd = Sys().open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0)
        return false;
    struct stat status {};
    // The check is made on the open descriptor, so the file tested is the file read. A folder also
    // opens for reading and is turned away here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        Sys().close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Members are set after the last check, so a failed Open leaves the object closed.
    m_fd = fd;
    m_path = path;
    return true;
}

// Loops because one read may deliver less than asked. A result below count therefore means the end
// of the file, and a signal's interruption is simply retried.
std::size_t InputFile::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = Sys().read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(m_path, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t InputFile::Length()
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        throw FileError(m_path, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

// Moves the descriptor alone; bytes that a TextLineReader has already buffered stay with it.
void InputFile::SeekToStart()
{
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        throw FileError(m_path, errno);
}

void InputFile::Close()
{
    if (m_fd >= 0)
        Sys().close(m_fd);
    m_fd = -1;
}

// ---------------------------------------------------------- TextLineReader

bool TextLineReader::Fill()
{
    constexpr std::size_t kBlock = 64 * 1024;
    // The buffer is grown to a full block for the read, then cut to what arrived; an empty buffer
    // afterwards means the end of the file.
    m_buffer.resize(kBlock);
    m_buffer.resize(m_file.Read(m_buffer.data(), kBlock));
    m_position = 0;
    return !m_buffer.empty();
}

// The returned view points into m_buffer or m_line and holds until the next call. A last line
// without "\n" is still delivered, while a text ending in "\n" gives no extra empty line.
bool TextLineReader::NextLine(std::string_view& line)
{
    m_line.clear();
    bool started = false;  // some bytes of a line were taken
    for (;;) {
        // m_endOfText is tested before Fill, so nothing behind an end mark is read as text.
        if (m_position == m_buffer.size() && (m_endOfText || !Fill())) {
            m_endOfText = true;
            line = m_line;
            return started;
        }
        const char* begin = m_buffer.data() + m_position;
        std::size_t available = m_buffer.size() - m_position;
        const char* stop = static_cast<const char*>(std::memchr(begin, '\n', available));
        // The byte 0x1A ends the text, as in DOS files. The search stops at the line break, so a
        // mark in a later line does not cut this one short.
        const char* eof = static_cast<const char*>(std::memchr(begin, 0x1A, stop ? stop - begin : available));
        if (eof) {
            m_line.append(begin, eof);
            m_endOfText = true;
            m_buffer.clear();
            m_position = 0;
            line = m_line;
            return started || !m_line.empty();
        }
        if (!stop) {
            // The line runs on into the next block, and Fill will overwrite this one, so its part
            // is saved in m_line first.
            m_line.append(begin, available);
            m_position = m_buffer.size();
            started = started || available != 0;
            continue;
        }
        m_position += static_cast<std::size_t>(stop - begin) + 1;
        // A line lying wholly in the block is returned in place, without a copy.
        if (m_line.empty()) {
            line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        } else {
            m_line.append(begin, stop);
            line = m_line;
        }
        // Tested on the joined line, so "\r\n" split between two blocks is still recognised.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }
}

// -------------------------------------------------------- AtomicFileWriter

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Create(const std::wstring& path)
{
    Discard();
    // Resolving first means that the rename replaces the file behind a symbolic link and the link
    // itself survives.
    std::string target = ResolveLinks(WideToPathBytes(path));

    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode))
            return false;
        // Only a test of permission: no truncation, the file stays as it is.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // A rename needs permission on the folder, not on the file, so without this probe a
        // write-protected file would be replaced.
        if (probe < 0)
            return false;
        ::close(probe);
    }

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(target);
        // Mode 0600 keeps the content from other users until the final mode is set below.
        fd = Sys().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    if (exists) {
        // Owner before mode: a change of owner can clear the set-user-ID and set-group-ID bits
        // that fchmod then restores. It is tried as root alone, since other users cannot give
        // files away.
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
        // A write that takes nothing is treated as a full disk; otherwise the loop would not end.
        if (n == 0)
            Fail(ENOSPC);
        in += n;
        count -= static_cast<std::size_t>(n);
    }
}

// The order matters: the data is synced before the rename, so that after a power loss the name
// does not lead to a half-written file, and the folder is synced last to keep the rename itself.
void AtomicFileWriter::Commit()
{
    DeferredSyncBatch* batch = DeferredSyncBatch::Active();
    // A file that replaces another is synced at once, because its old content would be gone if the
    // new one did not reach the disk. With a new file there is nothing older to lose.
    const bool deferred = batch && !m_replacesFile && batch->Defer(m_fd, FolderOf(m_targetBytes));
    if (!deferred && Sys().fsync(m_fd) != 0)
        Fail(errno);
    // m_fd is cleared before the close, so a failing close does not lead Discard to close the same
    // number again.
    int fd = m_fd;
    m_fd = -1;
    if (Sys().close(fd) != 0)
        Fail(errno);
    if (Sys().rename(m_tempBytes.c_str(), m_targetBytes.c_str()) != 0)
        Fail(errno);
    // The temporary name no longer exists, and clearing it leaves Discard nothing to delete.
    m_tempBytes.clear();
    if (deferred)
        return;
    int folder = ::open(FolderOf(m_targetBytes).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        int result = Sys().fsync(folder);
        // Saved at once, since the close that follows may change errno. EINVAL is let pass because
        // some file systems do not support syncing a folder.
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

// Does not return. The error number comes in as a value because the calls in Discard may overwrite
// errno.
void AtomicFileWriter::Fail(int errorNumber)
{
    Discard();
    throw FileError(m_path, errorNumber);
}

// ------------------------------------------------------- DeferredSyncBatch

DeferredSyncBatch::DeferredSyncBatch()
{
    if (g_batch)
        throw std::logic_error("a deferred-sync batch is active already");
    g_batch = this;
}

DeferredSyncBatch::~DeferredSyncBatch() { End(); }

DeferredSyncBatch* DeferredSyncBatch::Active() { return g_batch; }

// False tells Commit to sync the file itself. One descriptor per file system is enough, as syncfs
// writes back the whole of it.
bool DeferredSyncBatch::Defer(int fd, const std::string& folder)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    for (const FileSystem& known : m_fileSystems) {
        if (known.device == status.st_dev)
            return true;
    }
    // A duplicate of the file's own descriptor, not a folder opened now:
    // syncfs reports the write-back errors that came after its file was
    // opened, and this one was opened before any of the batch's writes here.
    int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        return false;
    // The folder serves only to name the file system in a FileError, so the given path will do
    // when realpath fails.
    std::string name = folder;
    if (char* absolute = ::realpath(folder.c_str(), nullptr)) {
        name = absolute;
        std::free(absolute);
    }
    try {
        m_fileSystems.push_back({status.st_dev, held, PathBytesToWide(name)});
    } catch (...) {
        ::close(held);
        return false;
    }
    return true;
}

// This is where the deferred syncs happen; destroying the batch without it just closes the
// descriptors. A failure does not stop the loop, so the remaining file systems are still synced.
std::vector<FileError> DeferredSyncBatch::Finish()
{
    std::vector<FileError> failures;
    for (const FileSystem& fileSystem : m_fileSystems) {
        if (Sys().syncfs(fileSystem.fd) != 0) {
            const int errorNumber = errno;
            failures.emplace_back(fileSystem.folder, errorNumber);
        }
    }
    End();
    return failures;
}

void DeferredSyncBatch::End() noexcept
{
    for (const FileSystem& fileSystem : m_fileSystems)
        ::close(fileSystem.fd);
    m_fileSystems.clear();
    // After Finish another batch may have started while this object still exists; its destructor
    // must not clear the newer one's pointer.
    if (g_batch == this)
        g_batch = nullptr;
}

// If Write throws, the writer's destructor removes the temporary file and the target stays as it
// was.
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
