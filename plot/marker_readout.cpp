/*
 * Builds the text shown for a marker, breaks it into lines by width, and finds samples by pixel or
 * by edit line. MarkerReadout goes from the control's line to a data line, from there to one point
 * per curve, and lets AppendValue write the value in the form of the chart's kind. Values that
 * depend on the whole curve are read from series at the point's index. The lookups by line use
 * halving, so points and samples must be in rising line order.
 */
#include "plot/marker_readout.h"

#include "core/number_format.h"
#include "plot/rf_math.h"

#include <algorithm>
#include <cmath>

namespace {

/// What stands between the parts of a readout line.
constexpr std::wstring_view kPartSeparator = L"   ";

/// The index of the point of a curve on a data line, or nullopt.
std::optional<std::size_t> PointOfDataLine(const std::vector<CurvePoint>& points, std::size_t dataLine)
{
    // Needs dataLine ascending; the bound is the first point not below it, so equality must still
    // be checked.
    const auto found = std::lower_bound(points.begin(), points.end(), dataLine,
                                        [](const CurvePoint& point, std::size_t d) { return point.dataLine < d; });
    if (found == points.end() || found->dataLine != dataLine)
        return std::nullopt;
    return static_cast<std::size_t>(found - points.begin());
}

/// The data line of the control's line, or 0 when it holds no point.
std::size_t DataLineOf(const TraceCurves& curves, std::size_t line)
{
    for (int curve = 0; curve < curves.curveCount; ++curve) {
        const std::vector<CurvePoint>& points = curves.curves[curve];
        const auto found = std::lower_bound(points.begin(), points.end(), line,
                                            [](const CurvePoint& point, std::size_t l) { return point.line < l; });
        if (found != points.end() && found->line == line)
            return found->dataLine;
    }
    // Data lines count from 1, which leaves 0 free to mean none.
    return 0;
}

/// "50.00 + j25.00", "0.5000 - j0.2500".
void AppendComplex(std::wstring& text, std::complex<double> value, int decimals)
{
    AppendFixed(text, value.real(), decimals);
    // A NaN is written after a plus whatever its sign bit; the absolute value below keeps a second
    // minus out.
    const bool negative = std::signbit(value.imag()) && !std::isnan(value.imag());
    text += negative ? L" - j" : L" + j";
    AppendFixed(text, std::abs(value.imag()), decimals);
}

void AppendValue(std::wstring& text, ChartKind kind, const CurvePoint& point, double chartValue,
                 const ChartOptions& options)
{
    switch (kind) {
    case ChartKind::LogMagnitude:
        AppendFixed(text, chartValue, 2);
        text += L" dB";
        break;
    case ChartKind::Phase:
        AppendFixed(text, chartValue, 2);
        text += L"\u00B0";
        break;
    case ChartKind::GroupDelay:
        AppendFixed(text, chartValue, 3);
        text += L" ns";
        break;
    case ChartKind::RealImaginary:
        AppendComplex(text, point.value, 4);
        break;
    case ChartKind::Vswr:
        text += L"VSWR ";
        AppendFixed(text, chartValue, 2);
        break;
    case ChartKind::Smith: {
        const std::complex<double> z = ImpedanceFromReflection(point.value, options.referenceImpedance);
        text += L"Z = ";
        // One infinite part makes the whole impedance read inf, without a j part.
        if (std::isinf(z.real()) || std::isinf(z.imag()))
            text += L"inf";
        else
            AppendComplex(text, z, 2);
        text += L" \u03A9";
        text += kPartSeparator;
        text += L"VSWR ";
        AppendFixed(text, Vswr(point.value), 2);
        text += kPartSeparator;
        text += L"RL ";
        AppendFixed(text, ReturnLossDb(point.value), 2);
        text += L" dB";
        break;
    }
    }
}

/// Whether a kind's value at a point depends on the whole curve: the unwrapped
/// phase and the group delay.
bool NeedsWholeCurve(ChartKind kind, const ChartOptions& options)
{
    return kind == ChartKind::GroupDelay || (kind == ChartKind::Phase && options.unwrapPhase);
}

} // namespace

std::wstring MarkerReadout(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                           std::size_t line)
{
    std::vector<ChartSeries> series;
    // A line without a point skips the computation, since the call below then returns an empty
    // text and never reads series.
    if (NeedsWholeCurve(kind, options) && DataLineOf(curves, line) != 0)
        ComputeSeries(curves, kind, options, series);
    return MarkerReadout(curves, kind, options, line, series);
}

