#include "analysis/quantity_text.h"

#include "core/exchange_text.h"
#include "core/exchange_format.h"
#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace {

/// A unit as a power of ten of the base unit.
struct Unit {
    std::string_view name;
    int exponent;
    double scale;  // 10 to the exponent
};

/// The formats' frequency units (core/exchange_format.h) as units of this reader.
std::span<const Unit> FrequencyUnits()
{
    static const std::vector<Unit> units = [] {
        std::vector<Unit> list;
        for (const FrequencyUnitEntry& entry : kFrequencyUnits)
            list.push_back({entry.name, entry.exponent, entry.hertz});
        return list;
    }();
    return units;
}

constexpr Unit kTimeUnits[] = {{"s", 0, 1.0}, {"ms", -3, 1e-3}, {"us", -6, 1e-6}, {"ns", -9, 1e-9}, {"ps", -12, 1e-12}};

std::wstring UnitList(std::span<const Unit> units)
{
    std::wstring list;
    for (const Unit& unit : units) {
        if (!list.empty())
            list += L", ";
        list.append(unit.name.begin(), unit.name.end());
    }
    return list;
}

/// The number of text times ten to the exponent, read as one decimal number
/// ("1.2" and 9 read as "1.2e9"), so that "1.2GHz" is exactly the double
/// nearest to 1.2e9; false when the number is not a finite one.
bool ReadScaled(std::string_view number, int exponent, double& value)
{
    if (!ReadWholeNumber(number, value) || !std::isfinite(value))
        return false;
    if (exponent == 0)
        return true;
    const std::size_t mark = number.find_first_of("eEdD");
    int written = 0;
    if (mark != std::string_view::npos) {
        std::string_view digits = number.substr(mark + 1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), written);
        if (read.ec != std::errc{} || written > 100000 || written < -100000) {
            // An exponent beyond int: the number is 0 (an infinite one was refused).
            value = 0.0;
            return true;
        }
    }
    std::string scaled(number.substr(0, mark));
    scaled += 'e';
    scaled += std::to_string(written + exponent);
    return ReadWholeNumber(scaled, value) && std::isfinite(value);
}

/// The number joined to the longest unit name that ends the text.
Outcome<double> ParseWithUnit(std::string_view text, std::span<const Unit> units, std::wstring_view kind,
                              std::wstring_view example)
{
    const Unit* matched = nullptr;
    for (const Unit& unit : units)
        if (text.size() > unit.name.size() && (matched == nullptr || unit.name.size() > matched->name.size()) &&
            SameIgnoringCase(text.substr(text.size() - unit.name.size()), unit.name))
            matched = &unit;
    double value = 0.0;
    if (matched == nullptr || !ReadScaled(text.substr(0, text.size() - matched->name.size()), matched->exponent, value))
        return Refusal{QuotedToken(text) + L" is not " + std::wstring(kind) + L" such as " + std::wstring(example) +
                       L" (a number joined to one of the units " + UnitList(units) + L")"};
    return value;
}

}  // namespace

Outcome<double> ParseDuration(std::string_view text)
{
    return ParseWithUnit(text, kTimeUnits, L"a time", L"-85.2ps");
}

Outcome<double> ParseFrequency(std::string_view text)
{
    return ParseWithUnit(text, FrequencyUnits(), L"a frequency", L"1.2GHz");
}

Outcome<double> ParseNumber(std::string_view text)
{
    double value = 0.0;
    if (!ReadWholeNumber(text, value) || !std::isfinite(value))
        return Refusal{QuotedToken(text) + L" is not a finite number"};
    return value;
}

std::wstring FrequencyText(double hertz)
{
    const FrequencyUnitEntry* chosen = &FrequencyUnitFor(hertz);
    // A frequency in whole Hz divided by an exact power of ten comes out as
    // the double nearest to the decimal figure, so its shortest form is short.
    // Where the figure does not give the frequency back, Hz say it exactly.
    const double figure = hertz / chosen->hertz;
    if (!std::isfinite(hertz) || figure * chosen->hertz != hertz)
        chosen = &kFrequencyUnits.front();
    std::wstring text = FormatShortest(chosen == &kFrequencyUnits.front() ? hertz : figure);
    text += L' ';
    text.append(chosen->name.begin(), chosen->name.end());
    return text;
}
