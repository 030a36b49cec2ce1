#pragma once

#include <cstdint>
#include <string>

// The charts the plot draws a trace as.

enum class ChartKind : std::uint8_t { LogMagnitude, Phase, GroupDelay, RealImaginary, Vswr, Smith };

/// Every kind, in the order the chart bar offers them.
inline constexpr ChartKind kAllChartKinds[] = {ChartKind::LogMagnitude, ChartKind::Phase,
                                               ChartKind::GroupDelay,   ChartKind::RealImaginary,
                                               ChartKind::Vswr,         ChartKind::Smith};

/// "Log magnitude", "Phase", "Group delay", "Real/Imaginary", "VSWR", "Smith chart".
std::wstring ChartKindName(ChartKind kind);
/// The value axis's unit: "dB", "°", "ns"; empty for the others.
std::wstring ChartValueUnit(ChartKind kind);
/// The value axis's title with its unit: "Magnitude (dB)", "Phase (°)",
/// "Unwrapped phase (°)", "Group delay (ns)", "Real, imaginary", "VSWR";
/// empty for the Smith chart, which has no value axis.
std::wstring ChartValueTitle(ChartKind kind, bool unwrappedPhase);
/// Whether the chart's horizontal axis is the frequency: all but the Smith chart.
bool ChartHasFrequencyAxis(ChartKind kind);
