#pragma once

#include <string_view>

// How a line of the text form is cut to what it holds, for every caller: the
// window's Save and its marks, the live checks, the text file reader and the
// command line's show. Two sets of white space, as the two places a line
// comes from differ: the edit control's characters, and a file's 8-bit bytes.

/// The end of each line the data set keeps, read or built.
inline constexpr std::wstring_view kLineEnd = L"\r\n";

/// The line without its CR LF end; a line without one as it is.
std::wstring_view WithoutLineEnd(std::wstring_view line);
std::string_view WithoutLineEnd(std::string_view line);

/// The white space trimmed from each line of the edit control: what Qt's
/// QChar::isSpace calls space, without Qt (the shell's tests hold it against
/// QChar for every code point). Tab to carriage return (U+0009 to U+000D),
/// blank, U+0085, no-break space and the Unicode space, line and paragraph
/// separators (categories Zs, Zl, Zp).
bool IsEditWhiteSpace(char32_t c);

/// The edit control's line without the edit white space at either end: as
/// code points, or as the control's own UTF-16 units (every edit white space
/// is one unit, and no unit of a surrogate pair is white space).
std::wstring_view TrimEditLine(std::wstring_view line);
std::u16string_view TrimEditLine(std::u16string_view line);

/// The white space trimmed from both ends of a line read from a text file:
/// blank, tab to carriage return and 0xA0, the no-break space of ISO 8859-1.
bool IsFileLineWhiteSpace(char c);
std::string_view TrimFileLine(std::string_view line);
