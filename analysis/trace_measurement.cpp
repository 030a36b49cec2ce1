/*
 * Finds the lowest and highest dB points of a trace's first value, decides which of them is the
 * feature, and measures how wide it is at a given number of dB from it. MeasureTrace checks its
 * input, makes the dB curve, picks peak or notch by distance from the median and hands that point
 * to BandwidthAround, which walks outward on both sides to the nearest crossing. BandwidthText
 * then puts the figures into words. Nothing is kept between calls, and a failed check comes back
 * as a Refusal with its message.
 */
#include "analysis/trace_measurement.h"

#include "analysis/marker_search.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Whether a point's value is at or beyond the level, seen from the centre.
bool Beyond(double value, double level, ExtremumKind kind)
{
    return kind == ExtremumKind::Peak ? value <= level : value >= level;
}

/// The frequency where the curve crosses the level between the inner point
/// (not beyond it) and the outer one (at or beyond it), linear in dB. A point
/// at -inf dB puts the crossing at the other point, as the line's limit.
double Crossing(const DecibelCurve& curve, std::size_t inner, std::size_t outer, double level)
{
    const double innerDb = curve.decibels[inner];
    const double outerDb = curve.decibels[outer];
    // A notch's inner point can be at -inf, and the fraction below would then be infinity over
    // infinity, which is not a number.
    if (std::isinf(innerDb))
        return curve.frequencies[outer];
    if (std::isinf(outerDb))
        return curve.frequencies[inner];
    // With 0 dB at 1.0 GHz inside, -4 dB at 1.1 GHz outside and a level of -3 dB, the fraction is
    // 0.75 and the crossing 1.075 GHz. Towards lower frequencies the frequency step is negative,
    // so the same formula serves both sides.
    const double fraction = (level - innerDb) / (outerDb - innerDb);
    return curve.frequencies[inner] + fraction * (curve.frequencies[outer] - curve.frequencies[inner]);
}

// Takes a copy because nth_element reorders it, while the curve must keep its points beside their
// frequencies. Needs at least one value.
double Median(std::vector<double> values)
{
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    // After nth_element nothing before the middle is larger than it, so the largest there is the
    // other middle value: -7, -5, -3, -1 give -3 and -5, hence -4.
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return lower == upper ? upper : (lower + upper) / 2.0;
}

/// How far b lies from a, 0 when they are equal (two -inf among them).
double Distance(double a, double b)
{
    return a == b ? 0.0 : std::fabs(a - b);
}

Verdict CheckDecibels(double decibels)
{
    // Put as a negation so that NaN, which fails each comparison, is refused too.
    if (!(decibels > 0.0 && std::isfinite(decibels)))
        return Refusal{L"the bandwidth's level must be a number of dB above 0, not " + FormatShortest(decibels)};
    return Passed{};
}

}  // namespace

