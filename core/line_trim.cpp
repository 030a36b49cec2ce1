/*
 * Cuts a line down by shrinking a view of it, copying no character. A result therefore points into
 * the caller's text and must not outlive it. The wide, UTF-16 and 8-bit overloads share two
 * templates and differ in character type and white-space test.
 */
#include "core/line_trim.h"

namespace {

template <typename Char, typename IsWhiteSpace>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> line, IsWhiteSpace isWhiteSpace)
{
    while (!line.empty() && isWhiteSpace(line.back()))
        line.remove_suffix(1);
    // A line of nothing but white space is already empty here, so the emptiness test keeps front()
    // from being called on it.
    while (!line.empty() && isWhiteSpace(line.front()))
        line.remove_prefix(1);
    return line;
}

template <typename Char>
std::basic_string_view<Char> CutLineEnd(std::basic_string_view<Char> line)
{
    constexpr Char kCrLf[] = {Char('\r'), Char('\n')};
    // At most one end goes: "a\r\n\r\n" becomes "a\r\n", and a lone LF stays.
    if (line.ends_with(std::basic_string_view<Char>(kCrLf, 2)))
        line.remove_suffix(2);
    return line;
}

} // namespace

std::wstring_view WithoutLineEnd(std::wstring_view line)
{
    return CutLineEnd(line);
}

std::string_view WithoutLineEnd(std::string_view line)
{
    return CutLineEnd(line);
}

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
    return Trim(line, [](wchar_t c) { return IsEditWhiteSpace(static_cast<char32_t>(c)); });
}

std::u16string_view TrimEditLine(std::u16string_view line)
{
    return Trim(line, [](char16_t c) { return IsEditWhiteSpace(c); });
}

bool IsFileLineWhiteSpace(char c)
{
    // Where char is signed, byte 0xA0 is -96 and would miss its case without the cast.
    switch (static_cast<unsigned char>(c)) {
    case ' ': case '\t': case '\r': case '\n': case '\v': case '\f': case 0xA0:
        return true;
    default:
        return false;
    }
}

std::string_view TrimFileLine(std::string_view line)
{
    return Trim(line, IsFileLineWhiteSpace);
}
