#pragma once

#include "plot/chart_series.h"
#include "plot/plot_mapping.h"

#include <vector>

/// A point in device pixels.
struct PixelPoint {
    double x = 0.0, y = 0.0;
};

/// A series as pixel polylines: one per run between gaps; clipped samples
/// pinned to the area's edge; each run reduced to at most first, min, max,
/// last per pixel column (x rounded down) when it has more than 2 points per
/// column (frequency charts only; the Smith chart keeps every point: pass
/// decimateByColumn = false). out.size() becomes the count of polylines; out
/// is reused between calls, its polylines keeping their room.
void BuildPolylines(const ChartSeries& series, const PlotMapping& mapping, bool decimateByColumn,
                    std::vector<std::vector<PixelPoint>>& out);
