#pragma once

#include "plot/axis_ticks.h"
#include "plot/plot_mapping.h"

#include <optional>

/// The ranges of both axes of a chart.
struct ChartRanges {
    AxisRange x;
    AxisRange y;
};

/// The zoom of a chart: none (the chart shows its whole extent) or the
/// ranges that a dragged rectangle or the wheel set. Each change says whether
/// it changed anything; a zoom past what a double resolves is refused, and on
/// the Smith chart (keepSquare) both spans stay equal, so the circles stay
/// round.
class ChartZoom {
public:
    /// The span one wheel notch towards the chart leaves of the one before.
    static constexpr double kWheelStep = 0.85;
    /// A dragged rectangle narrower or lower than this (pixels) zooms nowhere.
    static constexpr double kLeastDrag = 4.0;

    bool IsZoomed() const { return m_ranges.has_value(); }
    /// The zoomed ranges; nullopt while not zoomed.
    const std::optional<ChartRanges>& Ranges() const { return m_ranges; }

    /// Shows what the rectangle between two corners (pixels of mapping) covers.
    [[nodiscard]] bool ZoomToRectangle(const PlotMapping& mapping, PixelPoint corner, PixelPoint opposite,
                                       bool keepSquare);
    /// Narrows (notches above 0) or widens every span by kWheelStep a notch
    /// around the pixel at, whose data stays under it.
    [[nodiscard]] bool ZoomByWheel(const PlotMapping& mapping, PixelPoint at, double notches, bool keepSquare);
    /// Back to the whole chart.
    [[nodiscard]] bool Reset();

private:
    bool Set(ChartRanges ranges, bool keepSquare);

    std::optional<ChartRanges> m_ranges;
};
