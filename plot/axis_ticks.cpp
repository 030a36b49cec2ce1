#include "plot/axis_ticks.h"

#include "plot/decimal_text.h"

#include <algorithm>
#include <cmath>

namespace {

/// How much a division may miss a whole number and still count as one.
constexpr double kSlack = 1e-9;

/// The decimals a label needs to tell steps of this size apart.
int DecimalsFor(double step)
{
    return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - kSlack)));
}

/// The next round step after step (1 -> 2 -> 5 -> 10).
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

/// The ticks at whole steps within range, labelled as value / unit.
std::vector<AxisTick> Ticks(AxisRange range, int maxTicks, double unit, const wchar_t* suffix)
{
    std::vector<AxisTick> ticks;
    if (!std::isfinite(range.low) || !std::isfinite(range.high) || range.high < range.low)
        return ticks;
    const double step = RoundStep(range.high - range.low, maxTicks);
    const double first = std::ceil(range.low / step - kSlack);
    const double last = std::floor(range.high / step + kSlack);
    if (!(last - first < 1000.0))
        return ticks;
    const int decimals = DecimalsFor(step / unit);
    for (double k = first; k <= last; ++k) {
        // From the whole count of steps, not by adding steps up, so that 0 is
        // exactly 0 and no rounding error piles up.
        AxisTick tick{k * step, {}};
        AppendFixed(tick.label, tick.value / unit, decimals);
        tick.label += suffix;
        ticks.push_back(std::move(tick));
    }
    return ticks;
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

std::vector<AxisTick> FrequencyTicks(AxisRange range, int maxTicks)
{
    struct Unit {
        double hertz;
        const wchar_t* suffix;
    };
    static constexpr Unit kUnits[] = {{1e9, L" GHz"}, {1e6, L" MHz"}, {1e3, L" kHz"}, {1.0, L" Hz"}};
    // The largest unit in which the axis's largest frequency is 1 or more.
    const double largest = std::max(std::abs(range.low), std::abs(range.high));
    const Unit* unit = &kUnits[3];
    for (const Unit& candidate : kUnits) {
        if (largest >= candidate.hertz * (1.0 - kSlack)) {
            unit = &candidate;
            break;
        }
    }
    return Ticks(range, maxTicks, unit->hertz, unit->suffix);
}

std::vector<AxisTick> ValueTicks(AxisRange range, int maxTicks)
{
    return Ticks(range, maxTicks, 1.0, L"");
}

AxisRange DataRange(const std::vector<ChartSeries>& series, bool xAxis)
{
    double low = INFINITY;
    double high = -INFINITY;
    for (const ChartSeries& one : series) {
        for (const ChartSample& sample : one.samples) {
            if (sample.gap || sample.clipped)
                continue;
            const double value = xAxis ? sample.x : sample.y;
            if (!std::isfinite(value))
                continue;
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    if (low > high)
        return {0.0, 1.0};
    return {low, high};
}
