/*
 * Turns the complex points of one or two curves into the samples a chart draws, one sample per
 * point and in the same order. ComputeSeries sizes the output, clears and names the series, then
 * fills them by the kind's own formula; group delay takes two passes, PhaseSamples writing
 * unwrapped phase that GroupDelaySamples then replaces in place. A sample is a gap where it has no
 * usable number, and clipped where a finite point gives an infinite magnitude or VSWR.
 */
#include "plot/chart_series.h"

#include "plot/rf_math.h"

#include <algorithm>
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
    // The index must lie within the size ComputeSeries has already set. The name is left as it
    // was, so a call to Name has to follow.
    ChartSeries& one = series[index];
    one.curve = curve;
    one.dashed = dashed;
    one.samples.clear();
    return one;
}

// The part is null, "real" or "imaginary". With one curve its first letter picks the whole name,
// "Real"; with two it is appended, as in "Value 1 real".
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
    // The last finite phase, carried across gaps so that unwrapping goes on from before them. It
    // is NaN until there is one, which leaves the first phase as it is.
    double previous = NAN;
    for (const CurvePoint& point : points) {
        ChartSample sample{point.frequency, PhaseDegrees(point.value), point.line};
        sample.gap = !std::isfinite(point.frequency) || !IsFinite(point.value);
        // This tests the value alone: a point with a finite value but no finite frequency is a
        // gap, yet still moves previous on.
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
    // The delay is minus the slope of phase over angular frequency: a fall of 3.6° over 10 MHz is
    // a hundredth of a turn in 1e7 Hz, which is 1 ns.
    const double radians = (phaseB - phaseA) * (std::numbers::pi / 180.0);
    const double omega = 2.0 * std::numbers::pi * (frequencyB - frequencyA);
    return -radians / omega * 1e9;
}

/// Unwrapped phase in place turned into group delay over an aperture of
/// steps: the slope between the points steps / 2 before and the rest after,
/// each end moved towards the point past the curve's ends and past gaps.
void GroupDelaySamples(ChartSeries& series, std::size_t steps)
{
    std::vector<ChartSample>& samples = series.samples;
    const std::size_t count = samples.size();
    // An odd aperture puts the extra step after the point: 5 steps reach 2 back and 3 ahead. With
    // 1 step the last point has both ends on itself and becomes a gap.
    const std::size_t before = steps / 2;
    const std::size_t after = steps - before;
    // The phases are overwritten as the delays are written: each delay reads
    // phases up to `before` points back, kept here in a ring.
    std::vector<double> phases(before + 1, NAN);
    // Slots repeat every before + 1 points: with before = 2, point 7 finds phases 5 and 6 in slots
    // 2 and 0. An index further back would read a newer point's phase.
    const auto phaseAt = [&](std::size_t index, std::size_t current) {
        return index < current ? phases[index % phases.size()] : samples[index].y;
    };
    // An earlier sample's gap flag already describes its delay, so a gap in its phase is kept as
    // NaN in the ring.
    const auto gapAt = [&](std::size_t index, std::size_t current) {
        return index < current ? std::isnan(phases[index % phases.size()]) : samples[index].gap;
    };
    for (std::size_t i = 0; i < count; ++i) {
        ChartSample& sample = samples[i];
        double delay = NAN;
        if (!sample.gap) {
            std::size_t first = i >= before ? i - before : 0;
            std::size_t last = std::min(count - 1, i + after);
            while (first < i && gapAt(first, i))
                ++first;
            while (last > i && samples[last].gap)
                --last;
            if (first != last)
                delay = DelayNs(samples[first].x, phaseAt(first, i), samples[last].x, phaseAt(last, i));
        }
        // The phase must go into the ring before sample.y is overwritten, or later points would
        // take a delay for a phase.
        phases[i % phases.size()] = sample.gap ? NAN : sample.y;
        sample.y = delay;
        sample.gap = !std::isfinite(delay);
    }
}

} // namespace

// A percentage is taken of the curve's steps, not of its hertz: 5 % of 201 points is 10 of their
// 200 steps.
std::size_t ApertureSteps(const DelayAperture& aperture, std::size_t count)
{
    double steps = aperture.value;
    if (aperture.unit == DelayAperture::Unit::PercentOfSpan)
        steps = aperture.value / 100.0 * static_cast<double>(count > 0 ? count - 1 : 0);
    // Written as a negation so that NaN also gives 1, as zero and negative values do.
    if (!(steps >= 1.0))
        return 1;
    // Past the curve's length the ends stop at the curve's ends anyway.
    return static_cast<std::size_t>(std::min(std::round(steps), static_cast<double>(std::max<std::size_t>(count, 1))));
}

std::vector<ChartSeries> ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options)
{
    std::vector<ChartSeries> series;
    ComputeSeries(curves, kind, options, series);
    return series;
}

void ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options,
                   std::vector<ChartSeries>& series)
{
    // A count other than 1 or 2 gives no series at all.
    const int curveCount = curves.curveCount == 2 ? 2 : curves.curveCount == 1 ? 1 : 0;
    const std::size_t perCurve = kind == ChartKind::RealImaginary ? 2 : 1;
    // The vector gets its full size before references into it are taken; growing it inside the
    // loop could leave first and second dangling. Series that remain keep their sample buffers for
    // reuse.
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
                ChartSample sample{point.frequency, MagnitudeDecibels(point.value), point.line};
                sample.gap = !std::isfinite(point.frequency) || !IsFinite(point.value);
                // An infinite level counts as clipped only when the point itself is finite;
                // otherwise the sample is a gap.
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
            // Unwrapped whatever options.unwrapPhase says: the 360° jump of a wrap would read as a
            // steep slope, and so as a false delay.
            PhaseSamples(points, true, first);
            GroupDelaySamples(first, ApertureSteps(options.delayAperture, points.size()));
            break;
        case ChartKind::RealImaginary: {
            Name(first, curves, kind, curve, L"real");
            ChartSeries& second = Reset(series, index + 1, curve, true);
            Name(second, curves, kind, curve, L"imaginary");
            second.samples.reserve(points.size());
            for (const CurvePoint& point : points) {
                const bool frequencyGap = !std::isfinite(point.frequency);
                ChartSample real{point.frequency, point.value.real(), point.line};
                // The two parts have separate gaps: an imaginary part that is NaN breaks the
                // dashed series but not the real one.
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
                // Here x is the real part, so a frequency that is not finite makes no gap.
                ChartSample sample{point.value.real(), point.value.imag(), point.line};
                sample.gap = !IsFinite(point.value);
                first.samples.push_back(sample);
            }
            break;
        }
    }
}
