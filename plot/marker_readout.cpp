#include "plot/marker_readout.h"

std::wstring MarkerReadout(const TraceCurves&, ChartKind, const ChartOptions&, std::size_t)
{
    return {};
}

std::optional<SampleRef> NearestSample(const std::vector<ChartSeries>&, const PlotMapping&, double, double, double)
{
    return std::nullopt;
}

std::optional<std::size_t> SampleOnLine(const ChartSeries&, std::size_t)
{
    return std::nullopt;
}
