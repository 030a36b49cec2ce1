#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace qel {

/// A file written beside its target and renamed over it only when complete, so
/// that the previous file stays byte for byte until Commit succeeds. Destroying
/// an uncommitted writer removes the temporary file. Creating is the only
/// expected failure and is a result; a write, sync or rename that fails after
/// that throws FileError.
///
/// Where the file system allows it the new file has no name until Commit
/// (O_TMPFILE), so that a process killed while writing leaves nothing behind;
/// elsewhere it is written under its temporary name. That name is short and of
/// fixed length whatever the target's, and tells the host and process that
/// wrote it: a save removes from its folder the temporary files that writers
/// gone from this host left there (in a DeferredSyncBatch, its first save into
/// each folder does).
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// True when the temporary file beside path is ready for writing; false,
    /// changing nothing, when the target cannot be written: a read-only file, a
    /// missing or read-only folder, a folder or other non-regular file of that
    /// name. A symbolic link is followed: its target is replaced.
    [[nodiscard]] bool Create(const std::wstring& path);
    void Write(const void* buffer, std::size_t count);
    /// Writes the parts one after the other, in as few calls as the system allows.
    void Write(std::initializer_list<std::span<const std::uint8_t>> parts);
    /// Syncs the file, renames it over the target and syncs the folder; a new
    /// file in a DeferredSyncBatch leaves both syncs to the batch.
    void Commit();

    /// The name a writer in process pid on this host gives its temporary file:
    /// ".qctmp-HOST-PID-RANDOM", of kTemporaryNameLength bytes.
    [[nodiscard]] static std::string TemporaryFileName(long long pid, std::uint64_t random);
    static constexpr std::size_t kTemporaryNameLength = 39;

private:
    /// Gives the unnamed file the name: true; false when a file of that name
    /// exists. FileError for any other failure.
    [[nodiscard]] bool LinkTo(const std::string& name);
    /// Gives the unnamed file its temporary name beside the target.
    void NameTheFile();
    /// Removes the temporary files that writers gone from this host left in
    /// the folder.
    static void RemoveStaleTemporaryFilesIn(const std::string& folder);
    /// Removes the temporary file.
    void Discard() noexcept;
    [[noreturn]] void Fail(int errorNumber);

    int m_fd = -1;
    bool m_replacesFile = false;  // a file of the target's name existed at Create
    std::wstring m_path;          // as the caller named it, for messages
    std::string m_targetBytes;    // the file replaced, links resolved
    std::string m_tempBytes;      // empty while the file has no name
};

/// Writes a whole file atomically: true when it is written, false when it
/// cannot be created, FileError when the writing fails.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t count);

/// Whether path names an existing pipe, device or socket (links followed):
/// nothing a save can replace whole, only a stream to write into.
[[nodiscard]] bool IsStreamTarget(const std::wstring& path);
/// Why a save cannot go to a stream target.
std::wstring StreamTargetMessage(const std::wstring& path);
/// Writes the bytes straight into a pipe or a device: true when written;
/// false when it cannot be opened; FileError when a write fails.
[[nodiscard]] bool WriteToStream(const std::wstring& path, const void* data, std::size_t count);

} // namespace qel
