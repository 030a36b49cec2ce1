#pragma once

#include "plot/chart_series.h"
#include "plot/plot_mapping.h"

#include <vector>

/// A series as pixel polylines: one per run between gaps (a run may be a
/// single point); clipped samples pinned to the area's edge. With
/// decimateByColumn (frequency charts; the Smith chart keeps every point) a
/// pixel column (x rounded down) of more than four consecutive points keeps
/// only its first, lowest, highest and last, which draw the same envelope. out.size() becomes the count of polylines; out
/// is reused between calls, its polylines keeping their room.
void BuildPolylines(const ChartSeries& series, const PlotMapping& mapping, bool decimateByColumn,
                    std::vector<std::vector<PixelPoint>>& out);
