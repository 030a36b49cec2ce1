#pragma once

#include <string>
#include <string_view>

// Conversions between the core's wide strings and the bytes of the outside
// world: file names on disk and 8-bit header texts.

/// A wide path as the bytes of a Linux file name: UTF-8, except that the code
/// points U+DC80..U+DCFF stand for the single raw bytes 0x80..0xFF, so that a
/// name that is not valid UTF-8 survives the trip through a wide string.
std::string WideToPathBytes(std::wstring_view path);

/// The inverse of WideToPathBytes: UTF-8 decoded, every byte that is not part
/// of a valid sequence kept as U+DC00 + byte.
std::wstring PathBytesToWide(std::string_view bytes);

/// 8-bit text read as Windows-1252 (ASCII unchanged; the five undefined codes
/// map to the control characters of the same value).
std::wstring Windows1252ToWide(std::string_view text);

/// A wide string as UTF-8 for messages on a terminal (same escape rule as paths).
inline std::string WideToUtf8(std::wstring_view text) { return WideToPathBytes(text); }

/// A text for a terminal line or a message box: when it holds control
/// characters (C0, DEL, C1, and the stand-ins of raw bytes 0x80..0x9F), each
/// is written as an escape, as `ls -b` shows names ("\r", "\033"), and every
/// backslash is doubled so that the escapes stay readable; any other text is
/// returned as it is.
std::wstring EscapeControlCharacters(std::wstring_view text);
