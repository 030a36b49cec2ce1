#pragma once

#include "analysis/outcome.h"
#include "analysis/phase_keeping_interpolation.h"
#include "analysis/two_port_fixture.h"

#include "core/exchange_trace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Operations on a trace (`transform` and the window's Trace menu). Each works
// on every value of the trace (both values of a frequency when it has two),
// returns a new trace and leaves the one given as it is. The result keeps the
// trace's reference impedance and notes. Every operation refuses a trace that
// CheckTrace refuses, and a result with a value that is not finite, naming the
// first such frequency ("the result at 1.2 GHz is not a finite number").

enum class ReferenceArithmetic : std::uint8_t {
    Divide,    // x / r
    Subtract,  // x - r
    Add,       // x + r
    Multiply,  // x r
};

/// x combined with r, the reference's value at the same frequency: the
/// reference on the trace's frequencies by `rule` (ReferenceForTrace), its
/// one value serving each of the trace's, or value k serving value k
/// (CheckReferenceValues). Dividing by r = 0 is refused, naming the frequency:
/// "the reference is 0 at 1.2 GHz: nothing can be divided by it".
Outcome<ExchangeTrace> CombinedWithReference(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                             ReferenceArithmetic arithmetic, ReferenceFrequencies rule);

/// x exp(-j 2 pi f T): a delay of T seconds (finite) added; magnitudes kept.
Outcome<ExchangeTrace> WithDelay(const ExchangeTrace& trace, double seconds);

/// The trace without its fitted delays, and the delays removed (seconds).
struct DelayRemoval {
    ExchangeTrace trace;
    std::array<double, 2> seconds{};  // [k]: fitted to value k (FitDelay); [1] is 0 for one value
};
/// The delays removed, for a note: "250.000 ps", or for a trace of two values
/// "250.000 ps (first value) and 500.000 ps (second value)".
std::wstring RemovedDelayText(const std::array<double, 2>& seconds, int valuesPerFrequency);

/// Each value without the delay FitDelay fits to it (each value of a
/// two-value trace on its own); magnitudes kept. Refused: frequencies that do
/// not increase, a value that no delay can be fitted to.
Outcome<DelayRemoval> WithoutFittedDelay(const ExchangeTrace& trace);

/// x exp(j DEG pi/180), DEG finite; whole quarter turns are exact (90 degrees
/// turns 1 into j, not into 6e-17 + j).
Outcome<ExchangeTrace> WithPhaseOffset(const ExchangeTrace& trace, double degrees);

/// x 10^(DB/20), DB finite.
Outcome<ExchangeTrace> WithGain(const ExchangeTrace& trace, double decibels);

/// Whether a smoothing percentage can be used: above 0 and at most 25.
/// "the smoothing must be above 0 % and at most 25 %, not 30 %"
Verdict CheckSmoothingPercent(double percent);
/// The width of the smoothing window over `count` points: k = max(1,
/// round(percent/100 count)), made odd by adding 1 when even.
std::size_t SmoothingWidth(double percent, std::size_t count);
/// Each value the mean of the complex values in a window of SmoothingWidth
/// points centred on it; near the ends the window shrinks symmetrically so that
/// it stays centred (the first and last points stay as they are). Frequencies
/// unchanged. Refused: a percentage CheckSmoothingPercent refuses.
Outcome<ExchangeTrace> Smoothed(const ExchangeTrace& trace, double percent);

/// The trace on `points` frequencies equally spaced from its first to its last
/// (EquallySpacedGrid), by InterpolateKeepingPhase.
Outcome<ExchangeTrace> ResampledToPoints(const ExchangeTrace& trace, std::size_t points);
/// The trace on the given frequencies (a reference's, or a grid's of
/// EquallySpacedGrid), by InterpolateKeepingPhase: no extrapolation.
Outcome<ExchangeTrace> ResampledOnto(const ExchangeTrace& trace, const std::vector<double>& frequencies);

/// A reflection x measured at port 1 of the fixture, its port 2 on the device:
/// the device's reflection (x - S11) / (S22 (x - S11) + S21 S12). The fixture on
/// the trace's frequencies by `rule`. A denominator of 0 is refused, naming
/// the frequency.
Outcome<ExchangeTrace> Deembedded(const ExchangeTrace& trace, const TwoPortFixture& fixture, ReferenceFrequencies rule);
/// The inverse: S11 + S21 S12 x / (1 - S22 x), the reflection x seen through
/// the fixture.
Outcome<ExchangeTrace> Embedded(const ExchangeTrace& trace, const TwoPortFixture& fixture, ReferenceFrequencies rule);
