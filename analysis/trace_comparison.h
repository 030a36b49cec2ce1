#pragma once

#include "analysis/outcome.h"
#include "analysis/phase_keeping_interpolation.h"

#include "core/exchange_trace.h"

#include <optional>

// How far a trace is from a reference: the answers of `compare`.

/// The largest differences a trace may have from its reference; an absent
/// limit is not checked.
struct ComparisonLimits {
    std::optional<double> maxDb;       // |delta magnitude| in dB, at least 0
    std::optional<double> maxDegrees;  // |delta phase| in degrees, at least 0
};

/// The largest differences, each with the frequency (Hz) where it is; the first
/// one wins a tie. Every value of the trace is compared (a two-value trace's
/// values each against the reference's value that serves it), so the figures
/// are the largest over both.
struct TraceComparison {
    /// 20 log10|x| - 20 log10|r| of the largest size, its sign kept. A zero on
    /// one side only gives an infinite difference (+inf where x is the one that
    /// is not 0); zeros on both sides differ by 0 dB.
    double maxDb = 0.0;
    double maxDbFrequency = 0.0;
    /// The phase of x less the phase of r, wrapped into (-180, 180], of the
    /// largest size, its sign kept. A zero has no phase: where x or r is 0 the
    /// phase difference counts as 0.
    double maxDegrees = 0.0;
    double maxDegreesFrequency = 0.0;
    /// |x - r|, linear.
    double maxAbsolute = 0.0;
    double maxAbsoluteFrequency = 0.0;
    /// Whether every limit given holds: |maxDb| <= limits.maxDb and
    /// |maxDegrees| <= limits.maxDegrees (a limit reached exactly holds).
    bool pass = true;
};

/// Limits a comparison can take: absent, or finite and at least 0.
/// "the limit --max-db must be a number of at least 0, not -1" names the option.
Verdict CheckComparisonLimits(const ComparisonLimits& limits);

/// The trace against the reference, the reference on the trace's frequencies
/// by `rule` (ReferenceForTrace: equal frequencies, or interpolated).
/// Refused: a trace or reference that CheckTrace refuses (with Interpolate, a
/// reference whose frequencies do not increase), frequencies that differ, a
/// frequency outside the reference's range, values per frequency that do not
/// fit (CheckReferenceValues), limits that CheckComparisonLimits refuses.
Outcome<TraceComparison> CompareTraces(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                       ReferenceFrequencies rule, const ComparisonLimits& limits = {});
