/*
 * Walks the trace once, point by point, and weighs each value's decibels against the limits the
 * mask sets at that frequency. The same pass keeps the smallest margin seen and gathers
 * neighbouring failing points into stretches; the verdict is simply whether any stretch was found.
 */
#include "analysis/limit_check.h"

#include "analysis/decibel_curve.h"
#include "analysis/trace_check.h"

#include <algorithm>

Outcome<LimitCheck> CheckLimits(const ExchangeTrace& trace, const LimitMask& mask)
{
    const Verdict check = CheckTrace(trace, L"the trace");
    if (!check)
        return Refusal{check.error()};
    LimitCheck result;
    // Holds the first point of each value's open stretch, empty while that value is within its
    // limits.
    std::optional<std::size_t> stretchStart[2];
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        const LimitsHere limits = LimitsAt(mask, trace.frequencies[i]);
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const double decibels = MagnitudeDecibels(trace.values[k][i]);
            bool beyond = false;
            const auto weigh = [&](const std::optional<double>& limit, LimitSide side) {
                if (!limit)
                    return;
                // With an upper limit of -10 dB, -12 dB gives a margin of 2 and -7 dB gives -3.
                const double margin = side == LimitSide::Upper ? *limit - decibels : decibels - *limit;
                beyond = beyond || margin < 0.0;
                // Strictly less, so the earliest of equal margins stays.
                if (!result.worstMarginDb || margin < *result.worstMarginDb) {
                    result.worstMarginDb = margin;
                    result.worstMarginFrequency = trace.frequencies[i];
                    result.worstSide = side;
                    result.worstValue = k;
                }
            };
            weigh(limits.upperDb, LimitSide::Upper);
            weigh(limits.lowerDb, LimitSide::Lower);
            if (beyond && !stretchStart[k])
                stretchStart[k] = i;
            // A point without limits also ends a stretch, since beyond stays false there.
            if (!beyond && stretchStart[k]) {
                result.failing.push_back({k, *stretchStart[k], i - 1});
                stretchStart[k].reset();
            }
        }
    }
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        if (stretchStart[k])
            result.failing.push_back({k, *stretchStart[k], trace.frequencies.size() - 1});
    // Stretches were added as they closed, with the values mixed; a stable sort keeps each value's
    // own in point order.
    std::stable_sort(result.failing.begin(), result.failing.end(),
                     [](const FailingStretch& a, const FailingStretch& b) { return a.value < b.value; });
    result.pass = result.failing.empty();
    return result;
}
