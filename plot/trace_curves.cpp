#include "plot/trace_curves.h"

TraceCurves CurvesFromDataLines(std::span<const DataLineValues> lines, int factor)
{
    TraceCurves curves;
    CurvesFromDataLines(lines, factor, curves);
    return curves;
}

void CurvesFromDataLines(std::span<const DataLineValues>, int, TraceCurves& curves)
{
    curves.curveCount = 0;
    curves.curves[0].clear();
    curves.curves[1].clear();
}
