#include "core/input_file.h"

#include "core/file_error.h"
#include "core/system_calls.h"
#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_path = path;
    return true;
}

std::size_t InputFile::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = Sys().read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(m_path, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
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
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        throw FileError(m_path, errno);
}

void InputFile::Close()
{
    if (m_fd >= 0)
        Sys().close(m_fd);
    m_fd = -1;
}

} // namespace qel
