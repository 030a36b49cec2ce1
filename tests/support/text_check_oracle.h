#pragma once

// Holds the live-check line model against the parser a Save uses, and two
// models against each other: for the core's tests and the fuzz target.

#include "core/text_check.h"

#include <string>
#include <vector>

namespace test {

/// The lines a Save collects from the edit control's lines: trimmed, blank
/// ones dropped, each with CR LF.
std::vector<std::wstring> CollectedLines(const std::vector<std::wstring>& editLines);

/// Empty when the model of editLines agrees with ParseTextLines on the
/// collected lines (result, message, the first error in line order, and on
/// success the stored values and counts) and with itself (counts; for texts of
/// up to linesOneByOne lines also each line's marks, problems, values and
/// navigation, which costs a walk through a chunk for every line); else what
/// differs.
std::string DisagreementWithParser(const TextCheck& check, const std::vector<std::wstring>& editLines,
                                   std::size_t linesOneByOne = 4096);

/// Empty when two models of the same text give the same answers everywhere;
/// else the first difference.
std::string DifferenceBetween(const TextCheck& a, const TextCheck& b);

} // namespace test
