#pragma once

#include "core/exchange_trace.h"
#include "core/value_math.h"

#include <complex>
#include <vector>

// One value of a trace as its magnitude in dB: what the measurement, the
// marker searches and the limit masks look at.

/// The magnitude in dB of one value of a trace at each of its frequencies.
struct DecibelCurve {
    std::vector<double> frequencies;  // Hz
    std::vector<double> decibels;     // 20 log10 |x|; -inf where x is 0
};

/// Value `value` (0 or 1) of the trace as a DecibelCurve.
DecibelCurve DecibelCurveOf(const ExchangeTrace& trace, int value = 0);
