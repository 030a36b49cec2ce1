#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace {

/// Writes value as "d.ddde±xxx" with `precision` digits after the point into
/// buffer (kNumberTextCapacity bytes); returns the end. Non-finite values come
/// out as std::to_chars writes them: "inf", "-inf", "nan", "-nan".
char* WriteScientific(char* buffer, double value, int precision)
{
    char* end = std::to_chars(buffer, buffer + kNumberTextCapacity - 2, value, std::chars_format::scientific,
                              precision).ptr;
    // std::to_chars writes two or three exponent digits; the text form has three.
    if (std::isfinite(value) && (end[-3] == '+' || end[-3] == '-')) {
        end[0] = end[-1];
        end[-1] = end[-2];
        end[-2] = '0';
        ++end;
    }
    return end;
}

void AppendAscii(std::wstring& out, const char* begin, const char* end)
{
    // Widen on the stack: append(first, last) with char iterators would build
    // a temporary wide string for every number.
    wchar_t wide[kNumberTextCapacity + 1];
    std::size_t count = 0;
    for (const char* p = begin; p != end; ++p)
        wide[count++] = static_cast<wchar_t>(static_cast<unsigned char>(*p));
    out.append(wide, count);
}

// The readers take wide text and 8-bit text alike; they look at code points,
// so that a character of code 256 or above is no ASCII character and ends a
// number like any other character that cannot be part of it.
template <typename Char>
std::uint32_t Code(Char c)
{
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
}

bool IsWhiteSpace(std::uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }

