#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The names of related files, derived from a path. The folder part (up to the
// last "/") is kept exactly as given; the rule works on the file name after it,
// so a side file never lands in another folder. A path without "/" is all file
// name. Lowering turns A-Z into a-z only; replacing is left to right, without
// overlap, case-exact.

/// Side file of a text file: lowered, every "txt" replaced by "mtrhdr".
std::wstring SideFileName(const std::wstring& textPath);
/// Text name of a memory-trace file: last character removed, lowered, every
/// "mt" replaced by "txt".
std::wstring TextNameOfMemTrace(const std::wstring& memTracePath);
/// Memory-trace name of a text file: lowered, every "txt" replaced by "mt",
/// then the trace number (0..8, anything else gives 1).
std::wstring MemTraceNameOfText(const std::wstring& textPath, std::uint32_t traceNumber);

/// The output a batch writes for one of its inputs (export's trace.s1p of
/// trace.mt1, import's sim.mt1 of sim.s2p): the input's file name with its
/// extension (from the last ".", a leading one aside) replaced by `extension`
/// and lowered, as the conversions lower the names they write; in `folder`
/// or, when folder is empty, beside the input.
std::wstring OutputNamedAfter(const std::wstring& input, std::wstring_view extension, const std::wstring& folder);

/// A-Z to a-z, every other character unchanged.
std::wstring LowerAsciiLetters(std::wstring text);
/// The path with its file name part (after the last "/") lowered, A-Z only.
std::wstring LowerFileNamePart(const std::wstring& path);
