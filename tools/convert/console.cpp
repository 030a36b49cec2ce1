/*
 * Encodes wide text as UTF-8 and writes it through C stdio, keeping a transient progress line out
 * of the way of lasting output. The one changing state is m_bProgressShown: Progress sets it, and
 * the writers call WipeProgress, which erases the line and clears the flag, before they put
 * anything out. Line output passes through WriteLine, which escapes control characters, while Data
 * and DataBytes write what they are given. A failed write is not reported where it happens, so
 * FinishData has to come after the last data.
 */
#include "tools/convert/console.h"

#include "core/number_format.h"
#include "core/text_encoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A batch of more files than this shows its progress.
constexpr std::size_t kProgressThreshold = 5;

void WriteBytes(std::FILE* stream, const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

} // namespace

CConsole::CConsole(bool quiet)
    : m_bQuiet(quiet)
    , m_bStderrIsTerminal(::isatty(STDERR_FILENO) == 1)
{
}

void CConsole::Data(std::wstring_view text)
{
    WipeProgress();
    WriteBytes(stdout, WideToUtf8(text));
}

void CConsole::DataBytes(std::string_view bytes)
{
    WipeProgress();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void CConsole::Note(std::wstring_view line)
{
    if (m_bQuiet)
        return;
    WipeProgress();
    WriteLine(stdout, line);
    if (m_bStderrIsTerminal)
        std::fflush(stdout);  // keeps the notes in step with the progress line
}

void CConsole::Warning(std::wstring_view path, std::wstring_view message)
{
    if (m_bQuiet)
        return;
    WipeProgress();
    std::wstring line(path);
    line += L": warning: ";
    line += message;
    WriteLine(stderr, line);
}

void CConsole::Error(std::wstring_view path, std::wstring_view message)
{
    WipeProgress();
    std::wstring line(path);
    line += L": ";
    line += message;
    WriteLine(stderr, line);
}

void CConsole::ErrorLine(std::wstring_view line)
{
    WipeProgress();
    WriteLine(stderr, line);
}

void CConsole::NoteAbout(std::wstring_view path, std::wstring_view message)
{
    std::wstring line(path);
    line += L": note: ";
    line += message;
    Note(line);
}

void CConsole::Progress(std::size_t index, std::size_t count, std::wstring_view path)
{
    // A batch of 5 files shows nothing, one of 6 does.
    if (m_bQuiet || !m_bStderrIsTerminal || count <= kProgressThreshold)
        return;
    WipeProgress();
    std::wstring line = L"[" + FormatDecimal(static_cast<long long>(index)) + L"/" +
                        FormatDecimal(static_cast<long long>(count)) + L"] ";
    line += EscapeControlCharacters(path);
    // Buffered stdout text goes out first, so that it lands before the progress line and not in
    // the middle of it.
    std::fflush(stdout);
    WriteBytes(stderr, WideToUtf8(line));
    std::fflush(stderr);
    m_bProgressShown = true;
}

void CConsole::EndProgress()
{
    WipeProgress();
}

bool CConsole::FinishData()
{
    WipeProgress();
    // ferror also catches a write that failed earlier, which a successful last flush would not
    // show.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    const int errorNumber = errno;
    std::string line = "standard output: ";
    line += std::strerror(errorNumber);
    line += '\n';
    WriteBytes(stderr, line);
    return false;
}

void CConsole::WipeProgress()
{
    // Progress shows a line only on a terminal, so a redirected stderr never gets the erase
    // sequence.
    if (!m_bProgressShown)
        return;
    // Carriage return, then erase to the end of the line.
    WriteBytes(stderr, "\r\x1b[K");
    m_bProgressShown = false;
}

void CConsole::WriteLine(std::FILE* stream, std::wstring_view line)
{
    // A line names files: a control character in a name must not reach the
    // terminal as one.
    std::string bytes = WideToUtf8(EscapeControlCharacters(line));
    // The line end is added after the escaping, which treats control characters in the line
    // itself.
    bytes += '\n';
    WriteBytes(stream, bytes);
}
