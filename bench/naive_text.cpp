/*
 * Converts traces between a binary file and a semicolon-separated text form held as wide lines,
 * using plain C library calls and a new string per line. Opening a binary trace fills the numeric
 * vectors and then formats them as lines; saving one parses the lines back into numbers first.
 * Both savers write through the same temporary-file replacement. The functions that return bool
 * return true on failure. Formatting, parsing and narrowing depend on the process-wide C locale,
 * which several functions set before they start.
 */
#include "bench/naive_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace naive {

namespace {

/// glibc writes two exponent digits where the text form has three.
int PatchExponents(char* text, int length)
{
    // Grows the text in place by one character per patched exponent, so the buffer needs spare
    // room. The terminating zero is not moved along, so callers must go by the returned length.
    for (int i = 0; i + 3 < length; ++i) {
        if (text[i] != 'e' || (text[i + 1] != '+' && text[i + 1] != '-'))
            continue;
        int digits = 0;
        while (i + 2 + digits < length && text[i + 2 + digits] >= '0' && text[i + 2 + digits] <= '9')
            ++digits;
        // "1.5e+09" becomes "1.5e+009": the digits and all after them move right by one and a zero
        // fills the gap. An exponent that already has three digits stays as it is.
        if (digits == 2) {
            std::memmove(text + i + 3, text + i + 2, static_cast<std::size_t>(length - i - 2));
            text[i + 2] = '0';
            ++length;
        }
    }
    return length;
}

std::string Narrow(const std::wstring& line)
{
    // Room for the longest multibyte form of each character, plus the terminator.
    std::string text(line.size() * MB_CUR_MAX + 1, '\0');
    const std::size_t length = std::wcstombs(text.data(), line.c_str(), text.size());
    // One character that the locale cannot convert turns the whole line into an empty string.
    text.resize(length == static_cast<std::size_t>(-1) ? 0 : length);
    return text;
}

/// Writes through a temporary file, syncs it, renames it over path and syncs the folder.
template <typename Fill>
bool ReplaceFile(const std::string& path, Fill fill)
{
    // The temporary file lies beside the target, so the rename stays within one file system and
    // swaps the name in one step.
    const std::string temp = path + ".naive-tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        return true;
    fill(file);
    // fsync sees only what has reached the kernel, so the stdio buffer must be flushed first; both
    // come before the rename so that the new name does not get ahead of its data.
    std::fflush(file);
    ::fsync(::fileno(file));
    std::fclose(file);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return true;
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0: the folder is empty and "." is
    // opened instead. Syncing the folder makes the rename itself durable.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return false;
}

} // namespace

void BuildTextLines(const std::vector<double>& stimulus, const std::vector<complexFloat>& response,
                    std::vector<std::wstring>& lines)
{
    std::setlocale(LC_NUMERIC, "C");
    lines.clear();
    const std::size_t factor = response.size() / stimulus.size();
    lines.push_back(L"# DataVersStimFactor = " + std::to_wstring(factor) + L"\r\n");
    lines.push_back(L"# frequency;      real-part;      imag_part\r\n");
    for (std::size_t i = 0; i < response.size(); ++i) {
        char buffer[128];
        int length = std::snprintf(buffer, sizeof buffer, "%12.9e; %-+9.6e; %-+9.6e\r\n", stimulus[i / factor],
                                   static_cast<double>(response[i].re), static_cast<double>(response[i].im));
        length = PatchExponents(buffer, length);
        // Widens character by character up to the patched length, as the terminator may have been
        // overwritten.
        lines.emplace_back(buffer, buffer + length);
    }
}

void BuildTextFileImage(const std::vector<std::wstring>& lines, std::vector<std::uint8_t>& image)
{
    std::setlocale(LC_CTYPE, "C");
    image.clear();
    for (const std::wstring& line : lines) {
        const std::string text = Narrow(line);
        image.insert(image.end(), text.begin(), text.end());
    }
    // A single zero byte ends the image, as in the saved text file; no lines give an empty image.
    if (!lines.empty())
        image.push_back(0);
}

bool ParseTextLines(const std::vector<std::wstring>& lines, std::vector<double>& stimulus,
                    std::vector<complexFloat>& response)
{
    std::setlocale(LC_NUMERIC, "C");
    stimulus.clear();
    response.clear();
    int factor = 0;
    std::size_t first = 0;
    for (; first < lines.size() && lines[first].find(L'#') != std::wstring::npos; ++first) {
        const std::string text = Narrow(lines[first]);
        const char* equals = std::strchr(text.c_str(), '=');
        if (std::strstr(text.c_str(), "DataVersStimFactor") != nullptr && equals != nullptr)
            factor = std::atoi(equals + 1);
    }
    // With an unusable factor the parse is already a failure, but it goes on with 1, so the
    // vectors are still filled.
    bool failed = factor != 1 && factor != 2;
    if (failed)
        factor = 1;
    for (std::size_t n = 1; first + n - 1 < lines.size(); ++n) {
        std::string text = Narrow(lines[first + n - 1]);
        char* state = nullptr;
        const char* tokens[3] = {"", "", ""};
        for (int k = 0; k < 3; ++k) {
            const char* token = strtok_r(k == 0 ? text.data() : nullptr, "; ", &state);
            // A lone line ending as a token means the fields ran out. The missing ones stay empty
            // and read as 0, and the line still adds a response.
            if (token == nullptr || std::strcmp(token, "\r\n") == 0) {
                failed = true;
                break;
            }
            tokens[k] = token;
        }
        if (stimulus.size() <= (n - 1) / static_cast<std::size_t>(factor))
            stimulus.push_back(std::strtod(tokens[0], nullptr));
        response.push_back({static_cast<float>(std::strtod(tokens[1], nullptr)),
                            static_cast<float>(std::strtod(tokens[2], nullptr))});
    }
    // The empty test guards the division. With factor 2, an incomplete last group fails here: 3
    // responses have 2 stimuli, and 3 / 2 is 1.
    return failed || stimulus.empty() || response.size() / stimulus.size() != static_cast<std::size_t>(factor);
}

