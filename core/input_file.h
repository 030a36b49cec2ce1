#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

/// A regular file opened for reading. Opening is the only expected failure and
/// is a result; a read that fails after that throws FileError.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// True when the file is open for reading; false when it cannot be opened
    /// (missing, unreadable, a folder).
    [[nodiscard]] bool Open(const std::wstring& path);
    /// Reads up to count bytes and returns how many arrived: fewer only at the
    /// end of the file.
    [[nodiscard]] std::size_t Read(void* buffer, std::size_t count);
    [[nodiscard]] std::uint64_t Length();
    void SeekToStart();
    void Close();

private:
    /// Reads straight from the file: fewer bytes only at its end.
    std::size_t ReadFromFile(char* out, std::size_t count);
    /// One read of up to count bytes: 0 only at the end of the file.
    std::size_t ReadOnce(char* out, std::size_t count);

    // Small reads are served from one read of up to kBufferSize bytes: a
    // memory-trace file's header, trace header and blocks arrive in one call,
    // and going back to the start of the file reads nothing again.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    int m_fd = -1;
    std::wstring m_path;  // for the messages of FileError
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferUsed = 0;   // bytes read into the buffer
    std::size_t m_bufferTaken = 0;  // of those, handed out
    std::uint64_t m_bufferAt = 0;   // the file offset of the buffer's first byte
    std::uint64_t m_fileAt = 0;     // the descriptor's file offset
};

} // namespace qel
