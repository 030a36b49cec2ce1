#pragma once

#include "plot/chart_series.h"

#include <functional>
#include <string>
#include <string_view>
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

/// The width of a label as the chart's font draws it, in the chart's units
/// (device-independent pixels).
using LabelWidth = std::function<double(std::wstring_view)>;

/// How far apart the labelled ticks of an axis stand, in pixels: about
/// target; never closer than minimum, which on an axis of measured labels is
/// the least room between neighbouring labels.
struct TickSpacing {
    double target = 80.0;
    double minimum = 0.0;
};

/// The round step (1, 2 or 5 times a power of ten) that divides span into at
/// most maxTicks steps.
double RoundStep(double span, int maxTicks);
/// The next round step after step: 1 -> 2 -> 5 -> 10.
double NextRoundStep(double step);
/// The round step whose ticks stand nearest target pixels apart (by ratio)
/// when span is drawn over length pixels.
double NearestRoundStep(double span, double length, double target);
/// The range widened to whole steps; a zero span widened around the value.
AxisRange RoundedRange(double low, double high, int maxTicks);

/// Ticks at origin + k * step within range, labelled as value / unitScale
/// with as many decimals as step and origin need: "-20", "0.25", "1.5".
/// Never "-0", never an exponent; none for a range or step that is not
/// finite or more than 1000 ticks.
std::vector<AxisTick> TicksAtStep(AxisRange range, double step, double origin = 0.0, double unitScale = 1.0);
/// The ticks of an axis of length pixels that a reader can take in: from the
/// round step nearest spacing.target (or from step when it is above 0: its
/// multiples by 1, 2, 5, 10, ...), made coarser until the ticks stand at
/// least spacing.minimum apart or, with labelWidth (labels side by side, as
/// on a frequency axis), until spacing.minimum is left between neighbouring
/// labels.
std::vector<AxisTick> ReadableTicks(AxisRange range, double length, TickSpacing spacing, double unitScale = 1.0,
                                    const LabelWidth& labelWidth = {}, double step = 0.0, double origin = 0.0);

/// The unit of a frequency axis: the largest of GHz, MHz, kHz and Hz in which
/// the axis's largest frequency is 1 or more.
struct FrequencyAxisUnit {
    double hertz = 1.0;
    std::wstring name;  // "GHz"
};
FrequencyAxisUnit FrequencyAxisUnitOf(AxisRange range);
/// Ticks at round steps with labels in one engineering unit for the whole
/// axis: "1.5 GHz", "500 MHz", "0 Hz".
std::vector<AxisTick> FrequencyTicks(AxisRange range, int maxTicks);
/// Ticks at round steps with plain decimal labels of the step's precision:
/// "-20", "0.5"; never "-0" and never an exponent.
std::vector<AxisTick> ValueTicks(AxisRange range, int maxTicks);

/// What a frequency axis spans, in its unit with the decimals that tell a
/// thousandth of the span apart: "Start 1.000 GHz", "Stop 5.900 GHz",
/// "Centre 3.450 GHz", "Span 4.900 GHz" (the span in its own unit), and
/// start to stop where little room is left: "1.000 - 5.900 GHz".
struct FrequencySpanTexts {
    std::wstring start;
    std::wstring stop;
    std::wstring centre;
    std::wstring span;
    std::wstring startToStop;
};
FrequencySpanTexts FrequencySpanTextsOf(AxisRange range);