Outcome<Bandwidth> BandwidthAround(const DecibelCurve& curve, std::size_t index, double decibels, ExtremumKind kind)
{
    const std::size_t count = curve.decibels.size();
    // This also refuses an empty curve, where no index is below the count. The message counts
    // points from 1.
    if (index >= count || curve.frequencies.size() != count)
        return Refusal{L"no point " + FormatDecimal(static_cast<long long>(index + 1)) + L" in a curve of " +
                       FormatDecimal(static_cast<long long>(count))};
    const Verdict level = CheckDecibels(decibels);
    if (!level)
        return Refusal{level.error()};
    // Equal neighbours and NaN are refused as well as falling frequencies.
    for (std::size_t i = 1; i < count; ++i)
        if (!(curve.frequencies[i] > curve.frequencies[i - 1]))
            return Refusal{L"the frequencies must increase: " + FrequencyText(curve.frequencies[i]) + L" follows " +
                           FrequencyText(curve.frequencies[i - 1])};

    Bandwidth bandwidth;
    bandwidth.centre = curve.frequencies[index];
    // For 3 dB, a peak at -1 dB has its level at -4 dB and a notch at -40 dB has it at -37 dB.
    bandwidth.level = kind == ExtremumKind::Peak ? curve.decibels[index] - decibels : curve.decibels[index] + decibels;
    // At a level of -inf the comparisons in Beyond would still hold, for a notch at any neighbour,
    // and report crossings that do not exist.
    if (!std::isfinite(bandwidth.level))
        return bandwidth;
    // The walk stops at the first point beyond the level, so the point before it is the inner end
    // for Crossing. Dips farther out do not count.
    for (std::size_t i = index; i > 0; --i)
        if (Beyond(curve.decibels[i - 1], bandwidth.level, kind)) {
            bandwidth.lower = Crossing(curve, i, i - 1, bandwidth.level);
            break;
        }
    for (std::size_t i = index; i + 1 < count; ++i)
        if (Beyond(curve.decibels[i + 1], bandwidth.level, kind)) {
            bandwidth.upper = Crossing(curve, i, i + 1, bandwidth.level);
            break;
        }
    if (bandwidth.lower && bandwidth.upper) {
        bandwidth.bandwidth = *bandwidth.upper - *bandwidth.lower;
        // The width is 0 when both neighbours of a peak are at -inf: each crossing then falls on
        // the centre, and Q stays absent instead of dividing by 0.
        if (*bandwidth.bandwidth > 0.0)
            bandwidth.q = bandwidth.centre / *bandwidth.bandwidth;
    }
    return bandwidth;
}

Outcome<TraceMeasurement> MeasureTrace(const ExchangeTrace& trace, double decibels)
{
    // The trace check comes first and assures at least one point, which the extremes and the
    // median below rely on.
    for (const Verdict& check : {CheckIncreasingTrace(trace, L"the trace"), CheckDecibels(decibels)})
        if (!check)
            return Refusal{check.error()};
    const DecibelCurve curve = DecibelCurveOf(trace, 0);
    const std::size_t minimum = *MinimumIndex(curve);
    const std::size_t maximum = *MaximumIndex(curve);
    TraceMeasurement measurement;
    measurement.minDb = curve.decibels[minimum];
    measurement.minFrequency = curve.frequencies[minimum];
    measurement.maxDb = curve.decibels[maximum];
    measurement.maxFrequency = curve.frequencies[maximum];
    const double median = Median(curve.decibels);
    // With a median of -1 dB, a maximum of 0 and a minimum of -20, the distances are 1 and 19: a
    // notch. A tie goes to the peak.
    const bool peak = Distance(median, measurement.maxDb) >= Distance(median, measurement.minDb);
    measurement.kind = peak ? ExtremumKind::Peak : ExtremumKind::Notch;
    Outcome<Bandwidth> bandwidth = BandwidthAround(curve, peak ? maximum : minimum, decibels, measurement.kind);
    if (!bandwidth)
        return Refusal{bandwidth.error()};
    measurement.bandwidth = std::move(bandwidth).value();
    return measurement;
}

const wchar_t* ExtremumKindName(ExtremumKind kind)
{
    return kind == ExtremumKind::Peak ? L"peak" : L"notch";
}

std::wstring BandwidthText(ExtremumKind kind, const Bandwidth& band, double decibels)
{
    std::wstring text = std::wstring(ExtremumKindName(kind)) + L" at " + FormatFrequencyWithUnit(band.centre) + L": " +
                        FormatShortest(decibels) + L" dB bandwidth ";
    if (band.bandwidth) {
        text += FormatFrequencyWithUnit(*band.bandwidth) + L" from " + FormatFrequencyWithUnit(*band.lower) + L" to " +
                FormatFrequencyWithUnit(*band.upper);
        text += band.q ? L", Q " + FormatSignificant(*band.q, 4) : std::wstring(L", Q not found");
    } else {
        // A lower crossing that was found means the upper one is missing. When both are missing,
        // only the side below is named.
        text += L"not found (no crossing " + std::wstring(band.lower ? L"above " : L"below ") +
                FormatFrequencyWithUnit(band.centre) + L")";
    }
    return text;
}
