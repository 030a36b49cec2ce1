#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

// The one place where numbers become text and text becomes numbers. Every
// format here is locale-free, uses "." as the decimal point and writes an
// exponent with a sign and at least three digits.

/// The room that each Write...Text function below needs at `out`.
inline constexpr std::size_t kNumberTextCapacity = 32;

/// "%12.9e": the frequency column and the stimulus range of the trace
/// information, e.g. "1.500000000e+009", "-2.000000000e-003". Infinities and
/// not-a-number come out as "inf", "-inf", "nan", "-nan", without fill.
char* WriteStimulusText(char* out, double value); // returns the end
std::wstring FormatStimulus(double value);

/// "%-+9.6e": a real or imaginary part, always signed, e.g. "+2.500000e-001";
/// "+inf", "-inf", "+nan", "-nan" for non-finite values, without fill.
char* WriteResponsePartText(char* out, double value); // returns the end
std::wstring FormatResponsePart(double value);

/// A frequency for a glance, three decimals in the largest unit of Hz, kHz,
/// MHz and GHz that keeps the figure at 1 or more: "1.000 GHz", "250.000 kHz",
/// "0.000 Hz"; "inf Hz", "nan Hz" for non-finite values.
std::wstring FormatFrequencyWithUnit(double hertz);

/// A number with a fixed count of decimals (0 to 17), for reports, axis labels
/// and readouts: "-12.34", "0.5", "20", no exponent; a value that rounds to
/// zero is written without a sign ("0.00", never "-0.00"); "inf", "-inf",
/// "nan" for values that are not finite.
std::wstring FormatFixed(double value, int decimals);
/// The same appended to text.
void AppendFixed(std::wstring& text, double value, int decimals);
/// A number with a count of significant digits, for reports: "0.0213",
/// "1.5e-05"; "inf", "nan" for values that are not finite.
std::wstring FormatSignificant(double value, int digits);

/// "%d": a signed decimal integer.
std::wstring FormatDecimal(long long value);

/// The decimal integer at the start of text: leading white space skipped, an
/// optional sign, decimal digits; no digits give 0. Characters of code 256 or
/// above end the text. Values beyond int saturate.
int ReadDecimalInteger(std::wstring_view text);

/// The floating-point number at the start of text: leading white space skipped,
/// optional sign, digits with an optional ".", optional exponent introduced by
/// e, E, d or D; the longest leading number counts, no number gives 0.
/// Characters of code 256 or above end the text. After the optional sign, the
/// words "inf", "infinity" and "nan" (any case, not followed by a letter or
/// digit) read as infinity and not-a-number, so that non-finite values written
/// by the formats above read back. Out of range gives +-infinity or +-0.
double ReadFloatingPoint(std::wstring_view text);
/// The same for 8-bit text, each byte one character; the numbers the formats
/// above write take a quicker way, with the same result.
double ReadFloatingPoint(std::string_view text);
/// That quicker way alone: true, with the value ReadFloatingPoint gives and
/// the length of the number, for a number that starts the text with a digit or
/// a point after at most one sign, has an e or E exponent or none, and is in
/// range; false, leaving the number to ReadFloatingPoint, for all else.
/// Inline: the parser calls it for every number of a text.
[[nodiscard]] inline bool ReadFloatingPointQuickly(std::string_view text, double& value, std::size_t& length)
{
    // std::from_chars reads exactly what the careful reader would copy for it
    // in these cases; it takes no "+" and no d or D exponent.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* start = begin;
    if (start != end && *start == '+')
        ++start;
    const char* first = start;
    if (first == begin && first != end && *first == '-')
        ++first;
    if (first == end || !((*first >= '0' && *first <= '9') || *first == '.'))
        return false;
    const std::from_chars_result result = std::from_chars(start, end, value, std::chars_format::general);
    if (result.ec != std::errc{} || (result.ptr != end && (*result.ptr == 'd' || *result.ptr == 'D')))
        return false;
    length = static_cast<std::size_t>(result.ptr - begin);
    return true;
}

/// How much of a text ReadFloatingPoint reads: the length of its number
/// (leading white space and sign included; 0 when it reads none, e.g. for
/// "abc", "-" or ".") and the number's significant digits, from the first
/// digit that is not 0 to the last digit of the mantissa (none for "inf" and
/// "nan", which are words).
struct NumberExtent {
    std::size_t length = 0;
    std::size_t significantDigits = 0;
    bool word = false;  // "inf", "infinity" or "nan"
};
NumberExtent MeasureFloatingPoint(std::string_view text);

/// A real or imaginary part: ReadFloatingPoint rounded to the nearest float.
float ReadResponsePart(std::wstring_view text);
float ReadResponsePart(std::string_view text);

/// The 8-bit form of wide text for the 8-bit readers, character for character,
/// into narrow (text.size() bytes): a character of code 256 or above becomes
/// 0x01, which, like the wide character, is no white space, sign, digit,
/// letter or separator.
void NarrowForReading(std::wstring_view text, char* narrow);

/// The shortest text that reads back to exactly this value (std::to_chars
/// without precision), "." as the point, e.g. "1e+09", "0.1", "-0.25";
/// "inf", "-inf", "nan", "-nan" for non-finite values. The float overload
/// writes the float's own shortest form ("0.1" for 0.1f, not 0.100000001...).
std::wstring FormatShortest(double value);
std::wstring FormatShortest(float value);
char* WriteShortestText(char* out, double value); // returns the end
/// A real or imaginary part of a value: one that is exactly a float (as
/// every value of a memory-trace file is) as the float's shortest form ("0.1",
/// not "0.10000000149011612"), which reads back to the same float; any other
/// as WriteShortestText.
char* WriteShortestPartText(char* out, double value); // returns the end
