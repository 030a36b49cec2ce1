/*
 * Checks the conversions between text and numbers: ParseDuration and ParseFrequency read a number
 * joined to its unit into seconds or hertz, ParseNumber reads one without a unit, and
 * FrequencyText writes hertz back as text for messages. The parsers return an outcome holding
 * either the double or a message quoting the input. Values are compared without tolerance, so a
 * result one rounding away fails.
 */
#include "analysis/quantity_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One accepted text and its value in the base unit, seconds or hertz, shared by the duration and
// frequency tables.
struct UnitCase {
    const char* text;
    double value;  // the exact double expected
};

TEST(QuantityText, DurationsTakeTheirUnitJoinedInAnyCase)
{
    // The unit shifts the decimal exponent: 1e3ps has exponent 3 - 12 = -9, so 1e-9 s. A d may
    // stand for the e, so 1d2ps is 100 ps.
    const UnitCase cases[] = {
        {"-85.2ps", -85.2e-12}, {"1s", 1.0},         {"2.5ms", 2.5e-3}, {"3us", 3e-6}, {"0.5ns", 0.5e-9},
        {"1e3ps", 1e-9},        {"-1E-3NS", -1e-12}, {"+7PS", 7e-12},   {"0ps", 0.0},  {"1d2ps", 100e-12},
    };
    for (const UnitCase& c : cases) {
        const Outcome<double> parsed = ParseDuration(c.text);
        // The message is wide text, so it is narrowed character by character to be printed by the
        // test's stream.
        ASSERT_TRUE(parsed) << c.text << ": " << std::string(parsed.error().begin(), parsed.error().end());
        EXPECT_EQ(parsed.value(), c.value) << c.text;
    }
}

TEST(QuantityText, FrequenciesAreTheDoubleNearestTheDecimalValue)
{
    // 1.2 GHz is read as "1.2e9", not as 1.2 times 1e9, whose product may be a
    // double away; the frequencies then match a trace's exactly.
    const UnitCase cases[] = {
        {"1.2GHz", 1.2e9},
        {"1.23456789GHz", 1.23456789e9},
        {"250kHz", 250e3},
        {"50Hz", 50.0},
        {"2999.9999MHz", 2999.9999e6},
        {"0.1ghz", 1e8},
        {"1e-3GHz", 1e6},
        {"3E+0MHZ", 3e6},
        {"1e-99999999999GHz", 0.0},
    };
    // An exponent too small for a double, even one with more digits than a 32-bit integer holds,
    // gives 0 and is accepted; one too large is refused, as 1e999s shows below.
    for (const UnitCase& c : cases) {
        const Outcome<double> parsed = ParseFrequency(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed.value(), c.value) << c.text;
    }
}

TEST(QuantityText, NumbersWithoutTheirUnitOrWithAnotherAreRefused)
{
    // A unit of the other quantity, a space before the unit, a decimal comma and a value that
    // overflows or is not finite are refused, as is a unit without a number.
    const char* const durations[] = {"-85.2", "85.2 ps", "ps", "1GHz", "1fs", "infps", "nanns", "1e999s", "", "1,5ns"};
    for (const char* text : durations) {
        const Outcome<double> parsed = ParseDuration(text);
        EXPECT_FALSE(parsed) << text;
    }
    const char* const frequencies[] = {"1.2", "1.2 GHz", "1.2THz", "1ps", "GHz", "-infHz", "1.2GHzz"};
    for (const char* text : frequencies)
        EXPECT_FALSE(ParseFrequency(text)) << text;

    EXPECT_EQ(ParseDuration("-85.2").error(),
              L"'-85.2' is not a time such as -85.2ps (a number joined to one of the units s, ms, us, ns, ps)");
    EXPECT_EQ(ParseFrequency("1.2 GHz").error(),
              L"'1.2 GHz' is not a frequency such as 1.2GHz (a number joined to one of the units Hz, kHz, MHz, GHz)");
}

TEST(QuantityText, PlainNumbersMustBeFinite)
{
    EXPECT_EQ(ParseNumber("-3").value(), -3.0);
    EXPECT_EQ(ParseNumber("0.5").value(), 0.5);
    EXPECT_EQ(ParseNumber("1e-3").value(), 1e-3);
    // The whole text must be the number: a leading space or a trailing unit is enough to refuse
    // it.
    for (const char* text : {"inf", "nan", "1e400", "3dB", "", " 3"})
        EXPECT_FALSE(ParseNumber(text)) << text;
    EXPECT_EQ(ParseNumber("nan").error(), L"'nan' is not a finite number");
}

TEST(QuantityText, FrequenciesInMessagesAreExactInTheirLargestUnit)
{
    // The unit goes by magnitude, so -1e9 is in GHz too, and GHz is the largest: 2.5e12 stays 2500
    // GHz. The digits suffice to tell neighbouring doubles apart, hence the 17 in
    // 1.0000000000000002, and NaN falls back to Hz.
    const struct {
        double hertz;
        const wchar_t* text;
    } cases[] = {
        {1.235e9, L"1.235 GHz"},
        {3000000100.0, L"3.0000001 GHz"},
        {250e3, L"250 kHz"},
        {0.0, L"0 Hz"},
        {999.5, L"999.5 Hz"},
        {1e6, L"1 MHz"},
        {2.5e12, L"2500 GHz"},
        {-1e9, L"-1 GHz"},
        {1000000000.0000002, L"1.0000000000000002 GHz"},
        {std::nan(""), L"nan Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrequencyText(c.hertz), c.text) << c.hertz;
}

}  // namespace
