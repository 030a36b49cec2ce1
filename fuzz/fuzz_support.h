#pragma once

// What the fuzz targets share: a private folder on tmpfs for the files they
// hand to the converters, and checks that every failure text is one of the
// core's templates.

#include "core/trace_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

/// A folder of this process under /dev/shm (or $TMPDIR), removed at exit.
class ScratchFolder {
public:
    static ScratchFolder& Get();

    /// Replaces the file name (inside the folder) by these bytes.
    void Write(const std::string& name, const std::uint8_t* data, std::size_t size);
    void Remove(const std::string& name);
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    std::wstring WidePath(const std::string& name) const;
    std::vector<std::uint8_t> Read(const std::string& name) const;

private:
    ScratchFolder();
    std::string m_path;
};

/// Aborts (a finding) when condition is false; kept in release builds.
void Check(bool condition, const char* what);

/// A failure text must be one of "File open failed: ... !", "Error while
/// reading ... !" or "Invalid data ... !".
void CheckIsMessage(const std::wstring& text);

/// Bitwise equality of two arrays of numbers, except that any two not-a-number
/// values of the same sign count as equal.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b);
bool SameValues(const std::vector<complexFloat>& a, const std::vector<complexFloat>& b);

} // namespace fuzz
