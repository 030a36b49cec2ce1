/*
 * Checks the text that numbers are written as and the readers that take such text back, mostly
 * through tables of literal cases run by parameterized tests. The writing cases pin exact
 * characters for floating-point values, integers and frequencies. The reading cases pin the value,
 * its sign and the place where a number ends. A round-trip test ties both sides together: text
 * that is read back must format to the same text. The tests share constants but no mutable state,
 * so their order does not matter.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Negating this constant flips only its sign bit, which is how the tables get the value behind
// "-nan".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ------------------------------------------------------------------ formats

struct FormatCase {
    double value;
    const wchar_t* stimulus;  // "%12.9e"
    const wchar_t* part;      // "%-+9.6e"
};

class NumberFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormats, WriteTheExactText)
{
    const FormatCase& c = GetParam();
    // Both formats get the same double, so a row shows how they differ: 0.25 has nine decimals and
    // no plus sign as a stimulus, six decimals and a leading "+" as a response part.
    EXPECT_EQ(c.stimulus, FormatStimulus(c.value));
    EXPECT_EQ(c.part, FormatResponsePart(c.value));
}

// The expected exponents have three digits where printf may write two, so the padding is part of
// the contract. Rounding can change the exponent: 9.99999999996 cut to nine decimals rounds up to
// 10.000000000, which is written as 1.000000000e+001.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormats,
    testing::Values(
        FormatCase{1.5e9, L"1.500000000e+009", L"+1.500000e+009"},
        FormatCase{0.25, L"2.500000000e-001", L"+2.500000e-001"},
        FormatCase{-0.125, L"-1.250000000e-001", L"-1.250000e-001"},
        FormatCase{0.0, L"0.000000000e+000", L"+0.000000e+000"},
        FormatCase{-0.0, L"-0.000000000e+000", L"-0.000000e+000"},
        FormatCase{1.0, L"1.000000000e+000", L"+1.000000e+000"},
        FormatCase{-2e-3, L"-2.000000000e-003", L"-2.000000e-003"},
        FormatCase{1e100, L"1.000000000e+100", L"+1.000000e+100"},
        FormatCase{1e-300, L"1.000000000e-300", L"+1.000000e-300"},
        FormatCase{DBL_MAX, L"1.797693135e+308", L"+1.797693e+308"},
        FormatCase{4.9406564584124654e-324, L"4.940656458e-324", L"+4.940656e-324"},
        // Correct rounding, also where it carries into the exponent.
        FormatCase{1.0 / 3.0, L"3.333333333e-001", L"+3.333333e-001"},
        FormatCase{2.0 / 3.0, L"6.666666667e-001", L"+6.666667e-001"},
        FormatCase{9.99999999996, L"1.000000000e+001", L"+1.000000e+001"},
        FormatCase{999999.9999999, L"1.000000000e+006", L"+1.000000e+006"},
        FormatCase{static_cast<double>(0.1f), L"1.000000015e-001", L"+1.000000e-001"},
        // Non-finite values: no fill, so that they read back unchanged.
        FormatCase{kInf, L"inf", L"+inf"},
        FormatCase{-kInf, L"-inf", L"-inf"},
        FormatCase{kNaN, L"nan", L"+nan"},
        FormatCase{-kNaN, L"-nan", L"-nan"}));

TEST(NumberFormats, FormatsJoinAndDecimalIsSigned)
{
    std::wstring text = L"x";
    text += FormatStimulus(1.5e9);
    text += L"; ";
    text += FormatResponsePart(0.25);
    EXPECT_EQ(L"x1.500000000e+009; +2.500000e-001", text);

    EXPECT_EQ(L"0", FormatDecimal(0));
    EXPECT_EQ(L"-7", FormatDecimal(-7));
    // LLONG_MIN has no positive counterpart in its type, so a formatter that negated the number
    // before taking its digits would overflow here.
    EXPECT_EQ(L"-9223372036854775808", FormatDecimal(LLONG_MIN));
}

// Every exponent from -45 to +38 of a float and a few mantissas: formatting
// the value read back from a text gives that text again.
TEST(NumberFormats, TextsReadBackToTheSameText)
{
    for (int exponent = -45; exponent <= 38; ++exponent) {
        for (double mantissa : {1.0, 1.2345678901, 3.999999999, 9.87654321}) {
            const double value = mantissa * std::pow(10.0, exponent);
            const std::wstring stimulus = FormatStimulus(value);
            // Texts are compared, not values, because writing drops digits: 1.2345678901 becomes
            // 1.234567890e+000, and the number read back from that is a slightly different double
            // which still gives the same text.
            EXPECT_EQ(stimulus, FormatStimulus(ReadFloatingPoint(stimulus))) << value;
            const std::wstring part = FormatResponsePart(static_cast<float>(value));
            EXPECT_EQ(part, FormatResponsePart(ReadResponsePart(part))) << value;
        }
    }
}

// ----------------------------------------------------------- number reading

struct FloatCase {
    // A string object rather than a pointer, because one row holds a NUL in its middle and others
    // are built at run time with hundreds of zeros.
    std::wstring text;
    double expected;
};

class FloatingPointReading : public testing::TestWithParam<FloatCase> {};

// Wide text and its 8-bit form read alike, whichever way the 8-bit reader takes.
TEST_P(FloatingPointReading, ReadsTheLongestLeadingNumber)
{
    const FloatCase& c = GetParam();
    // The buffer gets one byte per wide character up front, since NarrowForReading receives a bare
    // pointer and cannot enlarge it.
    std::string narrow(c.text.size(), '\0');
    NarrowForReading(c.text, narrow.data());
    for (const double value : {ReadFloatingPoint(c.text), ReadFloatingPoint(std::string_view(narrow))}) {
        // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct result.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(c.expected, value);
        }
        // Equality treats 0.0 and -0.0 as the same and says nothing about NaN, so the sign is
        // compared on its own. This is what tells "-0" from "0" and "-nan" from "nan".
        EXPECT_EQ(std::signbit(c.expected), std::signbit(value));
    }
    // The number MeasureFloatingPoint finds is all that is read.
    const double prefix = ReadFloatingPoint(std::string_view(narrow).substr(0, MeasureFloatingPoint(narrow).length));
    // For "1.500000000e+009; +2.5" the measured length is 16, and those 16 characters alone must
    // again give 1.5e9. Where no number is found the prefix is empty and must read as 0.
    EXPECT_TRUE(prefix == c.expected || (std::isnan(prefix) && std::isnan(c.expected)));
    EXPECT_EQ(std::signbit(c.expected), std::signbit(prefix));
}

// Neither the digit count nor the exponent alone may decide the range: a 1 with 300 zeros and
// "e-300" is exactly 1, while 400 zeros with "e-50" make 1e350, which is above DBL_MAX and gives
// infinity. An exponent letter without digits is left out, so "2e+" reads as 2. A word must not
// run on into further letters: "INF;" is infinity but "info" is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatingPointReading,
    testing::Values(
        FloatCase{L"1.5e9", 1.5e9},
        FloatCase{L" \t\r\n\v\f-2.5", -2.5},
        FloatCase{L"+3", 3.0},
        FloatCase{L"-1.250000e-001\r\n", -0.125},
        FloatCase{L"1.500000000e+009; +2.5", 1.5e9},
        FloatCase{L"1d3", 1000.0},
        FloatCase{L"1D-3", 0.001},
        FloatCase{L"1E+2", 100.0},
        FloatCase{L"2e", 2.0},
        FloatCase{L"2e+", 2.0},
        FloatCase{L"2d-x", 2.0},
        FloatCase{L".5", 0.5},
        FloatCase{L"5.", 5.0},
        FloatCase{L"1,5", 1.0},
        FloatCase{L".", 0.0},
        FloatCase{L"-", 0.0},
        FloatCase{L"", 0.0},
        FloatCase{L"#", 0.0},
        FloatCase{L"abc", 0.0},
        FloatCase{L"0x10", 0.0},
        FloatCase{L"+-1", 0.0},
        FloatCase{L"-+1", 0.0},
        FloatCase{L"-.5", -0.5},
        FloatCase{L"+.5e1", 5.0},
        FloatCase{L"1.5e3d2", 1500.0},
        FloatCase{L"-0", -0.0},
        FloatCase{L"\u00A01", 0.0},  // the no-break space is no white space here
        FloatCase{L"0.1", 0.1},
        FloatCase{L"9007199254740993", 9007199254740992.0},  // tie, to even
        FloatCase{L"2.2250738585072011e-308", 2.2250738585072009e-308},
        FloatCase{L"00000.000001e6", 1.0},
        FloatCase{L"1" + std::wstring(300, L'0') + L"e-300", 1.0},
        FloatCase{L"1e0000000000000000000000000000001", 10.0},
        // Out of range, as the C library's reader gives it.
        FloatCase{L"1e400", kInf},
        FloatCase{L"-1e400", -kInf},
        FloatCase{L"1" + std::wstring(400, L'0') + L"e-50", kInf},
        FloatCase{L"1e99999999999999999999", kInf},
        FloatCase{L"0e99999999999999999999", 0.0},
        FloatCase{L"1e-400", 0.0},
        FloatCase{L"-1e-400", -0.0},
        FloatCase{L"0.0001e-321", 0.0},
        FloatCase{L"1e-310", 1e-310},
        // Characters of code 256 and above, and NUL, end the text.
        FloatCase{std::wstring(L"2") + L'\u0100' + L"5", 2.0},
        FloatCase{std::wstring(L"2") + L'\u0135' + L"5", 2.0},  // low byte "5"
        FloatCase{std::wstring(L"inf") + L'\u0161', kInf},        // low byte "a"
        FloatCase{std::wstring(L"2\0" L"5", 3), 2.0},
        // The non-finite words that the formats write.
        FloatCase{L"inf", kInf},
        FloatCase{L"+inf\r\n", kInf},
        FloatCase{L"-Infinity", -kInf},
        FloatCase{L"INF;", kInf},
        FloatCase{L"nan", kNaN},
        FloatCase{L"+NaN", kNaN},
        FloatCase{L"-nan", -kNaN},
        FloatCase{L"info", 0.0},
        FloatCase{L"nano", 0.0},
        FloatCase{L"infinite", 0.0}));

struct MeasureCase {
    std::string text;
    std::size_t length;
    // Leading zeros do not count and trailing ones do: "-0.0012030" has the five digits 12030, and
    // "0.000" has none.
    std::size_t significantDigits;
    bool word;
};

class FloatingPointMeasure : public testing::TestWithParam<MeasureCase> {};

TEST_P(FloatingPointMeasure, FindsTheNumberAndItsSignificantDigits)
{
    const NumberExtent extent = MeasureFloatingPoint(GetParam().text);
    EXPECT_EQ(GetParam().length, extent.length);
    EXPECT_EQ(GetParam().significantDigits, extent.significantDigits);
    EXPECT_EQ(GetParam().word, extent.word);
}

// The length includes leading white space and the sign, so "\t+5." measures 4, but not what
// follows the number, such as "\r\n". A length of 0 means that there is no number at all.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatingPointMeasure,
    testing::Values(MeasureCase{"1.500000000e+009\r\n", 16, 10, false}, MeasureCase{"-0.0012030", 10, 5, false},
                    MeasureCase{"\t+5.", 4, 1, false}, MeasureCase{"1.5x", 3, 2, false},
                    MeasureCase{"2e+", 1, 1, false}, MeasureCase{"1D-3", 4, 1, false}, MeasureCase{"0.000", 5, 0, false},
                    MeasureCase{"-Infinity", 9, 0, true}, MeasureCase{"nan;", 3, 0, true},
                    MeasureCase{"info", 0, 0, false}, MeasureCase{"-", 0, 0, false}, MeasureCase{".", 0, 0, false},
                    MeasureCase{"", 0, 0, false}));

// The unit follows the magnitude without the sign, so -1500 becomes -1.500 kHz. GHz is the largest
// unit, hence 12000.000 GHz for 12e12. Zero and non-finite values fall through to plain Hz.
TEST(NumberFormats, FrequencyWithUnit)
{
    EXPECT_EQ(L"1.000 GHz", FormatFrequencyWithUnit(1e9));
    EXPECT_EQ(L"2.999 GHz", FormatFrequencyWithUnit(2.9994e9));
    EXPECT_EQ(L"999.999 MHz", FormatFrequencyWithUnit(999.999e6));
    EXPECT_EQ(L"250.000 kHz", FormatFrequencyWithUnit(250e3));
    EXPECT_EQ(L"-1.500 kHz", FormatFrequencyWithUnit(-1500));
    EXPECT_EQ(L"0.000 Hz", FormatFrequencyWithUnit(0));
    EXPECT_EQ(L"12000.000 GHz", FormatFrequencyWithUnit(12e12));
    EXPECT_EQ(L"inf Hz", FormatFrequencyWithUnit(kInf));
    EXPECT_EQ(L"-nan Hz", FormatFrequencyWithUnit(-kNaN));
}

TEST(NumberReading, ResponsePartsRoundToTheNearestFloat)
{
    EXPECT_EQ(0.1f, ReadResponsePart(L"0.1"));
    EXPECT_EQ(0.25f, ReadResponsePart(L"+2.500000e-001"));
    // The text lies slightly above FLT_MAX but nearer to it than to the next step, so it must not
    // overflow; 1e39 is far enough above to become infinity.
    EXPECT_EQ(FLT_MAX, ReadResponsePart(L"3.4028235e38"));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), ReadResponsePart(L"1e39"));
    EXPECT_EQ(0.0f, ReadResponsePart(L"1e-50"));
    EXPECT_TRUE(std::isnan(ReadResponsePart(L"+nan")));
}

struct IntegerCase {
    std::wstring text;
    int expected;
};

class DecimalIntegerReading : public testing::TestWithParam<IntegerCase> {};

TEST_P(DecimalIntegerReading, ReadsTheLeadingIntegerAndSaturates)
{
    EXPECT_EQ(GetParam().expected, ReadDecimalInteger(GetParam().text));
}

// Twenty nines exceed even 64 bits, so the reader has to clamp while it collects digits instead of
// wrapping. U+0131 has the low byte of "1": a reader that cut characters to bytes would return 11
// in the last row. A fraction is dropped, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalIntegerReading,
    testing::Values(
        IntegerCase{L"2", 2},
        IntegerCase{L" \t\r\n\v\f-7", -7},
        IntegerCase{L"+5\r\n", 5},
        IntegerCase{L" 2.5", 2},
        IntegerCase{L"12abc", 12},
        IntegerCase{L"", 0},
        IntegerCase{L"x1", 0},
        IntegerCase{L"+-1", 0},
        IntegerCase{L"2147483647", INT_MAX},
        IntegerCase{L"2147483648", INT_MAX},
        IntegerCase{L"99999999999999999999", INT_MAX},
        IntegerCase{L"-2147483648", INT_MIN},
        IntegerCase{L"-99999999999999999999", INT_MIN},
        IntegerCase{std::wstring(L"1") + L'\u0131', 1}));

} // namespace
