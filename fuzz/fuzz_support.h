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

/// Lines built from values that were parsed from before's lines equal before,
/// except where a frequency of before reads as an infinity: a finite value of
/// 1.7976931345e308 or more has ten digits beyond the largest double
/// ("1.797693135e+308"), so it reads back as infinity and is then written "inf".
bool SameLinesAfterParse(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after);

} // namespace fuzz
