#include "plot/trace_curves.h"

TraceCurves CurvesFromDataLines(std::span<const DataLineValues> lines, int factor)
{
    TraceCurves curves;
    CurvesFromDataLines(lines, factor, curves);
    return curves;
}

void CurvesFromDataLines(std::span<const DataLineValues> lines, int factor, TraceCurves& curves)
{
    if (factor != 2)
        factor = 1;
    curves.curves[0].clear();
    curves.curves[1].clear();
    bool frequencyRead = false;  // the frequency of the pair's first line
    for (const DataLineValues& values : lines) {
        if (values.carriesFrequency)
            frequencyRead = values.readable;
        if (!values.readable || !frequencyRead)
            continue;
        const std::size_t curve = values.dataLine == 0 ? 0 : (values.dataLine - 1) % static_cast<std::size_t>(factor);
        curves.curves[curve].push_back({values.frequency, {values.realPart, values.imagPart}, values.line,
                                        values.dataLine});
    }
    const bool any = !curves.curves[0].empty() || !curves.curves[1].empty();
    curves.curveCount = any ? factor : 0;
}
