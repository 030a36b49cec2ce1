/*
 * Reads and writes whole files through bare system calls, and lists or generates what fixtures
 * need. Reading and writing loop until everything has passed, since one call may move fewer bytes
 * than asked. Their errors go through Fail, which turns the current errno into an exception, so
 * errno is put back after the descriptor is closed.
 */
#include "tests/support/file_contents.h"

#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace test {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path)
{
    throw std::runtime_error(std::string("cannot ") + what + " " + path + ": " + std::strerror(errno));
}

} // namespace

std::wstring Wide(const std::string& utf8) { return PathBytesToWide(utf8); }

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // One call for the whole file where the kernel takes it: fixtures reach
    // hundreds of megabytes, and the fuzz targets write one per input.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail("create", path);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            // A write that returns 0 sets no errno, so ENOSPC stands in for it.
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = error;
            Fail("write", path);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0)
        Fail("write", path);
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("read", path);
    Bytes bytes;
    struct stat status {};
    // The size only saves reallocations; the loop reads to the end, so a file that reports size 0
    // is still read whole.
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            Fail("read", path);
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), block, block + got);
    }
    ::close(fd);
    return bytes;
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives the names in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string TouchstoneOfPorts(int ports)
{
    std::string text = "# Hz S RI R 50\n1";
    for (int row = 1; row <= ports; ++row)
        for (int column = 1; column <= ports; ++column) {
            // Breaks the line before each row but the first and after four pairs within a row:
            // with 5 ports, 101 to 104 follow the frequency, 105 stands alone, and 201 starts a
            // new line.
            if ((row > 1 && column == 1) || (column > 1 && column % 4 == 1))
                text += "\n";
            text += " " + std::to_string(row * 100 + column) + " 0";
        }
    return text + "\n";
}

} // namespace test
