#pragma once

#include <cstddef>
#include <string>

namespace qel {

/// A file written beside its target and renamed over it only when complete, so
/// that the previous file stays byte for byte until Commit succeeds. Destroying
/// an uncommitted writer removes the temporary file. Creating is the only
/// expected failure and is a result; a write, sync or rename that fails after
/// that throws FileError.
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
    /// Syncs the file, renames it over the target and syncs the folder; a new
    /// file in a DeferredSyncBatch leaves both syncs to the batch.
    void Commit();

private:
    /// Removes the temporary file.
    void Discard() noexcept;
    [[noreturn]] void Fail(int errorNumber);

    int m_fd = -1;
    bool m_replacesFile = false;  // a file of the target's name existed at Create
    std::wstring m_path;          // as the caller named it, for messages
    std::string m_targetBytes;    // the file replaced, links resolved
    std::string m_tempBytes;
};

/// Writes a whole file atomically: true when it is written, false when it
/// cannot be created, FileError when the writing fails.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t count);

} // namespace qel
