/*
 * Turns a dragged rectangle or wheel notches, both in pixels, into data ranges for the two axes.
 * The zoom methods build candidate ranges through the caller's mapping and pass them to Set, which
 * squares them on request and stores them only when both axes are usable. A refused zoom leaves
 * the ranges held before.
 */
#include "plot/chart_zoom.h"

#include <algorithm>
#include <cmath>

namespace {

/// Both spans the larger one, around the same centres.
ChartRanges Squared(const ChartRanges& ranges)
{
    // x 0..4 with y 0..2 becomes y -1..3, so nothing selected is cut off.
    const double span = std::max(ranges.x.high - ranges.x.low, ranges.y.high - ranges.y.low);
    const double cx = (ranges.x.low + ranges.x.high) / 2.0;
    const double cy = (ranges.y.low + ranges.y.high) / 2.0;
    return {{cx - span / 2.0, cx + span / 2.0}, {cy - span / 2.0, cy + span / 2.0}};
}

/// Past what a double resolves, a zoom shows nothing more.
bool Usable(const AxisRange& range)
{
    // Also refuses an empty or reversed range.
    return std::isfinite(range.low) && std::isfinite(range.high) &&
           range.high - range.low > 1e-9 * std::max(std::abs(range.low), std::abs(range.high));
}

} // namespace

bool ChartZoom::ZoomToRectangle(const PlotMapping& mapping, PixelPoint corner, PixelPoint opposite, bool keepSquare)
{
    const double left = std::min(corner.x, opposite.x);
    const double right = std::max(corner.x, opposite.x);
    const double top = std::min(corner.y, opposite.y);
    const double bottom = std::max(corner.y, opposite.y);
    // The negated comparison refuses a NaN coordinate as well.
    if (!(right - left >= kLeastDrag) || !(bottom - top >= kLeastDrag))
        return false;
    // Pixels count downwards, so the bottom edge is the low y.
    return Set({{mapping.DataX(left), mapping.DataX(right)}, {mapping.DataY(bottom), mapping.DataY(top)}}, keepSquare);
}

bool ChartZoom::ZoomByWheel(const PlotMapping& mapping, PixelPoint at, double notches, bool keepSquare)
{
    if (notches == 0.0 || !std::isfinite(notches))
        return false;
    const double factor = std::pow(kWheelStep, notches);
    const double x = mapping.DataX(at.x);
    const double y = mapping.DataY(at.y);
    const AxisRange& xr = mapping.XRange();
    const AxisRange& yr = mapping.YRange();
    // With 0..10, the pointer at 4 and one notch, the ends become 0.6 and 9.1; 4 keeps its share
    // of the span.
    return Set({{x + (xr.low - x) * factor, x + (xr.high - x) * factor},
                {y + (yr.low - y) * factor, y + (yr.high - y) * factor}},
               keepSquare);
}

bool ChartZoom::Reset()
{
    if (!m_ranges)
        return false;
    m_ranges.reset();
    return true;
}

bool ChartZoom::Set(ChartRanges ranges, bool keepSquare)
{
    if (keepSquare)
        ranges = Squared(ranges);
    if (!Usable(ranges.x) || !Usable(ranges.y))
        return false;
    m_ranges = ranges;
    return true;
}
