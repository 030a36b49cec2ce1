#pragma once

#include <string_view>

// The white space the window trims from each line of its edit control before
// a Save: what Qt's QChar::isSpace calls space, without Qt. The shell's tests
// hold it against QChar for every code point.

/// Tab to carriage return (U+0009 to U+000D), blank, U+0085, no-break space
/// and the Unicode space, line and paragraph separators (categories Zs, Zl, Zp).
bool IsEditWhiteSpace(char32_t c);

/// The line without the edit white space at either end.
std::wstring_view TrimEditLine(std::wstring_view line);
