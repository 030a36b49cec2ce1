#pragma once

#include "core/trace_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text form of a trace: a factor line, a column line, then one
// "frequency; real; imag" line per response value, each ending in CR LF.
// BuildTextLines, ReadTextFile and ParseTextLines are members of the
// converters (core/converters.h); what they share lives here.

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

/// The 8-bit image of a text file: every line's characters below 256 as bytes
/// (a line is cut at its first character of 256 or above), then one NUL byte
/// when there was at least one line.
void BuildTextFileImage(const std::vector<std::wstring>& lines, std::vector<std::uint8_t>& image);

/// Cuts data lines into tokens separated by runs of ";" and " ". CR and LF are
/// no separators, so the last token of a line carries its CR LF.
class TokenCutter {
public:
    explicit TokenCutter(std::wstring_view line) : m_line(line) {}
    /// The next token, or an empty view when only separators remain.
    std::wstring_view Next();

private:
    std::wstring_view m_line;
    std::size_t m_position = 0;
};
