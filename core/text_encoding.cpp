#include "core/text_encoding.h"

#include <array>
#include <cstdint>

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

// Writes c in the shortest UTF-8 form, six bits to each trailing byte: U+20AC becomes E2 82 AC.
// The caller must have sorted out surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string WideToPathBytes(std::wstring_view path)
{
    std::string out;
    out.reserve(path.size());
    for (wchar_t wc : path) {
        auto c = static_cast<char32_t>(wc);
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF)
            out += static_cast<char>(c - kEscapeBase);
        else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::wstring PathBytesToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b0 = static_cast<std::uint8_t>(bytes[i]);
        if (b0 < 0x80) {
            out += static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if ((b0 & 0xE0) == 0xC0) { length = 2; c = b0 & 0x1F; minimum = 0x80; }
        else if ((b0 & 0xF0) == 0xE0) { length = 3; c = b0 & 0x0F; minimum = 0x800; }
        else if ((b0 & 0xF8) == 0xF0) { length = 4; c = b0 & 0x07; minimum = 0x10000; }
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto b = static_cast<std::uint8_t>(bytes[i + k]);
            valid = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates are
        // refused because ED B2 80 would give U+DC80, which WideToPathBytes writes as the single
        // byte 80, and the name would change.
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (valid) {
            out += static_cast<wchar_t>(c);
            i += length;
        } else {
            out += static_cast<wchar_t>(kEscapeBase + b0);
            ++i;
        }
    }
    return out;
}

std::wstring Windows1252ToWide(std::string_view text)
{
    // 0x80..0x9F differ from ISO 8859-1; 0 marks the five undefined codes.
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::wstring out;
    out.reserve(text.size());
    for (char ch : text) {
        auto b = static_cast<std::uint8_t>(ch);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out += static_cast<wchar_t>(kHigh[b - 0x80]);
        else
            out += static_cast<wchar_t>(b);
    }
    return out;
}

namespace {

/// The terminal-controlling code a character stands for, or -1: C0, DEL, C1,
/// and a raw byte 0x80..0x9F of a name that is not UTF-8.
int ControlCode(wchar_t wc)
{
    const auto c = static_cast<char32_t>(wc);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return static_cast<int>(c);
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0x9F)
        return static_cast<int>(c - kEscapeBase);
    return -1;
}

} // namespace

std::wstring EscapeControlCharacters(std::wstring_view text)
{
    // A first pass decides whether to escape at all, so a path with backslashes but no control
    // character comes back without doubled backslashes.
    bool any = false;
    for (const wchar_t c : text)
        any = any || ControlCode(c) >= 0;
    if (!any)
        return std::wstring(text);

    std::wstring out;
    out.reserve(text.size() + 16);
    for (const wchar_t c : text) {
        const int code = ControlCode(c);
        if (c == L'\\') {
            out += L"\\\\";
            continue;
        }
        if (code < 0) {
            out += c;
            continue;
        }
        static constexpr std::wstring_view kNamed = L"abtnvfr";  // codes 7 to 13
        out += L'\\';
        if (code >= 7 && code <= 13) {
            out += kNamed[static_cast<std::size_t>(code - 7)];
        } else {
            // Three octal digits, always padded, so a digit that follows in the text cannot be
            // taken for part of the escape: code 27 gives 0, 3, 3.
            out += static_cast<wchar_t>(L'0' + ((code >> 6) & 7));
            out += static_cast<wchar_t>(L'0' + ((code >> 3) & 7));
            out += static_cast<wchar_t>(L'0' + (code & 7));
        }
    }
    return out;
}
