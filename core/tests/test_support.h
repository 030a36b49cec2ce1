#pragma once

// Small helpers shared by the core's tests: a temporary folder, whole-file
// reads and writes, and a builder for memory-trace file bytes.

#include "core/trace_data.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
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

std::wstring Wide(const std::string& utf8);
void WriteFile(const std::string& path, const Bytes& bytes);
void WriteFile(const std::string& path, const std::string& bytes);
Bytes ReadFile(const std::string& path);
bool Exists(const std::string& path);

/// The bytes of a memory-trace file: header bytes, memTraceHeader, response
/// block and stimulus block, each as given.
struct MemTraceFile {
    Bytes header;
    memTraceHeader traceHeader{};
    std::vector<complexFloat> response;
    std::vector<double> stimulus;
    Bytes trailing;

    /// A consistent file: default 907-byte header (uHdrSize 16), counts and
    /// element sizes 8 matching the arrays.
    static MemTraceFile Consistent(std::vector<double> stimulus, std::vector<complexFloat> response);
    Bytes Serialize() const;
};

/// Header bytes of the given complete length: the default record with
/// uHdrSize = length - 891, padded or cut to length, padding bytes 0x5A.
Bytes HeaderBytes(std::uint32_t completeLength);

/// Runs body in a child process as user and group 65534 when this process is
/// root (for whom read-only files are writable), else in this process; the
/// result is body's.
int RunUnprivileged(const std::function<int()>& body);

} // namespace test
