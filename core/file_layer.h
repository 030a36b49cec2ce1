#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The file layer of the core: reading whole files and writing them atomically.
// Opening is the only expected failure and is a result; a failure of the file
// system in the middle of a read or write throws FileError.

namespace qel {

/// A read, seek, write, sync or rename that failed after the file was opened.
class FileError : public std::runtime_error {
public:
    FileError(std::wstring path, int errorNumber);

    const std::wstring& path() const { return m_path; }
    int errorNumber() const { return m_errorNumber; }
    /// The system's text for the error, e.g. "No space left on device".
    std::wstring reason() const;
    /// "<reason>: <path>", as the shell shows it.
    std::wstring message() const;

private:
    std::wstring m_path;
    int m_errorNumber;
};

/// The system calls the file layer makes. Tests install their own to inject
/// failures; production uses the plain POSIX calls.
class SystemCalls {
public:
    virtual ~SystemCalls();
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, std::size_t count);
    virtual ssize_t write(int fd, const void* buffer, std::size_t count);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int syncfs(int fd);
};

/// The calls in force; never null.
SystemCalls& Sys();
/// Installs calls for a test (nullptr restores the plain ones). Not thread-safe.
void SetSystemCallsForTesting(SystemCalls* calls);

/// A regular file opened for reading.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// False when the file cannot be opened (missing, unreadable, a folder).
    bool Open(const std::wstring& path);
    bool IsOpen() const { return m_fd >= 0; }
    /// Reads up to count bytes; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    std::uint64_t Length();
    void SeekToStart();
    void Close();
    const std::wstring& path() const { return m_path; }

private:
    int m_fd = -1;
    std::wstring m_path;
};

/// Reads a file as 8-bit text, line by line: CR LF and a lone LF end a line (the
/// line end is not part of the line), a lone CR is an ordinary character, and a
/// byte 0x1A ends the text as if the file ended there.
class TextLineReader {
public:
    explicit TextLineReader(InputFile& file) : m_file(file) {}
    /// The next line, or false at the end of the text. The view stays valid
    /// until the next call.
    bool NextLine(std::string_view& line);

private:
    bool Fill();

    InputFile& m_file;
    std::string m_buffer;
    std::size_t m_position = 0;
    std::string m_line;
    bool m_endOfText = false;
};

/// A file written beside its target and renamed over it only when complete, so
/// that the previous file stays byte for byte until Commit succeeds. Destroying
/// an uncommitted writer removes the temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// False, changing nothing, when the target cannot be written: a read-only
    /// file, a missing or read-only folder, a folder or other non-regular file
    /// of that name. A symbolic link is followed: its target is replaced.
    bool Create(const std::wstring& path);
    void Write(const void* buffer, std::size_t count);
    /// Syncs the file, renames it over the target and syncs the folder; a new
    /// file in a DeferredSyncBatch leaves both syncs to the batch.
    void Commit();
    /// Removes the temporary file (done by the destructor too).
    void Discard() noexcept;

private:
    [[noreturn]] void Fail(int errorNumber);

    int m_fd = -1;
    bool m_replacesFile = false;  // a file of the target's name existed at Create
    std::wstring m_path;          // as the caller named it, for messages
    std::string m_targetBytes;    // the file replaced, links resolved
    std::string m_tempBytes;
};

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
    std::vector<FileError> Finish();

private:
    friend class AtomicFileWriter;

    struct FileSystem {
        dev_t device;
        int fd;               // a file written there, kept open from before its first write
        std::wstring folder;  // for the message
    };

    /// The active batch, or null.
    static DeferredSyncBatch* Active();
    /// Takes over the syncs of the open file fd, written in folder; false
    /// when the file's file system cannot be held, so that the writer syncs.
    bool Defer(int fd, const std::string& folder);
    void End() noexcept;

    std::vector<FileSystem> m_fileSystems;
};

/// Writes a whole file atomically: false when it cannot be created, FileError
/// when the writing fails.
bool WriteWholeFile(const std::wstring& path, const void* data, std::size_t count);

} // namespace qel
