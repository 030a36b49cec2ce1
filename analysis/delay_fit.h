#pragma once

#include "analysis/outcome.h"

#include <complex>
#include <vector>

// The delay of a trace's phase, and adding or removing a delay.

/// The delay T in seconds fitted to one value's phase: the least-squares slope
/// of the unwrapped phase (radians) over frequency (Hz), divided by -2 pi, so
/// that a pure delay exp(-j 2 pi f T) gives T back. Values of magnitude 0 have
/// no phase and are left out. Refused: fewer than 2 values with a phase, or
/// frequencies that span nothing. The frequencies must increase (the phase is
/// unwrapped in their order).
Outcome<double> FitDelay(const std::vector<double>& frequencies, const std::vector<std::complex<double>>& values);

/// Each value times exp(-j 2 pi f T), as a new series: the delay T added (a
/// negative T removes one). Magnitudes are kept.
std::vector<std::complex<double>> DelayedValues(const std::vector<double>& frequencies, double seconds,
                                                const std::vector<std::complex<double>>& values);

/// DelayedValues in place; no delay, no change.
void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values);
