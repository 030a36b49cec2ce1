/*
 * Gives tests a scratch folder, whole-file reads and writes, and the bytes of memory-trace files
 * to put there. MemTraceFile::Consistent builds matching parts, with its header from HeaderBytes;
 * a test may alter the public fields before Serialize joins them and WriteFile stores them. Reads
 * and writes throw std::runtime_error when the stream fails.
 */
#include "test_support.h"

#include "core/text_encoding.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

TempDir::TempDir()
{
    // mkdtemp writes the unique name over the six X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/qelcorvane-test-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    // Reachable by the unprivileged user of RunUnprivileged.
    ::chmod(m_path.c_str(), 0755);
}

TempDir::~TempDir()
{
    // The error code overload keeps file system errors from being thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::wstring TempDir::WFile(const std::string& name) const { return Wide(File(name)); }

std::vector<std::string> TempDir::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Wide(const std::string& utf8) { return PathBytesToWide(utf8); }

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& bytes) { WriteFile(path, Bytes(bytes.begin(), bytes.end())); }

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    // lstat does not follow symbolic links, so a link whose target is missing still counts as
    // existing.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

Bytes HeaderBytes(std::uint32_t completeLength)
{
    versionIndependentQelHdr hdr;
    SetDefaultHeader(hdr);
    hdr.uHdrSize = completeLength - 891;
    // Sized for the whole record first, so the copy stays inside the buffer when completeLength is
    // shorter; resize then cuts it back.
    Bytes bytes(std::max<std::size_t>(completeLength, sizeof hdr), 0x5A);
    std::memcpy(bytes.data(), &hdr, sizeof hdr);
    bytes.resize(completeLength);
    return bytes;
}

MemTraceFile MemTraceFile::Consistent(std::vector<double> stimulus, std::vector<complexFloat> response)
{
    MemTraceFile file;
    file.header = HeaderBytes(907);
    file.traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(stimulus.size());
    file.traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(response.size());
    file.traceHeader.m_uStimElemSize = 8;
    file.traceHeader.m_uRespElemSize = 8;
    file.stimulus = std::move(stimulus);
    file.response = std::move(response);
    return file;
}

Bytes MemTraceFile::Serialize() const
{
    Bytes bytes = header;
    auto append = [&bytes](const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    };
    append(&traceHeader, sizeof traceHeader);
    // The response goes before the stimulus, the reverse of the parameters of Consistent.
    append(response.data(), response.size() * sizeof(complexFloat));
    append(stimulus.data(), stimulus.size() * sizeof(double));
    append(trailing.data(), trailing.size());
    return bytes;
}

int RunUnprivileged(const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    pid_t child = ::fork();
    if (child == 0) {
        // The user changes last: without root the process could no longer drop its groups. 99
        // reports that a step failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 98 marks a child that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace test
