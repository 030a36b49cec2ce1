#include "core/input_file.h"

#include "core/file_error.h"
#include "core/system_calls.h"
#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qel {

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
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        Sys().close(fd);
        return false;
    }
    // Blocking reads again: O_NONBLOCK is the only status flag it was opened with.
    ::fcntl(fd, F_SETFL, 0);
    m_fd = fd;
    m_path = path;
    return true;
}

std::size_t InputFile::ReadFromFile(char* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = ReadOnce(out + done, count - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

std::size_t InputFile::ReadOnce(char* out, std::size_t count)
{
    // One call: what arrives is used before another is made, so that a file
    // smaller than the buffer takes one read, not a second that finds its end.
    for (;;) {
        const ssize_t n = Sys().read(m_fd, out, count);
        if (n >= 0) {
            m_fileAt += static_cast<std::size_t>(n);
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR)
            throw FileError(m_path, errno);
    }
}

std::size_t InputFile::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (m_bufferTaken < m_bufferUsed) {
            const std::size_t n = std::min(count - done, m_bufferUsed - m_bufferTaken);
            std::memcpy(out + done, m_buffer.get() + m_bufferTaken, n);
            m_bufferTaken += n;
            done += n;
            continue;
        }
        if (count - done >= kBufferSize)
            return done + ReadFromFile(out + done, count - done);
        if (!m_buffer)
            m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        m_bufferAt = m_fileAt;
        m_bufferTaken = 0;
        m_bufferUsed = ReadOnce(m_buffer.get(), kBufferSize);
        if (m_bufferUsed == 0)
            break;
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

void InputFile::SeekToStart()
{
    // The buffer holds the file from its start up to where the descriptor is.
    if (m_bufferAt == 0 && m_fileAt == m_bufferUsed) {
        m_bufferTaken = 0;
        return;
    }
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        throw FileError(m_path, errno);
    m_fileAt = 0;
    m_bufferAt = 0;
    m_bufferUsed = m_bufferTaken = 0;
}

void InputFile::Close()
{
    if (m_fd >= 0)
        Sys().close(m_fd);
    m_fd = -1;
    m_fileAt = m_bufferAt = 0;
    m_bufferUsed = m_bufferTaken = 0;
}

} // namespace qel
