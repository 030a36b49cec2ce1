#include "fuzz/fuzz_support.h"

#include "core/number_format.h"
#include "core/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace fuzz {

namespace {

std::string g_folderToRemove;

void RemoveFolder()
{
    std::error_code ignored;
    if (!g_folderToRemove.empty())
        std::filesystem::remove_all(g_folderToRemove, ignored);
}

template <typename T>
bool SameNumber(T a, T b)
{
    if (std::isnan(a) && std::isnan(b))
        return std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

ScratchFolder& ScratchFolder::Get()
{
    static ScratchFolder folder;
    return folder;
}

ScratchFolder::ScratchFolder()
{
    const char* base = "/dev/shm";
    struct stat status {};
    if (::stat(base, &status) != 0 || !S_ISDIR(status.st_mode) || ::access(base, W_OK) != 0) {
        base = std::getenv("TMPDIR");
        if (!base || !*base)
            base = "/tmp";
    }
    std::string pattern = std::string(base) + "/qelcorvane-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_path = pattern;
    g_folderToRemove = m_path;
    std::atexit(RemoveFolder);
}

void ScratchFolder::Write(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = Path(name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0, "cannot create a scratch file");
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        Check(n > 0, "cannot write a scratch file");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void ScratchFolder::Remove(const std::string& name) { ::unlink(Path(name).c_str()); }

std::wstring ScratchFolder::WidePath(const std::string& name) const { return PathBytesToWide(Path(name)); }

std::vector<std::uint8_t> ScratchFolder::Read(const std::string& name) const
{
    std::vector<std::uint8_t> bytes;
    int fd = ::open(Path(name).c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "cannot open a scratch file");
    struct stat status {};
    Check(::fstat(fd, &status) == 0, "cannot stat a scratch file");
    bytes.resize(static_cast<std::size_t>(status.st_size));
    Check(::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "short scratch file");
    ::close(fd);
    return bytes;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

void CheckIsMessage(const std::wstring& text)
{
    const std::wstring_view view = text;
    const bool known = view.starts_with(L"File open failed: ") || view.starts_with(L"Error while reading ") ||
                       view.starts_with(L"Invalid data ");
    if (!known || !view.ends_with(L" !")) {
        std::fprintf(stderr, "not a message of the core: \"%s\"\n", WideToUtf8(text).c_str());
        std::abort();
    }
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameNumber(a[i], b[i]))
            return false;
    return true;
}

bool SameValues(const std::vector<complexFloat>& a, const std::vector<complexFloat>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameNumber(a[i].re, b[i].re) || !SameNumber(a[i].im, b[i].im))
            return false;
    return true;
}

bool SameLinesAfterParse(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after)
{
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const std::size_t cutBefore = before[i].find(L';');
        const std::size_t cutAfter = after[i].find(L';');
        if (cutBefore == std::wstring::npos || cutAfter == std::wstring::npos ||
            before[i].compare(cutBefore, std::wstring::npos, after[i], cutAfter) != 0)
            return false;
        const double overflowed = ReadFloatingPoint(std::wstring_view(before[i]).substr(0, cutBefore));
        const double written = ReadFloatingPoint(std::wstring_view(after[i]).substr(0, cutAfter));
        if (!std::isinf(overflowed) || overflowed != written)
            return false;
    }
    return true;
}

} // namespace fuzz
