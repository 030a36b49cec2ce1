/*
 * Turns traces, a value scale and a zoom into the x and y ranges a chart shows. ChartAxesFor takes
 * the first rule that applies: the zoom's ranges, the fixed square for a chart without a frequency
 * axis, then the frequency extent beside a manual value axis, an autoscaled one or the kind's
 * default scale. The single-trace functions wrap their arguments in a one-element span and call
 * the versions for several traces, so both follow the same rules.
 */
#include "plot/chart_axes.h"

#include <algorithm>
#include <cmath>

namespace {

/// The share of the values' span left free above and below them.
constexpr double kRoom = 0.04;
/// The least span relative to the largest value.
constexpr double kRelativeSpan = 1e-3;

/// The smallest span worth a chart of a kind, in its unit.
double Resolution(ChartKind kind)
{
    switch (kind) {
    case ChartKind::LogMagnitude: return 0.1;
    case ChartKind::Phase: return 0.1;
    case ChartKind::GroupDelay: return 0.01;
    case ChartKind::RealImaginary: return 0.001;
    case ChartKind::Vswr: return 0.01;
    case ChartKind::Smith: return 0.001;
    }
    return 0.001;
}

} // namespace

AxisRange FrequencyExtent(const TraceCurves& curves)
{
    // The series pointer can be null here because FrequencyExtentOf reads only the curves.
    const ChartTrace trace{&curves, nullptr};
    return FrequencyExtentOf(std::span(&trace, 1));
}

AxisRange FrequencyExtentOf(std::span<const ChartTrace> traces)
{
    // The reversed infinities stand for no data: low stays above high until a finite frequency is
    // seen.
    double low = INFINITY;
    double high = -INFINITY;
    for (const ChartTrace& trace : traces) {
        for (int curve = 0; curve < trace.curves->curveCount && curve < 2; ++curve) {
            for (const CurvePoint& point : trace.curves->curves[curve]) {
                if (!std::isfinite(point.frequency))
                    continue;
                low = std::min(low, point.frequency);
                high = std::max(high, point.frequency);
            }
        }
    }
    if (low > high)
        return {0.0, 1.0};
    // One frequency alone has a zero span. At 1 GHz RoundedRange widens it by 5 % each way and
    // gives 0.95 to 1.05 GHz.
    if (low == high)
        return RoundedRange(low, high, 4);
    return {low, high};
}

std::optional<AxisRange> DrawableValueRange(const std::vector<ChartSeries>& series)
{
    const ChartTrace trace{nullptr, &series};
    return DrawableValueRangeOf(std::span(&trace, 1));
}

std::optional<AxisRange> DrawableValueRangeOf(std::span<const ChartTrace> traces)
{
    double low = INFINITY;
    double high = -INFINITY;
    for (const ChartTrace& trace : traces) {
        for (const ChartSeries& one : *trace.series) {
            for (const ChartSample& sample : one.samples) {
                if (sample.gap || sample.clipped || !std::isfinite(sample.y))
                    continue;
                low = std::min(low, sample.y);
                high = std::max(high, sample.y);
            }
        }
    }
    if (low > high)
        return std::nullopt;
    return AxisRange{low, high};
}

double MinimumValueSpan(ChartKind kind, AxisRange values)
{
    const double largest = std::max(std::abs(values.low), std::abs(values.high));
    // For a delay of 50 ns a thousandth is 0.05 ns, more than the resolution of 0.01 ns, so the
    // least span is 0.05 ns.
    return std::max(Resolution(kind), std::isfinite(largest) ? kRelativeSpan * largest : 0.0);
}

// Take -30 to 0 dB over 400 pixels with a target of 80 and a minimum of 50 or less: the room makes
// it -31.2 to 1.2, the nearest round step is 5, and rounding outwards gives an axis from -35 to 5.
ScaledAxis AutoscaleValueAxis(AxisRange values, ChartKind kind, double length, TickSpacing spacing)
{
    double low = values.low;
    double high = values.high;
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return {{0.0, 1.0}, 0.0, 0.0};
    // Values all above 0 (VSWR, say) get no axis below it; values that touch
    // 0 keep room below, so that no curve runs along the frame.
    const bool positive = low > 0.0;
    const double least = MinimumValueSpan(kind, values);
    if (high - low < least) {
        const double middle = (low + high) / 2.0;
        low = middle - least / 2.0;
        high = middle + least / 2.0;
    }
    // A little room, so that no curve runs along the frame.
    const double room = (high - low) * kRoom;
    low -= room;
    high += room;
    // The widening above can push a positive range below 0: delays of 0.001 to 0.002 ns have
    // become about -0.0039 to 0.0069 by here.
    if (positive)
        low = std::max(low, 0.0);
    double step = NearestRoundStep(high - low, length, spacing.target);
    // Rounding outwards adds to the span and pulls the ticks closer, so the spacing is checked
    // against the rounded span and a coarser step is tried while they stand too close. Without a
    // positive length the first step is taken.
    for (int attempt = 0; attempt < 64; ++attempt, step = NextRoundStep(step)) {
        const double roundedLow = std::floor(low / step + 1e-9) * step;
        const double roundedHigh = std::ceil(high / step - 1e-9) * step;
        if (!(length > 0.0) || length * step / (roundedHigh - roundedLow) >= spacing.minimum)
            return {{roundedLow == 0.0 ? 0.0 : roundedLow, roundedHigh == 0.0 ? 0.0 : roundedHigh}, step, 0.0};
    }
    return {{low, high}, 0.0, 0.0};
}

ChartAxes ChartAxesFor(const TraceCurves& curves, const std::vector<ChartSeries>& series, ChartKind kind,
                       const ValueScale& scale, const ChartZoom& zoom, double height, TickSpacing valueSpacing)
{
    const ChartTrace trace{&curves, &series};
    return ChartAxesFor(std::span(&trace, 1), kind, scale, zoom, height, valueSpacing);
}

ChartAxes ChartAxesFor(std::span<const ChartTrace> traces, ChartKind kind, const ValueScale& scale,
                       const ChartZoom& zoom, double height, TickSpacing valueSpacing)
{
    if (const std::optional<ChartRanges>& zoomed = zoom.Ranges())
        return {{zoomed->x}, {zoomed->y}};
    if (!ChartHasFrequencyAxis(kind))
        return {{{-1.0, 1.0}}, {{-1.0, 1.0}}};
    const ScaledAxis x{FrequencyExtentOf(traces)};
    if (const std::optional<ScaledAxis> manual = ManualValueAxis(scale))
        return {x, *manual};
    const std::optional<AxisRange> values = DrawableValueRangeOf(traces);
    if (!values) {
        const ValueScale usual = DefaultValueScale(kind);
        return {x, {{usual.bottom, usual.top}}};
    }
    return {x, AutoscaleValueAxis(*values, kind, height, valueSpacing)};
}
