#pragma once

#include <string>
#include <string_view>

// What a file is, told by its extension alone, case-blind: "txt" is a text
// file, "mt1" to "mt8" a memory-trace file, anything else is refused.

enum class FileKind { Text, MemTrace, Refused };

/// The text after the last "." of the file name (after the last "/"), without
/// the dot, A-Z lowered; empty when there is none.
std::wstring FileExtension(std::wstring_view path);
FileKind FileKindOf(std::wstring_view path);

/// The message for a refused extension.
inline constexpr std::wstring_view kNoAppropriateFileType = L"No appropriate file type!";
