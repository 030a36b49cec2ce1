#include "plot/axis_ticks.h"

double RoundStep(double, int)
{
    return 1.0;
}

AxisRange RoundedRange(double low, double high, int)
{
    return {low, high};
}

std::vector<AxisTick> FrequencyTicks(AxisRange, int)
{
    return {};
}

std::vector<AxisTick> ValueTicks(AxisRange, int)
{
    return {};
}

AxisRange DataRange(const std::vector<ChartSeries>&, bool)
{
    return {};
}
