#pragma once

#include "core/file_error.h"

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// A batch of saves that syncs new files once at its end instead of one by one.
///
/// While a batch is active, a writer whose target does not exist yet skips its
/// own syncs (file and folder): there is no previous file it could spoil, and
/// it still renames a complete temporary file into place, so no reader sees a
/// partial file under the target's name. A writer that replaces a file keeps
/// every sync, so an existing file is only ever replaced by one on disk.
/// Finish then syncs each file system that such a new file went to (syncfs)
/// and tells which failed; only after that may a program say the files are
/// saved. A batch that ends without Finish leaves its new files to the
/// system's own writeback.
///
/// The writers of a batch also look for stale temporary files only at their
/// first save into each folder, instead of reading the folder at every save.
///
/// One batch at a time, process-wide: it changes how every AtomicFileWriter
/// commits, so it is not thread-safe and is meant for a single-threaded
/// program's loop of saves (the command line). The window never makes one.
class DeferredSyncBatch {
public:
    /// Starts the batch; std::logic_error when another one is active.
    DeferredSyncBatch();
    ~DeferredSyncBatch();
    DeferredSyncBatch(const DeferredSyncBatch&) = delete;
    DeferredSyncBatch& operator=(const DeferredSyncBatch&) = delete;

    /// Syncs every file system that a deferred file went to and ends the
    /// batch. One FileError per file system whose sync failed, naming the
    /// folder of the first file written there; none when every deferred file
    /// is on disk.
    [[nodiscard]] std::vector<FileError> Finish();

private:
    friend class AtomicFileWriter;

    struct FileSystem {
        dev_t device;
        int fd;               // a file written there, kept open from before its first write
        std::wstring folder;  // for the message
    };

    /// The active batch, or null.
    static DeferredSyncBatch* Active();
    /// True when the batch takes over the syncs of the open file fd, written
    /// in folder; false when the file's file system cannot be held, so that
    /// the writer syncs.
    [[nodiscard]] bool Defer(int fd, const std::string& folder);
    /// True at the batch's first save into the folder of that device and inode.
    [[nodiscard]] bool FirstSaveInto(dev_t device, ino_t inode);
    /// True at the batch's first save into a folder spelled so.
    [[nodiscard]] bool FirstSaveInto(const std::string& folder);
    void End() noexcept;

    std::vector<FileSystem> m_fileSystems;
    std::set<std::pair<dev_t, ino_t>> m_foldersSavedInto;
    std::set<std::string> m_folderNamesSavedInto;
};

} // namespace qel
