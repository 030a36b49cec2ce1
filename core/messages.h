#pragma once

#include <string>
#include <string_view>

// The message templates of the core; every failure text of a read or a
// conversion is one of them.

/// "File open failed: <path> !"
std::wstring FileOpenFailedMessage(std::wstring_view path);
/// "Error while reading <what> !"
std::wstring ReadErrorMessage(std::wstring_view what);
/// "Invalid data <what> !"
std::wstring InvalidDataMessage(std::wstring_view what);
/// "<name> = <value>", the inserted text of the numeric "Invalid data" messages
/// (e.g. "uHdrSize = 2001"); the value is a signed decimal.
std::wstring NamedValue(std::wstring_view name, long long value);

/// "the output <path> is an input file; choose another name": a file to be
/// written is one being read, and nothing was written.
std::wstring OutputIsInputMessage(std::wstring_view path);
