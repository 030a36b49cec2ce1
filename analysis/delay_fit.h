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

/// Each value times exp(-j 2 pi f T): the delay T added (a negative T removes
/// one). Magnitudes are kept.
void AddDelay(const std::vector<double>& frequencies, double seconds, std::vector<std::complex<double>>& values);
