/*
 * Forms the text of a file system failure from its path and errno value, both kept so that reason
 * and message can be built on demand.
 */
#include "core/file_error.h"

#include "core/text_encoding.h"

#include <cstring>
#include <utility>

namespace qel {

namespace {

std::string ErrorText(int errorNumber)
{
    char buffer[256];
    // GNU strerror_r returns the text, not always in buffer.
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

} // namespace

// The base is initialised first, before path is moved from.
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

} // namespace qel
