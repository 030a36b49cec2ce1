#pragma once

#include <cstddef>
#include <cstdint>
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
    int m_fd = -1;
    std::wstring m_path;  // for the messages of FileError
};

} // namespace qel
