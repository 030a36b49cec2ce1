/*
 * Holds one open descriptor per file system, gathered by Defer, and syncs each of them in Finish.
 * The constructor registers the batch in g_batch, where Active finds it, and End takes it out
 * again. The two FirstSaveInto overloads keep separate sets, by inode and by spelling, so a folder
 * can count as first once in each.
 */
#include "core/deferred_sync_batch.h"

#include "core/system_calls.h"
#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace qel {

namespace {

DeferredSyncBatch* g_batch = nullptr;

} // namespace

DeferredSyncBatch::DeferredSyncBatch()
{
    if (g_batch)
        throw std::logic_error("a deferred-sync batch is active already");
    g_batch = this;
}

DeferredSyncBatch::~DeferredSyncBatch() { End(); }

DeferredSyncBatch* DeferredSyncBatch::Active() { return g_batch; }

bool DeferredSyncBatch::Defer(int fd, const std::string& folder)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    for (const FileSystem& known : m_fileSystems) {
        // One descriptor per device is enough, because syncfs writes back the whole file system.
        if (known.device == status.st_dev)
            return true;
    }
    // A duplicate of the file's own descriptor, not a folder opened now:
    // syncfs reports the write-back errors that came after its file was
    // opened, and this one was opened before any of the batch's writes here.
    int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        return false;
    std::string name = folder;
    if (char* absolute = ::realpath(folder.c_str(), nullptr)) {
        name = absolute;
        std::free(absolute);
    }
    try {
        // Until this succeeds, End does not know of held, so a throw has to close it here.
        m_fileSystems.push_back({status.st_dev, held, PathBytesToWide(name)});
    } catch (...) {
        ::close(held);
        return false;
    }
    return true;
}

bool DeferredSyncBatch::FirstSaveInto(dev_t device, ino_t inode)
{
    return m_foldersSavedInto.emplace(device, inode).second;
}

bool DeferredSyncBatch::FirstSaveInto(const std::string& folder)
{
    return m_folderNamesSavedInto.insert(folder).second;
}

std::vector<FileError> DeferredSyncBatch::Finish()
{
    std::vector<FileError> failures;
    for (const FileSystem& fileSystem : m_fileSystems) {
        if (Sys().syncfs(fileSystem.fd) != 0) {
            // Taken at once, before the allocation in emplace_back can change errno.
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
    m_foldersSavedInto.clear();
    m_folderNamesSavedInto.clear();
    // End runs again in the destructor after Finish; by then another batch may be registered, and
    // it must stay so.
    if (g_batch == this)
        g_batch = nullptr;
}

} // namespace qel
