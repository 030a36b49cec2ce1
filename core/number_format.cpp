#include "core/number_format.h"

#include "core/exchange_format.h"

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

/// The length of "inf", "infinity" or "nan" (case-blind) at position, as the
/// text form writes non-finite values, or 0. The word must stand alone (not be
/// followed by a letter or digit), so that ordinary words such as "info" still
/// read as 0.
template <typename Char>
std::size_t NonFiniteWordLength(std::basic_string_view<Char> text, std::size_t position)
{
    auto standsAlone = [&](std::size_t length) {
        return position + length == text.size() || !IsAsciiAlphanumeric(Code(text[position + length]));
    };
    if (StartsWithWord(text, position, "infinity") && standsAlone(8))
        return 8;
    if ((StartsWithWord(text, position, "inf") || StartsWithWord(text, position, "nan")) && standsAlone(3))
        return 3;
    return 0;
}

/// Reads the word NonFiniteWordLength finds as infinity or not-a-number.
template <typename Char>
bool ReadNonFinite(std::basic_string_view<Char> text, std::size_t position, bool negative, double& value)
{
    if (NonFiniteWordLength(text, position) == 0)
        return false;
    const double magnitude = LowerAscii(Code(text[position])) == 'n' ? std::numeric_limits<double>::quiet_NaN()
                                                                      : std::numeric_limits<double>::infinity();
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
bool SkipWhiteSpaceAndSignIsMinus(std::basic_string_view<Char> text, std::size_t& position)
{
    while (position < text.size() && IsWhiteSpace(Code(text[position])))
        ++position;
    if (position < text.size() && (Code(text[position]) == '+' || Code(text[position]) == '-'))
        return Code(text[position++]) == '-';
    return false;
}

/// Where the parts of a decimal number lie in a text: digits with an optional
/// point, then an optional exponent.
struct NumberSpan {
    std::size_t mantissaBegin = 0;
    std::size_t mantissaEnd = 0;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    std::size_t exponentDigitsBegin = 0;  // at end when there is no exponent
    std::size_t end = 0;                  // after the exponent's digits, or the mantissa
    bool exponentNegative = false;
};

/// The character at k, or 0 past the end of text.
template <typename Char>
std::uint32_t CodeAt(std::basic_string_view<Char> text, std::size_t k)
{
    return k < text.size() ? Code(text[k]) : 0u;
}

/// Scans the digits and the point of a number from position on.
template <typename Char>
NumberSpan ScanMantissa(std::basic_string_view<Char> text, std::size_t position)
{
    NumberSpan span;
    std::size_t i = position;
    span.mantissaBegin = i;
    while (IsDigit(CodeAt(text, i))) {
        ++i;
        ++span.integerDigits;
    }
    if (CodeAt(text, i) == '.') {
        ++i;
        while (IsDigit(CodeAt(text, i))) {
            ++i;
            ++span.fractionDigits;
        }
    }
    span.mantissaEnd = i;
    span.exponentDigitsBegin = i;
    span.end = i;
    return span;
}

/// Scans the exponent after the mantissa: e, E, d or D, an optional sign and
/// at least one digit; without a digit there is none ("1e" and "1e+" read 1).
template <typename Char>
void ScanExponent(std::basic_string_view<Char> text, NumberSpan& span)
{
    const std::uint32_t letter = LowerAscii(CodeAt(text, span.mantissaEnd));
    if (letter != 'e' && letter != 'd')
        return;
    std::size_t j = span.mantissaEnd + 1;
    bool negative = false;
    if (CodeAt(text, j) == '+' || CodeAt(text, j) == '-') {
        negative = CodeAt(text, j) == '-';
        ++j;
    }
    const std::size_t digitsBegin = j;
    while (IsDigit(CodeAt(text, j)))
        ++j;
    if (j > digitsBegin) {
        span.exponentNegative = negative;
        span.exponentDigitsBegin = digitsBegin;
        span.end = j;
    }
}

/// Converts the scanned number with std::from_chars, which takes neither "+"
/// nor the letters d and D: the number is copied for it, d as e, into a stack
/// buffer that serves all but absurdly long numbers.
template <typename Char>
std::errc ConvertScannedNumber(std::basic_string_view<Char> text, const NumberSpan& span, double& magnitude)
{
    const std::size_t length = span.end - span.mantissaBegin;
    char stackBuffer[128];
    std::string heapBuffer;
    char* buffer = stackBuffer;
    if (length > sizeof stackBuffer) {
        heapBuffer.resize(length);
        buffer = heapBuffer.data();
    }
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint32_t c = Code(text[span.mantissaBegin + k]);
        buffer[k] = LowerAscii(c) == 'd' ? 'e' : static_cast<char>(c);
    }
    return std::from_chars(buffer, buffer + length, magnitude, std::chars_format::general).ec;
}

