#pragma once

#include "analysis/outcome.h"
#include "analysis/phase_keeping_interpolation.h"
#include "analysis/trace_operations.h"
#include "analysis/two_port_fixture.h"

#include "core/exchange_trace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

// The operations of one `transform` (or of one of the window's Trace menu
// commands) as values, applied to a trace in their order. A command line's
// options become a list of these before any file is read; each file then goes
// through ApplyOperations. References and fixtures are read once and shared.

/// --divide, --subtract, --add, --multiply REF (with --interpolate-ref: Interpolate).
struct ReferenceOperation {
    ReferenceArithmetic arithmetic = ReferenceArithmetic::Divide;
    std::shared_ptr<const ExchangeTrace> reference;
    ReferenceFrequencies rule = ReferenceFrequencies::MustMatch;
};
/// --delay T (seconds; ParseDuration).
struct DelayOperation {
    double seconds = 0.0;
};
/// --delay auto.
struct RemoveFittedDelayOperation { };
/// --phase DEG.
struct PhaseOperation {
    double degrees = 0.0;
};
/// --gain DB.
struct GainOperation {
    double decibels = 0.0;
};
/// --smooth PERCENT.
struct SmoothOperation {
    double percent = 0.0;
};
/// --resample N.
struct ResamplePointsOperation {
    std::size_t points = 0;
};
/// --grid-from REF (the reference's frequencies) and --grid START STOP N
/// (EquallySpacedGrid(START, STOP, N)).
struct ResampleOntoOperation {
    std::vector<double> frequencies;
};
/// --deembed and --embed FIXTURE (with --interpolate-ref: Interpolate).
struct FixtureOperation {
    bool embed = false;  // false: de-embed
    std::shared_ptr<const TwoPortFixture> fixture;
    ReferenceFrequencies rule = ReferenceFrequencies::MustMatch;
};

using TraceOperation =
    std::variant<ReferenceOperation, DelayOperation, RemoveFittedDelayOperation, PhaseOperation, GainOperation,
                 SmoothOperation, ResamplePointsOperation, ResampleOntoOperation, FixtureOperation>;

/// What an operation's numbers must be before any file is read (the command
/// line's usage errors): finite numbers, a smoothing in (0, 25] %
/// (CheckSmoothingPercent), 2 to MaxGridPoints() points, frequencies that
/// increase, a reference or fixture present.
Verdict CheckOperation(const TraceOperation& operation);

/// The trace after all the operations, and what they found.
struct TransformedTrace {
    ExchangeTrace trace;
    /// The delays each RemoveFittedDelayOperation removed, in their order
    /// ([1] is 0 for a trace of one value), for the notes in ps.
    std::vector<std::array<double, 2>> removedDelays;
};

/// The operations applied in their order, each to the result of the one
/// before; the first refusal stops them and is the answer.
Outcome<TransformedTrace> ApplyOperations(const ExchangeTrace& trace, std::span<const TraceOperation> operations);

/// One operation; `removedDelays` gains the delays of a RemoveFittedDelayOperation.
Outcome<ExchangeTrace> ApplyOperation(const ExchangeTrace& trace, const TraceOperation& operation,
                                      std::vector<std::array<double, 2>>& removedDelays);
