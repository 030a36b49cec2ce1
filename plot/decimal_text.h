#pragma once

#include <string>

// Numbers with a fixed count of decimals for axis labels and readouts.

/// The value with `decimals` digits after the point ("-12.34", "0.5", "20"),
/// std::to_chars, no locale, no exponent; a value that rounds to zero is
/// written without a sign ("0.00", never "-0.00"). "inf", "-inf", "nan" for
/// non-finite values.
std::wstring FormatFixed(double value, int decimals);
/// The same appended to text.
void AppendFixed(std::wstring& text, double value, int decimals);