bool ReadTextFile(const std::string& path, std::vector<std::wstring>& lines, std::vector<double>& stimulus,
                  std::vector<complexFloat>& response)
{
    lines.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return true;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        // The zero byte that SaveAsText puts after the last line reads as an empty string and ends
        // the text.
        if (buffer[0] == '\0')
            break;
        std::size_t end = std::strlen(buffer);
        while (end > 0 && std::strchr(" \t\r\n\v\f\xA0", buffer[end - 1]) != nullptr)
            --end;
        std::size_t begin = 0;
        while (begin < end && std::strchr(" \t\r\n\v\f\xA0", buffer[begin]) != nullptr)
            ++begin;
        if (begin == end)
            continue;
        std::wstring line;
        // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes character
        // 0xE9, not a sign-extended value.
        for (std::size_t i = begin; i < end; ++i)
            line += static_cast<wchar_t>(static_cast<unsigned char>(buffer[i]));
        // Whatever ending the file used, each kept line ends in CR LF, which ParseTextLines relies
        // on to notice missing fields.
        line += L"\r\n";
        lines.push_back(line);
    }
    std::fclose(file);
    return ParseTextLines(lines, stimulus, response);
}

bool OpenMemTrace(const std::string& path, std::vector<std::uint8_t>& headerBytes, std::vector<double>& stimulus,
                  std::vector<complexFloat>& response, std::vector<std::wstring>& lines)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return true;
    versionIndependentQelHdr hdr;
    memTraceHeader traceHeader;
    bool failed = std::fread(&hdr, sizeof hdr, 1, file) != 1;
    if (!failed) {
        // The fixed first part is read only to learn the header's full length, uHdrSize + 891 (907
        // for a uHdrSize of 16). The file is then rewound so that headerBytes holds the header
        // from its first byte.
        headerBytes.resize(hdr.uHdrSize + 891);
        std::fseek(file, 0, SEEK_SET);
        failed = std::fread(headerBytes.data(), headerBytes.size(), 1, file) != 1 ||
                 std::fread(&traceHeader, sizeof traceHeader, 1, file) != 1;
    }
    if (!failed) {
        response.resize(traceHeader.m_uNofRespPoints);
        stimulus.resize(traceHeader.m_uNofStimPoints);
        // Responses come before stimuli in the file, the order SaveAsMemTrace writes.
        failed = std::fread(response.data(), sizeof(complexFloat), response.size(), file) != response.size() ||
                 std::fread(stimulus.data(), sizeof(double), stimulus.size(), file) != stimulus.size();
    }
    std::fclose(file);
    if (failed)
        return true;
    BuildTextLines(stimulus, response, lines);
    return false;
}

bool SaveAsText(const std::string& path, const std::string& sidePath, const std::vector<std::uint8_t>& headerBytes,
                const std::vector<std::wstring>& lines)
{
    std::setlocale(LC_CTYPE, "C");
    // The header goes to the side file first; if that fails, the text file is left untouched.
    if (ReplaceFile(sidePath, [&](FILE* file) { std::fwrite(headerBytes.data(), 1, headerBytes.size(), file); }))
        return true;
    return ReplaceFile(path, [&](FILE* file) {
        for (const std::wstring& line : lines)
            std::fputs(Narrow(line).c_str(), file);
        std::fputc(0, file);
    });
}

bool SaveAsMemTrace(const std::string& path, const std::vector<std::uint8_t>& headerBytes,
                    const std::vector<std::wstring>& lines, std::vector<double>& stimulus,
                    std::vector<complexFloat>& response)
{
    // Parsing comes before any writing, so lines that do not parse leave the existing file as it
    // was.
    if (ParseTextLines(lines, stimulus, response))
        return true;
    memTraceHeader traceHeader{};
    traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(stimulus.size());
    traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(response.size());
    traceHeader.m_uStimElemSize = 8;
    traceHeader.m_uRespElemSize = 8;
    return ReplaceFile(path, [&](FILE* file) {
        std::fwrite(headerBytes.data(), 1, headerBytes.size(), file);
        std::fwrite(&traceHeader, sizeof traceHeader, 1, file);
        std::fwrite(response.data(), sizeof(complexFloat), response.size(), file);
        std::fwrite(stimulus.data(), sizeof(double), stimulus.size(), file);
    });
}

} // namespace naive
