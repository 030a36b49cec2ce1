#pragma once

#include "analysis/limit_mask.h"
#include "analysis/outcome.h"

#include "core/exchange_trace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A trace against a limit mask: `check --limits` and the window's limit lines.

enum class LimitSide : std::uint8_t { Upper, Lower };

/// Consecutive points of one value beyond a limit, for the window to draw in
/// the error colour.
struct FailingStretch {
    int value = 0;          // 0 or 1
    std::size_t first = 0;  // the stretch's first point
    std::size_t last = 0;   // its last point (inclusive)
};

/// What the check found. Every value of the trace is checked, each point
/// within the mask's frequency range against the limits there (LimitsAt).
struct LimitCheck {
    /// No point beyond a limit (a point on a limit is within it). A trace
    /// with no point where the mask sets a limit passes.
    bool pass = true;
    /// The smallest distance of |x| in dB to a limit (upper - |x| dB, or
    /// |x| dB - lower), negative beyond it; absent when no point met a limit.
    /// A value of 0 (-inf dB) lies infinitely far below a lower limit.
    std::optional<double> worstMarginDb;
    double worstMarginFrequency = 0.0;  // Hz, the first point of the worst margin
    LimitSide worstSide = LimitSide::Upper;
    int worstValue = 0;                   // which value of the trace
    std::vector<FailingStretch> failing;  // by value, then by point
};

/// The check of the trace against the mask. Refused: a trace that CheckTrace
/// refuses.
Outcome<LimitCheck> CheckLimits(const ExchangeTrace& trace, const LimitMask& mask);
