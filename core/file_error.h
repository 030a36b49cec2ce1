#pragma once

#include <stdexcept>
#include <string>

namespace qel {

/// A read, seek, write, sync or rename that failed after the file was opened.
///
/// The core's file classes report that a file cannot be opened or created as a
/// result; a failure of the file system in the middle of a read or write is
/// not expected and throws this, naming the file.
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

} // namespace qel
