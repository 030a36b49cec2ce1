#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Room for the longest scientific form: sign, 1 digit, point, 9 digits, "e",
// sign, 3 exponent digits; "-nan" and "-inf" are shorter.
constexpr std::size_t kNumberBufferSize = 32;

/// Writes value as "d.ddde±xxx" with `precision` digits after the point into
/// buffer (kNumberBufferSize bytes); returns the end. Non-finite values come
/// out as std::to_chars writes them: "inf", "-inf", "nan", "-nan".
char* WriteScientific(char* buffer, double value, int precision)
{
    std::to_chars_result result =
        std::to_chars(buffer, buffer + kNumberBufferSize - 2, value, std::chars_format::scientific, precision);
    char* end = result.ptr;
    if (!std::isfinite(value))
        return end;
    // std::to_chars writes at least two exponent digits; the text form has three.
    char* exponentSign = end - 1;
    while (*exponentSign != '+' && *exponentSign != '-')
        --exponentSign;
    const std::ptrdiff_t digits = end - exponentSign - 1;
    if (digits < 3) {
        const std::ptrdiff_t pad = 3 - digits;
        for (char* p = end - 1; p > exponentSign; --p)
            p[pad] = *p;
        for (std::ptrdiff_t i = 1; i <= pad; ++i)
            exponentSign[i] = '0';
        end += pad;
    }
    return end;
}

void AppendAscii(std::wstring& out, const char* begin, const char* end)
{
    // Widen on the stack: append(first, last) with char iterators would build
    // a temporary wide string for every number.
    wchar_t wide[kNumberBufferSize + 1];
    std::size_t count = 0;
    for (const char* p = begin; p != end; ++p)
        wide[count++] = static_cast<wchar_t>(static_cast<unsigned char>(*p));
    out.append(wide, count);
}

bool IsWhiteSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool IsAsciiAlphanumeric(wchar_t c) { return IsDigit(c) || (LowerAscii(c) >= L'a' && LowerAscii(c) <= L'z'); }

/// True when text continues at `position` with `word` (lower case), case-blind.
bool StartsWithWord(std::wstring_view text, std::size_t position, std::string_view word)
{
    if (text.size() - position < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (LowerAscii(text[position + i]) != static_cast<wchar_t>(word[i]))
            return false;
    return true;
}

/// Reads "inf", "infinity" or "nan" (case-blind) at position, as the text form
/// writes non-finite values. The word must stand alone (not be followed by a
/// letter or digit), so that ordinary words such as "info" still read as 0.
bool ReadNonFinite(std::wstring_view text, std::size_t position, bool negative, double& value)
{
    auto standsAlone = [&](std::size_t length) {
        return position + length == text.size() || !IsAsciiAlphanumeric(text[position + length]);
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
long long ReadExponentSaturated(std::wstring_view digits)
{
    long long exponent = 0;
    for (wchar_t c : digits) {
        if (exponent < 1'000'000'000)
            exponent = exponent * 10 + (c - L'0');
    }
    return exponent;
}

/// Moves position past leading white space and an optional sign, the start
/// that both number readers share; true for a minus sign.
bool SkipWhiteSpaceAndSign(std::wstring_view text, std::size_t& position)
{
    while (position < text.size() && IsWhiteSpace(text[position]))
        ++position;
    if (position < text.size() && (text[position] == L'+' || text[position] == L'-'))
        return text[position++] == L'-';
    return false;
}

} // namespace

void AppendStimulusText(std::wstring& out, double value)
{
    char buffer[kNumberBufferSize];
    // "%12.9e": always longer than 12 characters when finite, so no fill.
    AppendAscii(out, buffer, WriteScientific(buffer, value, 9));
}

std::wstring FormatStimulus(double value)
{
    std::wstring text;
    AppendStimulusText(text, value);
    return text;
}

void AppendResponsePartText(std::wstring& out, double value)
{
    char buffer[kNumberBufferSize + 1];
    // "%-+9.6e": the sign is always written; the number is always longer than
    // 9 characters when finite, and non-finite values get no fill either, so
    // that lines carry no blanks that reading a file would trim away.
    buffer[0] = '+';
    char* end = WriteScientific(buffer + 1, value, 6);
    const char* begin = buffer[1] == '-' ? buffer + 1 : buffer;
    AppendAscii(out, begin, end);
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
    // Characters of code 256 and above are neither white space, signs nor
    // digits, so they end the number just as they end the 8-bit text.
    std::size_t i = 0;
    const bool negative = SkipWhiteSpaceAndSign(text, i);
    // Accumulate the magnitude up to one past INT_MAX's, which INT_MIN needs.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    if (negative)
        return static_cast<int>(-magnitude);
    return static_cast<int>(magnitude < kLimit ? magnitude : INT_MAX);
}

double ReadFloatingPoint(std::wstring_view text)
{
    // Find the longest leading number; every character of it is ASCII, so
    // characters of code 256 and above end it like the end of the 8-bit text.
    std::size_t i = 0;
    const bool negative = SkipWhiteSpaceAndSign(text, i);

    double special;
    if (ReadNonFinite(text, i, negative, special))
        return special;

    const std::size_t mantissaBegin = i;
    std::size_t integerDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++integerDigits;
    }
    std::size_t fractionDigits = 0;
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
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
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E' || text[i] == L'd' || text[i] == L'D')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) {
            exponentNegative = text[j] == L'-';
            ++j;
        }
        const std::size_t digitsBegin = j;
        while (j < text.size() && IsDigit(text[j]))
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
        const wchar_t c = text[mantissaBegin + k];
        buffer[k] = (c == L'd' || c == L'D') ? 'e' : static_cast<char>(c);
    }

    double magnitude = 0.0;
    std::from_chars_result result = std::from_chars(buffer, buffer + length, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range means the nearest double is 0 or infinite: decide which
        // from the decimal magnitude, as the C library's reader reports them.
        std::size_t leadingZeros = 0;
        for (std::size_t k = mantissaBegin; k < mantissaEnd && (text[k] == L'0' || text[k] == L'.'); ++k)
            if (text[k] == L'0')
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

float ReadResponsePart(std::wstring_view text)
{
    // IEEE conversion: the nearest float, beyond the float range infinity.
    return static_cast<float>(ReadFloatingPoint(text));
}

std::wstring FormatShortest(double value)
{
    char buffer[kNumberBufferSize];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}

std::wstring FormatShortest(float value)
{
    char buffer[kNumberBufferSize];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}
