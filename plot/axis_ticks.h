#pragma once

#include "plot/chart_series.h"

#include <string>
#include <vector>

/// A tick of an axis: its value and its label.
struct AxisTick {
    double value = 0.0;
    std::wstring label;
};

/// The values an axis spans.
struct AxisRange {
    double low = 0.0;
    double high = 1.0;
};

/// The round step (1, 2 or 5 times a power of ten) that divides span into at
/// most maxTicks steps.
double RoundStep(double span, int maxTicks);
/// The range widened to whole steps; a zero span widened around the value.
AxisRange RoundedRange(double low, double high, int maxTicks);
/// Ticks at round steps with labels in one engineering unit for the whole
/// axis: "1.5 GHz", "500 MHz", "0 Hz".
std::vector<AxisTick> FrequencyTicks(AxisRange range, int maxTicks);
/// Ticks at round steps with plain decimal labels of the step's precision:
/// "-20", "0.5"; never "-0" and never an exponent.
std::vector<AxisTick> ValueTicks(AxisRange range, int maxTicks);
/// The range of the finite, unclipped samples' x (xAxis) or y; {0, 1} when none.
AxisRange DataRange(const std::vector<ChartSeries>& series, bool xAxis);
