#include "tests/support/temp_dir.h"

#include "tests/support/file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace test {

namespace {

const char* BaseFolder(TempDir::Place place)
{
    // Saves on tmpfs rename files over others without the flush that ext4
    // makes on each such rename: the fault walks and the fuzz runs make
    // thousands of them.
    struct stat status {};
    if (place == TempDir::Place::Tmpfs && ::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

} // namespace

TempDir::TempDir(Place place)
{
    std::string pattern = std::string(BaseFolder(place)) + "/qelcorvane-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_path = pattern;
    // Reachable by the unprivileged user of RunUnprivileged.
    ::chmod(m_path.c_str(), 0755);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::wstring TempDir::WFile(const std::string& name) const { return Wide(File(name)); }

std::vector<std::string> TempDir::Names() const { return NamesIn(m_path); }

bool HasUnnamedFiles(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace test
