#include "plot/chart_series.h"

std::vector<ChartSeries> ComputeSeries(const TraceCurves& curves, ChartKind kind, const ChartOptions& options)
{
    std::vector<ChartSeries> series;
    ComputeSeries(curves, kind, options, series);
    return series;
}

void ComputeSeries(const TraceCurves&, ChartKind, const ChartOptions&, std::vector<ChartSeries>& series)
{
    series.clear();
}
