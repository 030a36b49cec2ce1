#pragma once

// What the fuzz targets share: a private folder on tmpfs for the files they
// hand to the converters, and checks that every failure text is one of the
// core's templates.

#include "core/exchange_reader.h"
#include "core/trace_data.h"
#include "tests/support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// This process's folder on tmpfs (where there is one), removed at exit.
const test::TempDir& ScratchFolder();

/// Aborts (a finding) when condition is false; kept in release builds.
void Check(bool condition, const char* what);

/// A failure text must be one of "File open failed: ... !", "Error while
/// reading ... !" or "Invalid data ... !".
void CheckIsMessage(const std::wstring& text);

/// Bitwise equality of two arrays of numbers, except that any two not-a-number
/// values of the same sign count as equal.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b);
bool SameValues(const std::vector<complexFloat>& a, const std::vector<complexFloat>& b);

/// Lines built from values that were parsed from before's lines equal before,
/// except where a frequency of before reads as an infinity: a finite value of
/// 1.7976931345e308 or more has ten digits beyond the largest double
/// ("1.797693135e+308"), so it reads back as infinity and is then written "inf".
bool SameLinesAfterParse(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after);

/// What an import of the exchange formats promises: a failure names the file
/// and leaves no values; a success has increasing finite frequencies, one
/// value at each, and reads back as it is from the Touchstone file it writes.
void CheckImport(const ImportResult& result, std::wstring_view fileName);

/// A reader's input cut from fuzz data: the first byte (`choice`) picks the S
/// parameter with its low three bits, the rest are the target's to use; the
/// other bytes are the text.
struct ImportInput {
    std::uint8_t choice = 0;
    ImportOptions options;
    std::string_view text;
};
/// Nothing for empty data.
std::optional<ImportInput> ImportInputOf(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
