/*
 * Classifies white space by code point, with ASCII decided first, and trims a line by narrowing
 * the view from both ends; the result points into the caller's text and must not outlive it.
 */
#include "core/edit_white_space.h"

bool IsEditWhiteSpace(char32_t c)
{
    if (c == U' ' || (c >= U'\t' && c <= U'\r'))
        return true;
    if (c < 0x80)
        return false;
    switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
    case 0x2028: case 0x2029:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::wstring_view TrimEditLine(std::wstring_view line)
{
    while (!line.empty() && IsEditWhiteSpace(static_cast<char32_t>(line.back())))
        line.remove_suffix(1);
    while (!line.empty() && IsEditWhiteSpace(static_cast<char32_t>(line.front())))
        line.remove_prefix(1);
    return line;
}
