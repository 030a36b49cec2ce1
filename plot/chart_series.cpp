#include "plot/chart_series.h"

#include "plot/rf_math.h"

#include <cmath>
#include <numbers>

namespace {

bool IsFinite(std::complex<double> value)
{
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

/// The series at index, its samples emptied with their room kept.
ChartSeries& Reset(std::vector<ChartSeries>& series, std::size_t index, int curve, bool dashed)
{
    ChartSeries& one = series[index];
    one.curve = curve;
    one.dashed = dashed;
    one.samples.clear();
    return one;
}

void Name(ChartSeries& series, const TraceCurves& curves, ChartKind kind, int curve, const wchar_t* part)
{
    if (curves.curveCount == 1) {
        if (part == nullptr)
            series.name = ChartKindName(kind);
        else
            series.name = part[0] == L'r' ? L"Real" : L"Imaginary";
        return;
    }
    series.name = curve == 0 ? L"Value 1" : L"Value 2";
    if (part != nullptr) {
        series.name += L' ';
        series.name += part;
    }
}

/// The wrapped phase of every point, unwrapped on request; a gap where the value is not finite.
void PhaseSamples(const std::vector<CurvePoint>& points, bool unwrap, ChartSeries& series)
{
    double previous = NAN;
    for (const CurvePoint& point : points) {
        ChartSample sample{point.frequency, PhaseDegrees(point.value), point.line};
        sample.gap = !std::isfinite(point.frequency) || !IsFinite(point.value);
        if (unwrap && IsFinite(point.value)) {
            if (std::isfinite(previous))
                sample.y = UnwrapNext(previous, sample.y);
            previous = sample.y;
        }
        series.samples.push_back(sample);
    }
}

/// The delay between two points of unwrapped phase (degrees) in ns; NaN when
/// their frequencies are equal.
double DelayNs(double frequencyA, double phaseA, double frequencyB, double phaseB)
{
    if (frequencyA == frequencyB)
        return NAN;
    const double radians = (phaseB - phaseA) * (std::numbers::pi / 180.0);
    const double omega = 2.0 * std::numbers::pi * (frequencyB - frequencyA);
    return -radians / omega * 1e9;
}

/// Unwrapped phase in place turned into group delay: central differences
/// inside, one-sided where a neighbour is missing or a gap.
void GroupDelaySamples(ChartSeries& series)
{
    std::vector<ChartSample>& samples = series.samples;
    // The sample before as it was: its phase and whether it had one.
    double previousPhase = NAN;
    bool previousGap = true;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ChartSample& sample = samples[i];
        const double phase = sample.y;
        const bool gap = sample.gap;
        const bool hasBefore = i > 0 && !previousGap;
        const bool hasAfter = i + 1 < samples.size() && !samples[i + 1].gap;
        double delay = NAN;
        if (!gap) {
            if (hasBefore && hasAfter)
                delay = DelayNs(samples[i - 1].x, previousPhase, samples[i + 1].x, samples[i + 1].y);
            else if (hasAfter)
                delay = DelayNs(sample.x, phase, samples[i + 1].x, samples[i + 1].y);
            else if (hasBefore)
                delay = DelayNs(samples[i - 1].x, previousPhase, sample.x, phase);
        }
        previousPhase = phase;
        previousGap = gap;
        sample.y = delay;
        sample.gap = !std::isfinite(delay);
    }
}

} // namespace

std::vector<ChartSeries> ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options)
{
    std::vector<ChartSeries> series;
    ComputeSeries(curves, kind, options, series);
    return series;
}

void ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                   std::vector<ChartSeries>& series)
{
    const int curveCount = curves.curveCount == 2 ? 2 : curves.curveCount == 1 ? 1 : 0;
    const std::size_t perCurve = kind == ChartKind::RealImaginary ? 2 : 1;
    series.resize(static_cast<std::size_t>(curveCount) * perCurve);
    for (int curve = 0; curve < curveCount; ++curve) {
        const std::vector<CurvePoint>& points = curves.curves[curve];
        const std::size_t index = static_cast<std::size_t>(curve) * perCurve;
        ChartSeries& first = Reset(series, index, curve, false);
        first.samples.reserve(points.size());
        switch (kind) {
        case ChartKind::LogMagnitude:
            Name(first, curves, kind, curve, nullptr);
            for (const CurvePoint& point : points) {
                ChartSample sample{point.frequency, MagnitudeDb(point.value), point.line};
                sample.gap = !std::isfinite(point.frequency) || !IsFinite(point.value);
                sample.clipped = !sample.gap && std::isinf(sample.y);
                first.samples.push_back(sample);
            }
            break;
        case ChartKind::Phase:
            Name(first, curves, kind, curve, nullptr);
            PhaseSamples(points, options.unwrapPhase, first);
            break;
        case ChartKind::GroupDelay:
            Name(first, curves, kind, curve, nullptr);
            PhaseSamples(points, true, first);
            GroupDelaySamples(first);
            break;
        case ChartKind::RealImaginary: {
            Name(first, curves, kind, curve, L"real");
            ChartSeries& second = Reset(series, index + 1, curve, true);
            Name(second, curves, kind, curve, L"imaginary");
            second.samples.reserve(points.size());
            for (const CurvePoint& point : points) {
                const bool frequencyGap = !std::isfinite(point.frequency);
                ChartSample real{point.frequency, point.value.real(), point.line};
                real.gap = frequencyGap || !std::isfinite(real.y);
                ChartSample imaginary{point.frequency, point.value.imag(), point.line};
                imaginary.gap = frequencyGap || !std::isfinite(imaginary.y);
                first.samples.push_back(real);
                second.samples.push_back(imaginary);
            }
            break;
        }
        case ChartKind::Vswr:
            Name(first, curves, kind, curve, nullptr);
            for (const CurvePoint& point : points) {
                ChartSample sample{point.frequency, Vswr(point.value), point.line};
                sample.gap = !std::isfinite(point.frequency) || !IsFinite(point.value);
                sample.clipped = !sample.gap && std::isinf(sample.y);
                first.samples.push_back(sample);
            }
            break;
        case ChartKind::Smith:
            Name(first, curves, kind, curve, nullptr);
            for (const CurvePoint& point : points) {
                ChartSample sample{point.value.real(), point.value.imag(), point.line};
                sample.gap = !IsFinite(point.value);
                first.samples.push_back(sample);
            }
            break;
        }
    }
}