/// The magnitude of a number out of the double range: the nearest double is 0
/// or infinite. Decided from the decimal magnitude, as the C library's reader
/// reports them.
template <typename Char>
double OutOfRangeMagnitude(std::basic_string_view<Char> text, const NumberSpan& span)
{
    std::size_t leadingZeros = 0;
    for (std::size_t k = span.mantissaBegin;
         k < span.mantissaEnd && (CodeAt(text, k) == '0' || CodeAt(text, k) == '.'); ++k)
        if (CodeAt(text, k) == '0')
            ++leadingZeros;
    const std::size_t exponentDigits = span.end - span.exponentDigitsBegin;
    long long exponent = ReadExponentSaturated(text.substr(span.exponentDigitsBegin, exponentDigits));
    if (span.exponentNegative)
        exponent = -exponent;
    const long long significantIntegerDigits = static_cast<long long>(span.integerDigits) -
                                               static_cast<long long>(std::min(leadingZeros, span.integerDigits));
    const long long decimalMagnitude = significantIntegerDigits > 0
                                           ? significantIntegerDigits + exponent
                                           : exponent - static_cast<long long>(leadingZeros - span.integerDigits);
    return decimalMagnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

/// The careful reader behind both ReadFloatingPoint overloads: every rule of
/// the number syntax spelled out.
template <typename Char>
double ReadFloatingPointCarefully(std::basic_string_view<Char> text)
{
    std::size_t i = 0;
    const bool negative = SkipWhiteSpaceAndSignIsMinus(text, i);

    double special;
    if (ReadNonFinite(text, i, negative, special))
        return special;

    NumberSpan span = ScanMantissa(text, i);
    if (span.integerDigits == 0 && span.fractionDigits == 0)
        return 0.0;
    ScanExponent(text, span);

    double magnitude = 0.0;
    if (ConvertScannedNumber(text, span, magnitude) == std::errc::result_out_of_range)
        magnitude = OutOfRangeMagnitude(text, span);
    return negative ? -magnitude : magnitude;
}

} // namespace

char* WriteStimulusText(char* out, double value)
{
    // "%12.9e": always longer than 12 characters when finite, so no fill.
    return WriteScientific(out, value, 9);
}


std::wstring FormatStimulus(double value)
{
    char buffer[kNumberTextCapacity];
    std::wstring text;
    AppendAscii(text, buffer, WriteStimulusText(buffer, value));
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


std::wstring FormatResponsePart(double value)
{
    char buffer[kNumberTextCapacity];
    std::wstring text;
    AppendAscii(text, buffer, WriteResponsePartText(buffer, value));
    return text;
}

std::wstring FormatFrequencyWithUnit(double hertz)
{
    const FrequencyUnitEntry& unit = FrequencyUnitFor(hertz);
    char buffer[400];  // the largest double in Hz, fixed with three decimals
    char* end = std::to_chars(buffer, buffer + sizeof buffer - 8, hertz / unit.hertz, std::chars_format::fixed, 3).ptr;
    *end++ = ' ';
    for (const char c : unit.name)
        *end++ = c;
    return std::wstring(buffer, end);
}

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
    // Room for the largest double written out in full.
    char buffer[330];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
    const char* begin = buffer;
    const char* const end = result.ptr;
    if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
        ++begin;
    text.append(begin, end);
}

std::wstring FormatSignificant(double value, int digits)
{
    char buffer[kNumberTextCapacity];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, std::clamp(digits, 1, 17)).ptr;
    return std::wstring(buffer, end);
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
    const bool negative = SkipWhiteSpaceAndSignIsMinus(text, i);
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

NumberExtent MeasureFloatingPoint(std::string_view text)
{
    // The careful reader's steps, keeping where they end instead of the value.
    NumberExtent extent;
    std::size_t i = 0;
    static_cast<void>(SkipWhiteSpaceAndSignIsMinus(text, i));
    if (const std::size_t word = NonFiniteWordLength(text, i)) {
        extent.length = i + word;
        extent.word = true;
        return extent;
    }
    NumberSpan span = ScanMantissa(text, i);
    if (span.integerDigits == 0 && span.fractionDigits == 0)
        return extent;
    ScanExponent(text, span);
    extent.length = span.end;
    std::size_t firstSignificant = span.mantissaBegin;
    while (firstSignificant < span.mantissaEnd && (text[firstSignificant] == '0' || text[firstSignificant] == '.'))
        ++firstSignificant;
    for (std::size_t k = firstSignificant; k < span.mantissaEnd; ++k)
        extent.significantDigits += IsDigit(Code(text[k])) ? 1 : 0;
    return extent;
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

char* WriteShortestText(char* out, double value)
{
    return std::to_chars(out, out + kNumberTextCapacity, value).ptr;
}

char* WriteShortestPartText(char* out, double value)
{
    const auto single = static_cast<float>(value);
    if (static_cast<double>(single) == value || std::isnan(value))
        return std::to_chars(out, out + kNumberTextCapacity, single).ptr;
    return WriteShortestText(out, value);
}

std::wstring FormatShortest(double value)
{
    char buffer[kNumberTextCapacity];
    return std::wstring(buffer, WriteShortestText(buffer, value));
}

std::wstring FormatShortest(float value)
{
    char buffer[kNumberTextCapacity];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}