std::wstring MarkerReadout(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                           std::size_t line, const std::vector<ChartSeries>& series)
{
    const std::size_t dataLine = DataLineOf(curves, line);
    if (dataLine == 0)
        return {};
    const bool wholeCurve = NeedsWholeCurve(kind, options);
    // Both values of the frequency: the pair's first data line and the one after it.
    const std::size_t pairStart = curves.curveCount == 2 ? dataLine - (dataLine - 1) % 2 : dataLine;
    std::wstring text;
    for (int curve = 0; curve < curves.curveCount; ++curve) {
        const std::vector<CurvePoint>& points = curves.curves[curve];
        const std::optional<std::size_t> index = PointOfDataLine(points, pairStart + static_cast<std::size_t>(curve));
        if (!index)
            continue;
        const CurvePoint& point = points[*index];
        // Real/imaginary and Smith leave this NaN, as AppendValue takes point.value for them;
        // elsewhere it shows as nan when series has no such sample.
        double chartValue = NAN;
        switch (kind) {
        case ChartKind::LogMagnitude: chartValue = MagnitudeDecibels(point.value); break;
        case ChartKind::Phase:
        case ChartKind::GroupDelay:
            if (!wholeCurve) {
                // Only a wrapped phase gets here, because group delay counts as whole-curve.
                chartValue = PhaseDegrees(point.value);
            } else if (static_cast<std::size_t>(curve) < series.size() &&
                       *index < series[static_cast<std::size_t>(curve)].samples.size()) {
                // Series are indexed by curve and samples by point, so both must match the order
                // of curves.
                chartValue = series[static_cast<std::size_t>(curve)].samples[*index].y;
            }
            break;
        case ChartKind::Vswr: chartValue = Vswr(point.value); break;
        case ChartKind::RealImaginary:
        case ChartKind::Smith: break;
        }
        if (!text.empty())
            text += L'\n';
        if (curves.curveCount == 2)
            text += curve == 0 ? L"Value 1: " : L"Value 2: ";
        text += FormatFrequencyWithUnit(point.frequency);
        text += kPartSeparator;
        AppendValue(text, kind, point, chartValue, options);
    }
    return text;
}

std::vector<std::wstring> WrapReadout(std::wstring_view readout, double width, const LabelWidth& labelWidth)
{
    std::vector<std::wstring> lines;
    while (true) {
        const std::size_t end = std::min(readout.find(L'\n'), readout.size());
        std::wstring_view rest = readout.substr(0, end);
        std::wstring line;
        while (!rest.empty()) {
            const std::size_t cut = std::min(rest.find(kPartSeparator), rest.size());
            const std::wstring_view part = rest.substr(0, cut);
            rest.remove_prefix(std::min(rest.size(), cut + kPartSeparator.size()));
            // The first part of a line is taken unmeasured, so one that is too wide still gets its
            // line and the loop moves on.
            if (line.empty()) {
                line = part;
                continue;
            }
            std::wstring longer = line;
            longer += kPartSeparator;
            longer += part;
            // Measured with the separator, as one string. If parts 9, 18 and 9 wide with
            // separators of 3 meet a width of 30, the first two give exactly 30 and share a line;
            // the third starts the next.
            if (labelWidth(longer) <= width) {
                line = std::move(longer);
            } else {
                lines.push_back(std::move(line));
                line = part;
            }
        }
        // Pushed even when empty, so an empty readout gives one empty line.
        lines.push_back(std::move(line));
        if (end == readout.size())
            return lines;
        readout.remove_prefix(end + 1);
    }
}

std::optional<SampleRef> NearestSample(const std::vector<ChartSeries>& series, const PlotMapping& mapping,
                                       double px, double py, double maxDistance)
{
    const PlotRect& area = mapping.Area();
    std::optional<SampleRef> nearest;
    double best = maxDistance * maxDistance;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const std::vector<ChartSample>& samples = series[s].samples;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const ChartSample& sample = samples[i];
            if (sample.gap)
                continue;
            const double x = mapping.X(sample.x);
            // A clipped y is infinite and has no pixel, so the sample is measured at the edge
            // where it is drawn: bottom for -inf, top for +inf.
            const double y = sample.clipped ? (sample.y < 0 ? area.top + area.height : area.top) : mapping.Y(sample.y);
            const double distance = (x - px) * (x - px) + (y - py) * (y - py);
            if (distance <= best) {
                // Before a first hit, equality means a sample exactly at maxDistance, which still
                // counts.
                if (distance == best && nearest)
                    continue;  // the first of equally near samples
                best = distance;
                nearest = SampleRef{s, i};
            }
        }
    }
    return nearest;
}

std::optional<std::size_t> SampleOnLine(const ChartSeries& series, std::size_t line)
{
    // With several samples on one line, the first is found.
    const auto found = std::lower_bound(series.samples.begin(), series.samples.end(), line,
                                        [](const ChartSample& sample, std::size_t l) { return sample.line < l; });
    if (found == series.samples.end() || found->line != line)
        return std::nullopt;
    return static_cast<std::size_t>(found - series.samples.begin());
}
