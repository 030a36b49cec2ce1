#include "plot/axis_ticks.h"

#include "core/exchange_format.h"
#include "core/number_format.h"

#include <algorithm>
#include <cmath>

namespace {

/// How much a division may miss a whole number and still count as one.
constexpr double kSlack = 1e-9;
/// More ticks than this on one axis are not drawn.
constexpr double kMostTicks = 1000.0;
/// The most decimals a label gets.
constexpr int kMostDecimals = 12;

/// The decimals a label needs to write value exactly (to a millionth of its
/// last digit): 0.25 -> 2, 0.5 -> 1, 20 -> 0.
int DecimalsFor(double value)
{
    value = std::abs(value);
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    for (int decimals = 0; decimals < kMostDecimals; ++decimals) {
        const double scaled = value * std::pow(10.0, decimals);
        if (std::round(scaled) >= 1.0 && std::abs(scaled - std::round(scaled)) <= 1e-6 * scaled)
            return decimals;
    }
    return kMostDecimals;
}

/// The unit of a frequency in Hz, the same rule as the axis's: the largest of
/// the formats' units (core's table) that keeps it at 1 or more.
FrequencyAxisUnit UnitOfFrequency(double hertz)
{
    const FrequencyUnitEntry* chosen = &kFrequencyUnits.front();
    for (auto unit = kFrequencyUnits.rbegin(); unit != kFrequencyUnits.rend(); ++unit)
        if (std::abs(hertz) >= unit->hertz * (1.0 - kSlack)) {
            chosen = &*unit;
            break;
        }
    return {chosen->hertz, std::wstring(chosen->name.begin(), chosen->name.end())};
}

/// Ticks at a step with a unit's name after each label ("1.5 GHz"), or none.
std::vector<AxisTick> TicksWithSuffix(AxisRange range, double step, double unitScale, std::wstring_view suffix)
{
    std::vector<AxisTick> ticks = TicksAtStep(range, step, 0.0, unitScale);
    for (AxisTick& tick : ticks)
        tick.label += suffix;
    return ticks;
}

/// "Start 1.000 GHz": a frequency in unit with decimals.
std::wstring FrequencyText(const wchar_t* word, double hertz, const FrequencyAxisUnit& unit, int decimals)
{
    std::wstring text = word;
    text += L' ';
    AppendFixed(text, hertz / unit.hertz, decimals);
    text += L' ';
    text += unit.name;
    return text;
}

} // namespace

double RoundStep(double span, int maxTicks)
{
    span = std::abs(span);
    maxTicks = std::max(1, maxTicks);
    const double raw = span / maxTicks;
    if (!(raw > 0.0) || !std::isfinite(raw))
        return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double mantissa : {1.0, 2.0, 5.0}) {
        if (mantissa * power >= raw * (1.0 - kSlack))
            return mantissa * power;
    }
    return 10.0 * power;
}

double NextRoundStep(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step) + kSlack));
    const double mantissa = step / power;
    if (mantissa < 1.5)
        return 2.0 * power;
    if (mantissa < 3.5)
        return 5.0 * power;
    return 10.0 * power;
}

double NearestRoundStep(double span, double length, double target)
{
    span = std::abs(span);
    const double raw = length > 0.0 ? span * target / length : span;
    if (!(raw > 0.0) || !std::isfinite(raw))
        return 1.0;
    // The round steps around raw: the largest one not above it and the one after.
    const double power = std::pow(10.0, std::floor(std::log10(raw) + kSlack));
    const double mantissa = raw / power;
    const double below = power * (mantissa >= 5.0 * (1.0 - kSlack) ? 5.0 : mantissa >= 2.0 * (1.0 - kSlack) ? 2.0 : 1.0);
    const double above = NextRoundStep(below);
    return std::log(raw / below) <= std::log(above / raw) ? below : above;
}

AxisRange RoundedRange(double low, double high, int maxTicks)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return {0.0, 1.0};
    if (high < low)
        std::swap(low, high);
    if (low == high) {
        const double half = low == 0.0 ? 1.0 : std::abs(low) * 0.05;
        low -= half;
        high += half;
    }
    maxTicks = std::max(1, maxTicks);
    for (double step = RoundStep(high - low, maxTicks);; step = NextRoundStep(step)) {
        const double roundedLow = std::floor(low / step + kSlack) * step;
        const double roundedHigh = std::ceil(high / step - kSlack) * step;
        if ((roundedHigh - roundedLow) / step <= maxTicks + kSlack)
            return {roundedLow == 0.0 ? 0.0 : roundedLow, roundedHigh == 0.0 ? 0.0 : roundedHigh};
    }
}

