/*
 * Writes doubles as fixed-point text through one appending routine that FormatFixed wraps, so
 * callers can build a line in one string.
 */
#include "plot/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::wstring FormatFixed(double value, int decimals)
{
    std::wstring text;
    AppendFixed(text, value, decimals);
    return text;
}

void AppendFixed(std::wstring& text, double value, int decimals)
{
    if (std::isnan(value)) {
        text += L"nan";
        return;
    }
    if (std::isinf(value)) {
        text += value < 0 ? L"-inf" : L"inf";
        return;
    }
    decimals = std::clamp(decimals, 0, 17);
    // Room for the largest double written out in full.
    char buffer[330];
    // Sign, 309 digits, point and 17 decimals make 328 characters, so the clamped count fits
    // buffer.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const char* begin = buffer;
    const char* const end = result.ptr;
    // -0.001 at two decimals gives "-0.00"; its minus is skipped.
    if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
        ++begin;
    text.append(begin, end);
}
