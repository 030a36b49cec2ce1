#pragma once

#include "analysis/outcome.h"

#include "core/exchange_trace.h"

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Interpolation that keeps phase, for comparing traces on different grids,
// for references and fixtures on a trace's grid, and for resampling. Plain
// interpolation of real and imaginary parts cuts the corners of a phase that
// turns fast (a line's delay); taking the delay out first leaves little to cut.

/// The values of a trace at `targets` (Hz, in any order): each value's fitted
/// delay (FitDelay; none where none can be fitted) is removed, the real and
/// imaginary parts are interpolated linearly between the neighbouring
/// frequencies, and the delay is put back. A target at one of the trace's
/// frequencies takes its value as it is. No extrapolation: a target outside
/// the trace's range by more than kSameFrequencyTolerance is refused, named
/// ("the frequency 3.1 GHz is outside the reference's range, 1 GHz to 3 GHz");
/// one within it takes the end's value. The trace must pass
/// CheckIncreasingTrace; `whose` names it in messages. The result keeps the
/// trace's reference impedance and notes.
Outcome<ExchangeTrace> InterpolateKeepingPhase(const ExchangeTrace& trace, const std::vector<double>& targets,
                                               std::wstring_view whose = L"the trace");

/// The same for several series of values on the same frequencies (a
/// fixture's four S parameters), which must pass CheckSeries as increasing;
/// result[s] belongs to series[s].
Outcome<std::vector<std::vector<std::complex<double>>>>
InterpolateSeriesKeepingPhase(const std::vector<double>& frequencies,
                              std::span<const std::vector<std::complex<double>>> series,
                              const std::vector<double>& targets, std::wstring_view whose);

/// How a reference (or a fixture) meets a trace's frequencies.
enum class ReferenceFrequencies : std::uint8_t {
    MustMatch,    // equal to the trace's, each within kSameFrequencyTolerance
    Interpolate,  // interpolated onto the trace's, keeping phase
};

/// The reference's values on a trace's frequencies: with MustMatch the
/// reference itself, when CheckSameFrequencies passes (refused, naming the
/// first frequency that differs, when not); its frequencies then count as the
/// trace's. With Interpolate, InterpolateKeepingPhase onto them, kept in
/// `interpolated`. The answer points at the reference or at `interpolated`.
/// Refused too: a reference that CheckTrace refuses (to be interpolated,
/// CheckIncreasingTrace), or whose values cannot serve the trace's
/// (CheckReferenceValues). `whose` names the reference in messages.
Outcome<const ExchangeTrace*> ReferenceForTrace(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                                ReferenceFrequencies rule, ExchangeTrace& interpolated,
                                                std::wstring_view whose = L"the reference");
