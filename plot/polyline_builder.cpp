#include "plot/polyline_builder.h"

void BuildPolylines(const ChartSeries&, const PlotMapping&, bool, std::vector<std::vector<PixelPoint>>& out)
{
    out.clear();
}
