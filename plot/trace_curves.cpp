/*
 * Converts data lines and traces to curves of points, and curves back to a trace. Data lines hold
 * one value each, so with two values per frequency they alternate between the curves;
 * TraceOfCurves joins the two again when their frequencies agree. Functions that fill a caller's
 * object clear its vectors first, which keeps their capacity for the next call.
 */
#include "plot/trace_curves.h"

TraceCurves CurvesFromDataLines(std::span<const DataLineValues> lines, int factor)
{
    TraceCurves curves;
    CurvesFromDataLines(lines, factor, curves);
    return curves;
}

void CurvesFromDataLines(std::span<const DataLineValues> lines, int factor, TraceCurves& curves)
{
    // The factor is a divisor below and bounds the index into two curves: 0 would divide by zero
    // and 3 would reach past the array.
    if (factor != 2)
        factor = 1;
    curves.curves[0].clear();
    curves.curves[1].clear();
    bool frequencyRead = false;  // the frequency of the pair's first line
    for (const DataLineValues& values : lines) {
        // The flag holds until the next line with a frequency. An unreadable first line therefore
        // drops its second line too, while an unreadable second line leaves the first one's point
        // in place.
        if (values.carriesFrequency)
            frequencyRead = values.readable;
        if (!values.readable || !frequencyRead)
            continue;
        const std::size_t curve = values.dataLine == 0 ? 0 : (values.dataLine - 1) % static_cast<std::size_t>(factor);
        curves.curves[curve].push_back({values.frequency, {values.realPart, values.imagPart}, values.line,
                                        values.dataLine});
    }
    // With factor 2 the count is 2 even when one of the curves is empty.
    const bool any = !curves.curves[0].empty() || !curves.curves[1].empty();
    curves.curveCount = any ? factor : 0;
}

void CurvesFromTrace(const ExchangeTrace& trace, std::size_t firstLine, TraceCurves& curves)
{
    curves.curves[0].clear();
    curves.curves[1].clear();
    curves.curveCount = 0;
    const int factor = trace.valuesPerFrequency;
    const std::size_t count = trace.frequencies.size();
    if ((factor != 1 && factor != 2) || count == 0)
        return;
    // The lengths are checked before the first point is added, so a trace that does not fit leaves
    // the curves empty.
    for (int k = 0; k < factor; ++k)
        if (trace.values[k].size() != count)
            return;
    const auto step = static_cast<std::size_t>(factor);
    for (std::size_t k = 0; k < step; ++k) {
        std::vector<CurvePoint>& curve = curves.curves[k];
        curve.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t dataLine = i * step + k;  // 0-based
            curve.push_back({trace.frequencies[i], trace.values[k][i], firstLine + dataLine, dataLine + 1});
        }
    }
    curves.curveCount = factor;
}

void TraceOfCurves(const TraceCurves& curves, ExchangeTrace& trace)
{
    trace.frequencies.clear();
    trace.values[0].clear();
    trace.values[1].clear();
    trace.valuesPerFrequency = 1;
    if (curves.curveCount == 0)
        return;
    const std::vector<CurvePoint>& first = curves.curves[0];
    const std::vector<CurvePoint>& second = curves.curves[1];
    // One point missing from either curve is enough to give up the pairing, since point i must
    // mean the same frequency in both.
    bool pairs = curves.curveCount == 2 && second.size() == first.size();
    for (std::size_t i = 0; pairs && i < first.size(); ++i)
        pairs = second[i].frequency == first[i].frequency;
    trace.valuesPerFrequency = pairs ? 2 : 1;
    trace.frequencies.reserve(first.size());
    trace.values[0].reserve(first.size());
    for (const CurvePoint& point : first) {
        trace.frequencies.push_back(point.frequency);
        trace.values[0].push_back(point.value);
    }
    if (pairs) {
        trace.values[1].reserve(second.size());
        for (const CurvePoint& point : second)
            trace.values[1].push_back(point.value);
    }
}
