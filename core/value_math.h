#pragma once

#include <complex>

// The arithmetic of one complex value that the plot, the comparisons and the
// measurements share.

/// 20 log10 |x| in dB; -inf for 0.
double MagnitudeDecibels(std::complex<double> value);
