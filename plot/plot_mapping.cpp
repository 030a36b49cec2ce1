/*
 * Turns data values into device pixels and back by a linear scale per axis, worked out once in the
 * constructor, so that DataX and DataY undo X and Y.
 */
#include "plot/plot_mapping.h"

#include <algorithm>

PlotMapping::PlotMapping(PlotRect area, AxisRange x, AxisRange y)
    : m_area(area), m_x(x), m_y(y)
{
    const double xSpan = x.high - x.low;
    const double ySpan = y.high - y.low;
    // A range without span gets scale 0: finite values then land on the left or bottom edge, and
    // the way back yields the range's low end instead of dividing by zero.
    m_xScale = xSpan != 0.0 ? area.width / xSpan : 0.0;
    m_yScale = ySpan != 0.0 ? area.height / ySpan : 0.0;
}

double PlotMapping::X(double dataX) const
{
    return m_area.left + (dataX - m_x.low) * m_xScale;
}

double PlotMapping::Y(double dataY) const
{
    return m_area.top + m_area.height - (dataY - m_y.low) * m_yScale;
}

double PlotMapping::DataX(double px) const
{
    return m_xScale != 0.0 ? m_x.low + (px - m_area.left) / m_xScale : m_x.low;
}

double PlotMapping::DataY(double py) const
{
    return m_yScale != 0.0 ? m_y.low + (m_area.top + m_area.height - py) / m_yScale : m_y.low;
}

const PlotRect& PlotMapping::Area() const
{
    return m_area;
}

const AxisRange& PlotMapping::XRange() const
{
    return m_x;
}

const AxisRange& PlotMapping::YRange() const
{
    return m_y;
}

PlotMapping SmithMapping(PlotRect area)
{
    // An area 300 wide and 200 high gives side 200, moved right by 50; a negative size gives side
    // 0.
    const double side = std::max(0.0, std::min(area.width, area.height));
    const PlotRect square{area.left + (area.width - side) / 2.0, area.top + (area.height - side) / 2.0, side, side};
    return PlotMapping(square, {-1.0, 1.0}, {-1.0, 1.0});
}
