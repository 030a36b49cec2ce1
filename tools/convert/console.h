#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

/// Where the command line's output goes: data and notes on stdout; warnings,
/// errors and the progress of a batch on stderr. Every text is wide and leaves
/// as UTF-8; a progress line is wiped before anything else is written. Notes,
/// warnings, errors and progress show control characters escaped.
class CConsole {
public:
    explicit CConsole(bool quiet);

    /// What the command produces (the text form, trace information, an export);
    /// written even when quiet.
    void Data(std::wstring_view text);
    /// Data that is UTF-8 bytes already (an export's text).
    void DataBytes(std::string_view bytes);
    /// A line about what was done ("a.mt1 -> a.txt, a.mtrhdr"); silenced by --quiet.
    void Note(std::wstring_view line);
    /// "<path>: warning: <message>" for a success that left a message; silenced by --quiet.
    void Warning(std::wstring_view path, std::wstring_view message);
    /// "<path>: <message>", one line per failed file; never silenced.
    void Error(std::wstring_view path, std::wstring_view message);
    /// An error line that names its file itself ("a.s2p:17: <message>"); never silenced.
    void ErrorLine(std::wstring_view line);
    /// "<path>: note: <message>" for what a success changed; silenced by --quiet.
    void NoteAbout(std::wstring_view path, std::wstring_view message);

    /// Shows "[index/count] path" while a batch of more than a few files runs,
    /// when stderr is a terminal and the console is not quiet.
    void Progress(std::size_t index, std::size_t count, std::wstring_view path);
    void EndProgress();

    /// Flushes stdout: true when all data was written; false, after reporting
    /// it, when it could not be (a full disk behind a redirection).
    [[nodiscard]] bool FinishData();

private:
    void WipeProgress();
    void WriteLine(std::FILE* stream, std::wstring_view line);

    bool m_bQuiet;
    bool m_bStderrIsTerminal;
    bool m_bProgressShown = false;
};
