#pragma once

#include "plot/axis_ticks.h"

/// A point in device pixels.
struct PixelPoint {
    double x = 0.0, y = 0.0;
};

/// The plot area in device pixels.
struct PlotRect {
    double left = 0, top = 0, width = 0, height = 0;
};

/// Data <-> pixel for one chart area: y grows upward in data, downward in pixels.
class PlotMapping {
public:
    PlotMapping(PlotRect area, AxisRange x, AxisRange y);

    double X(double dataX) const;
    double Y(double dataY) const;
    double DataX(double px) const;
    double DataY(double py) const;

    const PlotRect& Area() const;
    const AxisRange& XRange() const;
    const AxisRange& YRange() const;

private:
    PlotRect m_area;
    AxisRange m_x;
    AxisRange m_y;
    double m_xScale = 1.0;  // pixels per data unit
    double m_yScale = 1.0;
};

/// The Smith chart's square area: the unit circle inscribed in area, centred.
PlotMapping SmithMapping(PlotRect area);
