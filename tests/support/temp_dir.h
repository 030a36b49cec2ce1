#pragma once

// A scoped temporary folder for tests, fuzz runs and benchmarks.

#include <string>
#include <vector>

namespace test {

/// A new folder of its own, removed with everything in it when the object goes.
class TempDir {
public:
    enum class Place {
        Disk,   // under /tmp
        Tmpfs,  // under /dev/shm where it is writable, else as Disk
    };

    /// Throws std::runtime_error when the folder cannot be made.
    explicit TempDir(Place place = Place::Disk);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::wstring WFile(const std::string& name) const;
    /// The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string m_path;
};

/// True when the folder's file system makes unnamed files (O_TMPFILE).
bool HasUnnamedFiles(const std::string& folder);

} // namespace test
