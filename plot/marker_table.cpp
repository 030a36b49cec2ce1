/*
 * Works out what each trace reads at each marker's frequency and turns such readings into text.
 * ComputeMarkerTable calls SeriesAt for every series of every trace, with the edited trace first
 * because the others' deltas are taken against its readings in the same row, and the first
 * marker's row before the rest, which are compared with it. SeriesAt finds the pair of points
 * around the frequency and interpolates between their samples.
 */
#include "plot/marker_table.h"

#include "core/number_format.h"

#include <algorithm>
#include <cmath>

namespace {

/// The sample's reading, when it can be drawn at all.
std::optional<SeriesReading> ReadingOf(const ChartSample& sample)
{
    if (sample.gap)
        return std::nullopt;
    return SeriesReading{sample.x, sample.y};
}

/// Linear between two samples, at the share t of the way from a to b.
std::optional<SeriesReading> Between(const ChartSample& a, const ChartSample& b, double t)
{
    // A clipped end is infinite, and a line to it has no value in between.
    if (a.gap || b.gap || a.clipped || b.clipped)
        return std::nullopt;
    return SeriesReading{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

/// The reading at frequency between points i and i + 1, if they hold it.
std::optional<SeriesReading> InPair(const ChartSeries& series, const std::vector<CurvePoint>& points, std::size_t i,
                                    double frequency, bool& held)
{
    const double low = points[i].frequency;
    const double high = points[i + 1].frequency;
    held = low <= frequency && frequency <= high;
    if (!held)
        return std::nullopt;
    // Exact hits come first: a clipped sample can be read only this way, and two points of equal
    // frequency end here, before high - low would divide by zero.
    if (frequency == low)
        return ReadingOf(series.samples[i]);
    if (frequency == high)
        return ReadingOf(series.samples[i + 1]);
    return Between(series.samples[i], series.samples[i + 1], (frequency - low) / (high - low));
}

double WrappedDegrees(double degrees)
{
    // remainder gives -180 to 180 with both ends possible: 190 becomes -170, while 540 gives -180
    // and is moved to 180.
    double wrapped = std::remainder(degrees, 360.0);
    if (wrapped <= -180.0)
        wrapped += 360.0;
    return wrapped;
}

} // namespace

std::optional<SeriesReading> SeriesAt(const ChartSeries& series, const std::vector<CurvePoint>& points,
                                      double frequency)
{
    const std::size_t count = std::min(series.samples.size(), points.size());
    if (count == 0 || !std::isfinite(frequency))
        return std::nullopt;
    if (count == 1)
        return points[0].frequency == frequency ? ReadingOf(series.samples[0]) : std::nullopt;
    // The usual curve rises in frequency: its pair found by halving. Any other
    // order is walked from the start.
    const auto end = points.begin() + static_cast<std::ptrdiff_t>(count);
    const auto above = std::lower_bound(points.begin(), end, frequency,
                                        [](const CurvePoint& point, double f) { return point.frequency < f; });
    std::size_t guess = static_cast<std::size_t>(above - points.begin());
    // The pair starts one before the first point not below frequency. With 5 points and a
    // frequency between points 2 and 3, above is at 3 and guess becomes 2; past the end, above is
    // at 5 and guess stops at 3, the last pair.
    guess = guess == 0 ? 0 : std::min(guess - 1, count - 2);
    bool held = false;
    std::optional<SeriesReading> reading = InPair(series, points, guess, frequency, held);
    // A higher point just before guess shows that the curve does not rise there, so an earlier
    // pair may hold the frequency and the walk decides.
    if (held && (guess == 0 || points[guess - 1].frequency <= points[guess].frequency))
        return reading;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        reading = InPair(series, points, i, frequency, held);
        if (held)
            return reading;
    }
    return std::nullopt;
}

std::optional<double> NearestPointFrequency(const std::vector<CurvePoint>& points, double frequency)
{
    std::optional<double> nearest;
    for (const CurvePoint& point : points) {
        // The strict comparison keeps the first of two equally near points.
        if (std::isfinite(point.frequency) &&
            (!nearest || std::abs(point.frequency - frequency) < std::abs(*nearest - frequency)))
            nearest = point.frequency;
    }
    return nearest;
}

void ComputeMarkerTable(std::span<const ChartTrace> traces, ChartKind kind, const ChartOptions& options,
                        std::span<const double> frequencies, MarkerTable& table)
{
    table.firstReading.resize(traces.size() + 1);
    std::size_t readings = 0;
    for (std::size_t t = 0; t < traces.size(); ++t) {
        // Traces of 2, 1 and 2 series start at 0, 2 and 3, with 5 as the end.
        table.firstReading[t] = readings;
        readings += traces[t].series->size();
    }
    table.firstReading[traces.size()] = readings;
    table.rows.resize(frequencies.size());
    const bool wrapDelta = kind == ChartKind::Phase && !options.unwrapPhase;
    for (std::size_t m = 0; m < frequencies.size(); ++m) {
        MarkerTableRow& row = table.rows[m];
        row.frequency = frequencies[m];
        // Clears the values of an earlier call as well.
        row.readings.assign(readings, MarkerReading{});
        for (std::size_t t = 0; t < traces.size(); ++t) {
            const std::vector<ChartSeries>& series = *traces[t].series;
            for (std::size_t s = 0; s < series.size(); ++s) {
                MarkerReading& reading = row.readings[table.firstReading[t] + s];
                reading.at = SeriesAt(series[s], traces[t].curves->curves[series[s].curve & 1], frequencies[m]);
                // A series with no counterpart in the edited trace gets no delta.
                if (t == 0 || kind == ChartKind::Smith || !reading.at || s >= traces[0].series->size())
                    continue;
                const MarkerReading& edited = row.readings[s];
                if (!edited.at || !std::isfinite(edited.at->y) || !std::isfinite(reading.at->y))
                    continue;
                const double delta = reading.at->y - edited.at->y;
                // From 170 to -170 degrees the plain difference is -340; wrapped it is 20.
                reading.delta = wrapDelta ? WrappedDegrees(delta) : delta;
            }
        }
        row.frequencyFromFirst = frequencies[m] - frequencies[0];
        row.valueFromFirst.reset();
        if (!traces.empty() && readings > 0) {
            const MarkerReading& here = row.readings[0];
            // Row 0 is filled by the first pass, where it is compared with itself.
            const MarkerReading& first = table.rows[0].readings[0];
            if (here.at && first.at && std::isfinite(here.at->y) && std::isfinite(first.at->y))
                row.valueFromFirst = wrapDelta ? WrappedDegrees(here.at->y - first.at->y) : here.at->y - first.at->y;
        }
    }
}

std::wstring ChartValueText(ChartKind kind, double value, bool sign)
{
    int decimals = 2;
    const wchar_t* unit = L"";
    switch (kind) {
    case ChartKind::LogMagnitude: unit = L" dB"; break;
    case ChartKind::Phase: unit = L"\u00B0"; break;
    case ChartKind::GroupDelay: decimals = 3; unit = L" ns"; break;
    case ChartKind::RealImaginary:
    case ChartKind::Smith: decimals = 4; break;
    case ChartKind::Vswr: break;
    }
    std::wstring text;
    // A negative value brings its own minus from the formatting; zero and NaN get no sign.
    if (sign && value > 0)
        text += L"+";
    if (std::isinf(value))
        text += value < 0 ? L"-inf" : L"inf";
    else
        AppendFixed(text, value, decimals);
    return text + unit;
}

std::wstring SmithReadingText(const SeriesReading& reading)
{
    std::wstring text;
    AppendFixed(text, reading.x, 4);
    // The sign stands in the text before j, so the number itself is written without one.
    text += std::signbit(reading.y) ? L" - j" : L" + j";
    AppendFixed(text, std::abs(reading.y), 4);
    return text;
}