std::uint32_t LowerAscii(std::uint32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

bool IsAsciiAlphanumeric(std::uint32_t c) { return IsDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z'); }

/// True when text continues at `position` with `word` (lower case), case-blind.
template <typename Char>
bool StartsWithWord(std::basic_string_view<Char> text, std::size_t position, std::string_view word)
{
    if (text.size() - position < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (LowerAscii(Code(text[position + i])) != Code(word[i]))
            return false;
    return true;
}

/// Reads "inf", "infinity" or "nan" (case-blind) at position, as the text form
/// writes non-finite values. The word must stand alone (not be followed by a
/// letter or digit), so that ordinary words such as "info" still read as 0.
template <typename Char>
bool ReadNonFinite(std::basic_string_view<Char> text, std::size_t position, bool negative, double& value)
{
    auto standsAlone = [&](std::size_t length) {
        return position + length == text.size() || !IsAsciiAlphanumeric(Code(text[position + length]));
    };
    double magnitude;
    if (StartsWithWord(text, position, "infinity") && standsAlone(8))
        magnitude = std::numeric_limits<double>::infinity();
    else if (StartsWithWord(text, position, "inf") && standsAlone(3))
        magnitude = std::numeric_limits<double>::infinity();
    else if (StartsWithWord(text, position, "nan") && standsAlone(3))
        magnitude = std::numeric_limits<double>::quiet_NaN();
    else
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

/// The decimal exponent saturated to a range that no double can leave.
template <typename Char>
long long ReadExponentSaturated(std::basic_string_view<Char> digits)
{
    long long exponent = 0;
    for (Char c : digits) {
        if (exponent < 1'000'000'000)
            exponent = exponent * 10 + (Code(c) - '0');
    }
    return exponent;
}

/// Moves position past leading white space and an optional sign, the start
/// that both number readers share; true for a minus sign.
template <typename Char>
bool SkipWhiteSpaceAndSign(std::basic_string_view<Char> text, std::size_t& position)
{
    while (position < text.size() && IsWhiteSpace(Code(text[position])))
        ++position;
    if (position < text.size() && (Code(text[position]) == '+' || Code(text[position]) == '-'))
        return Code(text[position++]) == '-';
    return false;
}

/// The careful reader behind both ReadFloatingPoint overloads: every rule of
/// the number syntax spelled out.
template <typename Char>
double ReadFloatingPointCarefully(std::basic_string_view<Char> text)
{
    std::size_t i = 0;
    const bool negative = SkipWhiteSpaceAndSign(text, i);

    double special;
    if (ReadNonFinite(text, i, negative, special))
        return special;

    auto at = [&text](std::size_t k) { return k < text.size() ? Code(text[k]) : 0u; };
    const std::size_t mantissaBegin = i;
    std::size_t integerDigits = 0;
    while (IsDigit(at(i))) {
        ++i;
        ++integerDigits;
    }
    std::size_t fractionDigits = 0;
    if (at(i) == '.') {
        ++i;
        while (IsDigit(at(i))) {
            ++i;
            ++fractionDigits;
        }
    }
    if (integerDigits == 0 && fractionDigits == 0)
        return 0.0;
    const std::size_t mantissaEnd = i;

    // An exponent counts only with at least one digit: "1e" and "1e+" read 1.
    std::size_t exponentEnd = mantissaEnd;
    std::size_t exponentDigitsBegin = mantissaEnd;
    bool exponentNegative = false;
    if (const std::uint32_t letter = LowerAscii(at(i)); letter == 'e' || letter == 'd') {
        std::size_t j = i + 1;
        if (at(j) == '+' || at(j) == '-') {
            exponentNegative = at(j) == '-';
            ++j;
        }
        const std::size_t digitsBegin = j;
        while (IsDigit(at(j)))
            ++j;
        if (j > digitsBegin) {
            exponentDigitsBegin = digitsBegin;
            exponentEnd = j;
        }
    }

    // Copy the number for std::from_chars, which takes neither "+" nor the
    // letters d and D; a stack buffer serves all but absurdly long numbers.
    const std::size_t length = exponentEnd - mantissaBegin;
    char stackBuffer[128];
    std::string heapBuffer;
    char* buffer = stackBuffer;
    if (length > sizeof stackBuffer) {
        heapBuffer.resize(length);
        buffer = heapBuffer.data();
    }
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint32_t c = Code(text[mantissaBegin + k]);
        buffer[k] = LowerAscii(c) == 'd' ? 'e' : static_cast<char>(c);
    }

    double magnitude = 0.0;
    std::from_chars_result result = std::from_chars(buffer, buffer + length, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range means the nearest double is 0 or infinite: decide which
        // from the decimal magnitude, as the C library's reader reports them.
        std::size_t leadingZeros = 0;
        for (std::size_t k = mantissaBegin; k < mantissaEnd && (at(k) == '0' || at(k) == '.'); ++k)
            if (at(k) == '0')
                ++leadingZeros;
        long long exponent = ReadExponentSaturated(text.substr(exponentDigitsBegin, exponentEnd - exponentDigitsBegin));
        if (exponentNegative)
            exponent = -exponent;
        const long long significantIntegerDigits =
            static_cast<long long>(integerDigits) - static_cast<long long>(std::min(leadingZeros, integerDigits));
        const long long decimalMagnitude = significantIntegerDigits > 0
                                               ? significantIntegerDigits + exponent
                                               : exponent - static_cast<long long>(leadingZeros - integerDigits);
        magnitude = decimalMagnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -magnitude : magnitude;
}

} // namespace

char* WriteStimulusText(char* out, double value)
{
    // "%12.9e": always longer than 12 characters when finite, so no fill.
    return WriteScientific(out, value, 9);
}

void AppendStimulusText(std::wstring& out, double value)
{
    char buffer[kNumberTextCapacity];
    AppendAscii(out, buffer, WriteStimulusText(buffer, value));
}

std::wstring FormatStimulus(double value)
{
    std::wstring text;
    AppendStimulusText(text, value);
    return text;
}

char* WriteResponsePartText(char* out, double value)
{
    // "%-+9.6e": the sign is always written; the number is always longer than
    // 9 characters when finite, and non-finite values get no fill either, so
    // that lines carry no blanks that reading a file would trim away.
    if (std::signbit(value))
        return WriteScientific(out, value, 6);
    *out = '+';
    return WriteScientific(out + 1, value, 6);
}

void AppendResponsePartText(std::wstring& out, double value)
{
    char buffer[kNumberTextCapacity];
    AppendAscii(out, buffer, WriteResponsePartText(buffer, value));
}

std::wstring FormatResponsePart(double value)
{
    std::wstring text;
    AppendResponsePartText(text, value);
    return text;
}

std::wstring FormatDecimal(long long value)
{
    char buffer[24];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}

int ReadDecimalInteger(std::wstring_view text)
{
    std::size_t i = 0;
    const bool negative = SkipWhiteSpaceAndSign(text, i);
    // Accumulate the magnitude up to one past INT_MAX's, which INT_MIN needs.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(Code(text[i])); ++i) {
        magnitude = magnitude * 10 + (Code(text[i]) - '0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    if (negative)
        return static_cast<int>(-magnitude);
    return static_cast<int>(magnitude < kLimit ? magnitude : INT_MAX);
}

double ReadFloatingPoint(std::wstring_view text)
{
    return ReadFloatingPointCarefully(text);
}

double ReadFloatingPoint(std::string_view text)
{
    double value;
    std::size_t length;
    if (ReadFloatingPointQuickly(text, value, length))
        return value;
    return ReadFloatingPointCarefully(text);
}

float ReadResponsePart(std::wstring_view text)
{
    // IEEE conversion: the nearest float, beyond the float range infinity.
    return static_cast<float>(ReadFloatingPoint(text));
}

float ReadResponsePart(std::string_view text)
{
    return static_cast<float>(ReadFloatingPoint(text));
}

void NarrowForReading(std::wstring_view text, char* narrow)
{
    // Usually every character is below 256: copy the low bytes, which the
    // compiler does with vector instructions, and look again only otherwise.
    const wchar_t* const in = text.data();
    std::uint32_t all = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t c = Code(in[i]);
        narrow[i] = static_cast<char>(c);
        all |= c;
    }
    if (all < 256)
        return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Code(in[i]) >= 256)
            narrow[i] = '\x01';
    }
}

std::wstring FormatShortest(double value)
{
    char buffer[kNumberTextCapacity];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}

std::wstring FormatShortest(float value)
{
    char buffer[kNumberTextCapacity];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}
