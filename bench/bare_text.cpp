/*
 * Converts a trace to text and back with std::to_chars and std::from_chars, and moves file images
 * with plain system calls. FormatText and ParseText share one line shape, "frequency; real;
 * imaginary" with CR LF, and one line per response value, so a frequency is repeated factor times.
 * The conversions trust their arguments, and the caller must supply large enough buffers; the file
 * functions throw when a file cannot be opened.
 */
#include "bench/bare_text.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bare {

namespace {

constexpr char kHeadLines[] = "# DataVersStimFactor = 1\r\n# frequency;      real-part;      imag_part\r\n";

} // namespace

// The head lines take 71 characters of the 128. A data line takes at most 49 of its 64: 17 for the
// frequency, 13 for each part and 6 for the separators and line end.
std::size_t TextCapacity(std::size_t dataLines) { return 128 + dataLines * 64; }

// The capacity must be at least TextCapacity(responseCount). No terminating zero is written, so
// the returned length is the only mark of the end.
std::size_t FormatText(const double* stimulus, const complexFloat* response, std::size_t responseCount,
                       std::size_t factor, char* buffer, std::size_t capacity)
{
    char* out = buffer;
    char* const end = buffer + capacity;
    std::memcpy(out, kHeadLines, sizeof kHeadLines - 1);
    out[22] = static_cast<char>('0' + factor);
    out += sizeof kHeadLines - 1;
    for (std::size_t i = 0; i < responseCount; ++i) {
        // With factor 2, responses 0 and 1 both take stimulus 0, and responses 2 and 3 take
        // stimulus 1.
        out = std::to_chars(out, end, stimulus[i / factor], std::chars_format::scientific, 9).ptr;
        *out++ = ';';
        *out++ = ' ';
        out = std::to_chars(out, end, static_cast<double>(response[i].re), std::chars_format::scientific, 6).ptr;
        *out++ = ';';
        *out++ = ' ';
        out = std::to_chars(out, end, static_cast<double>(response[i].im), std::chars_format::scientific, 6).ptr;
        *out++ = '\r';
        *out++ = '\n';
    }
    return static_cast<std::size_t>(out - buffer);
}

std::size_t ParseText(const char* text, std::size_t length, std::size_t factor, double* stimulus,
                      complexFloat* response)
{
    const char* in = text;
    const char* const end = text + length;
    for (int skipped = 0; skipped < 2; ++skipped)
        in = static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in))) + 1;
    std::size_t n = 0;
    while (in < end && *in != '\0') {
        // from_chars accepts a minus sign but no plus, so a leading '+' is stepped over. Each + 2
        // skips the "; " after a number, or the CR LF after the third.
        double frequency, real, imaginary;
        in = std::from_chars(in, end, frequency).ptr + 2;
        in += *in == '+';
        in = std::from_chars(in, end, real).ptr + 2;
        in += *in == '+';
        in = std::from_chars(in, end, imaginary).ptr + 2;
        if (n % factor == 0)
            stimulus[n / factor] = frequency;
        response[n] = {static_cast<float>(real), static_cast<float>(imaginary)};
        ++n;
    }
    return n;
}

std::size_t ReadFile(const std::string& path, char* buffer, std::size_t capacity)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    std::size_t length = 0;
    // A read may deliver less than asked, hence the loop. It also ends once the buffer is full, so
    // capacity must cover the file.
    for (ssize_t n; (n = ::read(fd, buffer + length, capacity - length)) > 0;)
        length += static_cast<std::size_t>(n);
    ::close(fd);
    return length;
}

void ReplaceFile(const std::string& path, const Piece* pieces, std::size_t count)
{
    const std::string temp = path + ".bare-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + temp);
    // At most 8 pieces fit; count is not checked against this.
    iovec vectors[8];
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        vectors[i] = {const_cast<void*>(pieces[i].data), pieces[i].size};
        total += pieces[i].size;
    }
    if (::writev(fd, vectors, static_cast<int>(count)) != static_cast<ssize_t>(total))
        throw std::runtime_error("cannot write " + temp);
    ::fsync(fd);
    ::close(fd);
    // Renamed only after the sync, so that the final name does not point to data that has not
    // reached the disk.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temp);
    // "a/b.txt" gives "a/"; without a slash, npos + 1 wraps to 0 and the empty result stands for
    // the current folder.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

} // namespace bare