std::vector<AxisTick> TicksAtStep(AxisRange range, double step, double origin, double unitScale)
{
    std::vector<AxisTick> ticks;
    if (!std::isfinite(range.low) || !std::isfinite(range.high) || range.high < range.low || !(step > 0.0) ||
        !std::isfinite(step) || !std::isfinite(origin) || !(unitScale > 0.0))
        return ticks;
    const double first = std::ceil((range.low - origin) / step - kSlack);
    const double last = std::floor((range.high - origin) / step + kSlack);
    if (!(last - first < kMostTicks))
        return ticks;
    const int decimals = std::max(DecimalsFor(step / unitScale), DecimalsFor(origin / unitScale));
    for (double k = first; k <= last; ++k) {
        // From the whole count of steps, not by adding steps up, so that 0 is
        // exactly 0 and no rounding error piles up.
        AxisTick tick{origin + k * step, {}};
        AppendFixed(tick.label, tick.value / unitScale, decimals);
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

std::vector<AxisTick> ReadableTicks(AxisRange range, double length, TickSpacing spacing, double unitScale,
                                    const LabelWidth& labelWidth, double step, double origin)
{
    const double span = range.high - range.low;
    if (!(span > 0.0) || !std::isfinite(span) || !(length > 0.0))
        return TicksAtStep(range, step > 0.0 ? step : 1.0, origin, unitScale);
    // Coarser steps: the next round step, or the next round multiple of a given step.
    double multiple = 1.0;
    double current = step > 0.0 ? step : NearestRoundStep(span, length, spacing.target);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const double pixels = current / span * length;
        if (pixels * kMostTicks >= length) {
            std::vector<AxisTick> ticks = TicksAtStep(range, current, origin, unitScale);
            double needed = spacing.minimum;
            if (labelWidth) {
                double widest = 0.0;
                for (const AxisTick& tick : ticks)
                    widest = std::max(widest, labelWidth(tick.label));
                needed += widest;
            }
            if (pixels >= needed || ticks.size() <= 1)
                return ticks;
        }
        if (step > 0.0) {
            multiple = NextRoundStep(multiple);
            current = step * multiple;
        } else {
            current = NextRoundStep(current);
        }
    }
    return {};
}

FrequencyAxisUnit FrequencyAxisUnitOf(AxisRange range)
{
    return UnitOfFrequency(std::max(std::abs(range.low), std::abs(range.high)));
}

std::vector<AxisTick> FrequencyTicks(AxisRange range, int maxTicks)
{
    const FrequencyAxisUnit unit = FrequencyAxisUnitOf(range);
    std::wstring suffix = L" ";
    suffix += unit.name;
    return TicksWithSuffix(range, RoundStep(range.high - range.low, maxTicks), unit.hertz, suffix);
}

std::vector<AxisTick> ValueTicks(AxisRange range, int maxTicks)
{
    return TicksWithSuffix(range, RoundStep(range.high - range.low, maxTicks), 1.0, {});
}

FrequencySpanTexts FrequencySpanTextsOf(AxisRange range)
{
    const FrequencyAxisUnit unit = FrequencyAxisUnitOf(range);
    const double span = range.high - range.low;
    const FrequencyAxisUnit spanUnit = UnitOfFrequency(span);
    // Decimals that tell a thousandth of the span apart (at least a hertz's).
    const auto decimalsIn = [span](const FrequencyAxisUnit& in) {
        const double resolution = std::max(span / 1000.0, 1.0) / in.hertz;
        return std::clamp(static_cast<int>(std::ceil(-std::log10(resolution) - kSlack)), 0, kMostDecimals);
    };
    const int decimals = decimalsIn(unit);
    std::wstring startToStop;
    AppendFixed(startToStop, range.low / unit.hertz, decimals);
    startToStop += L" - ";
    AppendFixed(startToStop, range.high / unit.hertz, decimals);
    startToStop += L' ';
    startToStop += unit.name;
    return {FrequencyText(L"Start", range.low, unit, decimals), FrequencyText(L"Stop", range.high, unit, decimals),
            FrequencyText(L"Centre", (range.low + range.high) / 2.0, unit, decimals),
            FrequencyText(L"Span", span, spanUnit, decimalsIn(spanUnit)), std::move(startToStop)};
}
