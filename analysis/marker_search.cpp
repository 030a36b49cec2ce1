/*
 * Finds the points a marker can jump to on a decibel curve: the highest, the lowest, and the next
 * peak on either side. Peaks are judged by runs of equal values, not by single points, so a flat
 * top counts as one peak and is reported at its middle. The searches return an index into the
 * curve, or nothing where there is no such point.
 */
#include "analysis/marker_search.h"

#include <algorithm>
#include <iterator>

namespace {

/// A run of equal values, first and last point.
struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The run must be a whole one, as RunAt gives it. In -5, -3, -3, -5 the run 1 to 2 is a peak; a
// run touching either end of the curve is not, having no neighbour there to fall to.
bool IsPeak(const std::vector<double>& values, Run run)
{
    return run.first > 0 && run.last + 1 < values.size() && values[run.first - 1] < values[run.first] &&
        values[run.last + 1] < values[run.last];
}

/// The run of equal values that holds point i.
Run RunAt(const std::vector<double>& values, std::size_t i)
{
    Run run{i, i};
    while (run.first > 0 && values[run.first - 1] == values[i])
        --run.first;
    while (run.last + 1 < values.size() && values[run.last + 1] == values[i])
        ++run.last;
    return run;
}

std::size_t Middle(Run run)
{
    // Rounds down for an even length: a run from 3 to 6 gives 4.
    return run.first + (run.last - run.first) / 2;
}

}  // namespace

std::optional<std::size_t> MaximumIndex(const DecibelCurve& curve)
{
    if (curve.decibels.empty())
        return std::nullopt;
    // Of several equal maxima, max_element gives the first.
    return static_cast<std::size_t>(
        std::distance(curve.decibels.begin(), std::max_element(curve.decibels.begin(), curve.decibels.end())));
}

std::optional<std::size_t> MinimumIndex(const DecibelCurve& curve)
{
    if (curve.decibels.empty())
        return std::nullopt;
    return static_cast<std::size_t>(
        std::distance(curve.decibels.begin(), std::min_element(curve.decibels.begin(), curve.decibels.end())));
}

std::optional<std::size_t> NextPeakRight(const DecibelCurve& curve, std::size_t index)
{
    const std::vector<double>& values = curve.decibels;
    if (index >= values.size())
        return std::nullopt;
    // The runs that start right of index, one after the other.
    for (std::size_t i = RunAt(values, index).last + 1; i < values.size();) {
        // The search began past the whole run under index, so a marker on a flat top does not find
        // its own peak again.
        const Run run = RunAt(values, i);
        if (IsPeak(values, run))
            return Middle(run);
        i = run.last + 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> NextPeakLeft(const DecibelCurve& curve, std::size_t index)
{
    const std::vector<double>& values = curve.decibels;
    if (index >= values.size())
        return std::nullopt;
    // The runs that end left of index, from the nearest.
    for (std::size_t end = RunAt(values, index).first; end > 0;) {
        // Here end is one past the next run to test, so the loop stops at 0 before end - 1 could
        // wrap around.
        const Run run = RunAt(values, end - 1);
        if (IsPeak(values, run))
            return Middle(run);
        end = run.first;
    }
    return std::nullopt;
}
