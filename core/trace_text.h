#pragma once

#include "core/number_format.h"
#include "core/trace_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The text form of a trace: a factor line, a column line, then one
// "frequency; real; imag" line per response value, each ending in CR LF.
// BuildTextLines, ReadTextFile and ParseTextLines are members of the
// converters (core/mem_trace_to_text.h, core/text_to_mem_trace.h) defined in
// trace_text.cpp; what they share lives here.

/// "# DataVersStimFactor = <factor>" followed by CR LF.
std::wstring FactorLine(int factor);
/// The column line, 45 characters with its CR LF.
inline constexpr std::wstring_view kColumnLine = L"# frequency;      real-part;      imag_part\r\n";

/// The most data lines a text may store: the counts of memTraceHeader are
/// 16 bits wide. A text with more is refused.
inline constexpr std::size_t kMaxDataLines = 65535;

/// The largest text file that is read. The longest text the system writes,
/// 65535 data lines, is about 3.3 MB; a larger file is refused before it is
/// read, so that no file can make the reader hold more than a bounded amount.
inline constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t{16} << 20;
/// The most characters the kept lines of a text may hold in all: each is held
/// wide (four bytes), and 8 Mi of them are more than twice the longest text
/// the system writes, so that a file of long lines cannot make the reader
/// hold four times its size.
inline constexpr std::size_t kMaxKeptTextCharacters = std::size_t{8} << 20;

/// A line of the leading comment block (the lines with a "#" before the first
/// line without) that names the factor: it holds "DataVersStimFactor" and "=".
/// The first one holding 1 or 2 sets the factor; until then each sets it.
bool IsFactorLine(std::wstring_view line);
/// The decimal integer after the "=" of a factor line.
int FactorOfFactorLine(std::wstring_view line);
/// The factors a text may name.
inline bool IsValidFactor(int factor) { return factor == 1 || factor == 2; }
/// The refusal of a comment block without a factor line holding 1 or 2;
/// lastFactor is the number of its last factor line (0 without one).
std::wstring NoValidFactorMessage(int lastFactor);

/// The three numbers of a data line: frequency, real part, imaginary part.
struct DataLineNumbers {
    double values[3] = {0.0, 0.0, 0.0};
    std::string_view tokens[3];  // the last one present ends with the line's CR LF
    int missing = -1;  // the first token missing (it and those after it read as 0), or -1
};

/// Cuts an 8-bit data line (with its CR LF) into its numbers; the frequency
/// is read only when wanted, its token is cut all the same.
DataLineNumbers ReadDataLine(std::string_view line, bool frequencyWanted);

/// "Invalid data imagPart at line 2 !": token 0, 1 or 2 is missing on the
/// dataLine-th data line (1-based).
std::wstring MissingNumberMessage(int token, std::size_t dataLine);
/// The refusal of a text with more than kMaxDataLines data lines.
std::wstring TooManyDataLinesMessage();
/// The refusal of a data line count that does not fit the factor.
std::wstring RelationMessage();
/// What reading a text file of so few kept lines records before its lines
/// are parsed ("Invalid data file to short !"; a failure only when the parse
/// fails too, whose message it then stands for); empty for 3 lines or more.
std::wstring ShortTextFileMessage(std::size_t keptLines);

/// The lines CTextToMemTrace::ReadTextFile keeps of a text file (trimmed,
/// empty ones left out, each with CR LF, reading stopped where it stops), each
/// with its 1-based line number in the file, for reports that name the file's
/// lines. True when read; false, with ReadTextFile's message in error, when the
/// file cannot be opened, is larger than kMaxTextFileBytes or keeps more than
/// kMaxKeptTextCharacters. Throws
/// qel::FileError when a read fails.
[[nodiscard]] bool ReadTextFileLinesNumbered(const std::wstring& path, std::vector<std::wstring>& lines,
                                             std::vector<std::size_t>& lineNumbers, std::wstring& error);

/// The 8-bit image of a text file: every line's characters below 256 as bytes
/// (a line is cut at its first character of 256 or above), then one NUL byte
/// when there was at least one line.
void BuildTextFileImage(const std::vector<std::wstring>& lines, std::vector<std::uint8_t>& image);

/// Cuts data lines into tokens separated by runs of ";" and " ". CR and LF are
/// no separators, so the last token of a line carries its CR LF. Works on wide
/// lines and on their 8-bit form alike.
template <typename Char>
class BasicTokenCutter {
public:
    explicit BasicTokenCutter(std::basic_string_view<Char> line) : m_line(line) {}

    /// The next token, or an empty view when only separators remain.
    std::basic_string_view<Char> Next() { return Cut(SkipSeparators()); }

    /// Next() for 8-bit lines, with ReadFloatingPoint of the token in value.
    /// No separator can be part of a number, so a number the quick reader
    /// takes is read in place, and only what follows it is scanned.
    std::string_view Next(double& value)
        requires std::is_same_v<Char, char>
    {
        const std::size_t begin = SkipSeparators();
        std::size_t length = 0;
        const bool read = ReadFloatingPointQuickly(Rest(begin), value, length);
        m_position = begin + length;
        const std::string_view token = Cut(begin);
        if (!read)
            value = ReadFloatingPoint(token);
        return token;
    }

private:
    static bool IsSeparator(Char c) { return c == Char(';') || c == Char(' '); }

    std::size_t SkipSeparators()
    {
        while (m_position < m_line.size() && IsSeparator(m_line[m_position]))
            ++m_position;
        return m_position;
    }

    /// The token from begin to the next separator from the current position;
    /// the separator that ends it is consumed.
    std::basic_string_view<Char> Cut(std::size_t begin)
    {
        std::size_t end = m_position;
        while (end < m_line.size() && !IsSeparator(m_line[end]))
            ++end;
        m_position = end < m_line.size() ? end + 1 : end;
        return Rest(begin).substr(0, end - begin);
    }

    /// The line from begin on (begin is never past its end).
    std::basic_string_view<Char> Rest(std::size_t begin) const
    {
        return {m_line.data() + begin, m_line.size() - begin};
    }

    std::basic_string_view<Char> m_line;
    std::size_t m_position = 0;
};

