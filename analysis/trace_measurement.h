#pragma once

#include "analysis/decibel_curve.h"
#include "analysis/outcome.h"

#include "core/exchange_trace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Marker measurements of a trace: its extremes, and the bandwidth around a
// peak or a notch. `measure` and the window's marker searches both use them.

enum class ExtremumKind : std::uint8_t {
    Peak,   // a maximum: the bandwidth is where the curve falls DB below it
    Notch,  // a minimum: the bandwidth is where the curve rises DB above it
};

/// The -DB bandwidth around a point. Crossings are found by linear
/// interpolation in dB between neighbouring points, the nearest to the centre
/// on each side; a point exactly at the level is a crossing.
struct Bandwidth {
    double centre = 0.0;              // Hz: the frequency of the point
    double level = 0.0;               // dB: the point's value - DB for a peak, + DB for a notch
    std::optional<double> lower;      // Hz; absent: no crossing below the centre
    std::optional<double> upper;      // Hz; absent: no crossing above the centre
    std::optional<double> bandwidth;  // upper - lower, when both are found
    std::optional<double> q;          // centre / bandwidth, when the bandwidth is found and above 0
};

/// The bandwidth around point `index` of the curve, DB (finite, above 0) below
/// it for a peak or above it for a notch. A point at -inf dB (a value of 0)
/// gives a level of -inf, which no curve crosses: no crossings. Refused: an
/// index outside the curve, DB not finite or not above 0, frequencies that do
/// not increase.
Outcome<Bandwidth> BandwidthAround(const DecibelCurve& curve, std::size_t index, double decibels, ExtremumKind kind);

/// What `measure` reports of a trace's first value.
struct TraceMeasurement {
    double minDb = 0.0;         // -inf for a value of 0
    double minFrequency = 0.0;  // Hz, the first point of the minimum
    double maxDb = 0.0;
    double maxFrequency = 0.0;  // Hz, the first point of the maximum
    /// Peak when the maximum lies at least as far from the median of the dB
    /// values as the minimum (a flat trace is a peak), else Notch.
    ExtremumKind kind = ExtremumKind::Peak;
    /// Around the maximum for a peak, the minimum for a notch.
    Bandwidth bandwidth;
};

/// The measurement of the trace's first value with a -DB bandwidth (3 by
/// default). Refused: a trace that CheckIncreasingTrace refuses, DB not finite
/// or not above 0.
Outcome<TraceMeasurement> MeasureTrace(const ExchangeTrace& trace, double decibels = 3.0);

/// "peak" or "notch".
const wchar_t* ExtremumKindName(ExtremumKind kind);
/// The bandwidth as `measure` tells it: "peak at 1.5 GHz: 3 dB bandwidth
/// 20 MHz from 1.49 GHz to 1.51 GHz, Q 75", or "... bandwidth not found (no
/// crossing below 1.5 GHz)".
std::wstring BandwidthText(ExtremumKind kind, const Bandwidth& band, double decibels);
