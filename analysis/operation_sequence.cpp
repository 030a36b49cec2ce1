/*
 * Runs a list of trace operations over a trace, with every kind of operation an alternative of one
 * variant that std::visit sorts out by type. CheckOperation judges an operation by its own numbers
 * and pointers, without a trace. ApplyOperation makes that check again and then hands the trace to
 * the function that does the arithmetic. ApplyOperations chains the results, stops at the first
 * refusal and gathers the removed delays of the whole run in one list.
 */
#include "analysis/operation_sequence.h"

#include "analysis/frequency_grid.h"
#include "analysis/trace_check.h"

#include <type_traits>

Verdict CheckOperation(const TraceOperation& operation)
{
    return std::visit(
        [](const auto& step) -> Verdict {
            using Step = std::decay_t<decltype(step)>;
            // The branches must be if constexpr: the lambda is compiled once per alternative, and
            // a member such as step.reference exists in just some of them.
            if constexpr (std::is_same_v<Step, ReferenceOperation>) {
                if (!step.reference)
                    return Refusal{L"an operation with a reference needs the reference"};
            } else if constexpr (std::is_same_v<Step, DelayOperation>) {
                return CheckFiniteNumber(step.seconds, L"the delay");
            } else if constexpr (std::is_same_v<Step, PhaseOperation>) {
                return CheckFiniteNumber(step.degrees, L"the phase offset");
            } else if constexpr (std::is_same_v<Step, GainOperation>) {
                return CheckFiniteNumber(step.decibels, L"the gain");
            } else if constexpr (std::is_same_v<Step, SmoothOperation>) {
                return CheckSmoothingPercent(step.percent);
            } else if constexpr (std::is_same_v<Step, ResamplePointsOperation>) {
                return CheckGridPoints(step.points);
            } else if constexpr (std::is_same_v<Step, ResampleOntoOperation>) {
                return CheckGrid(step.frequencies);
            } else if constexpr (std::is_same_v<Step, FixtureOperation>) {
                if (!step.fixture)
                    return Refusal{L"an operation with a fixture needs the fixture"};
            }
            // Reached by a reference or fixture that is present, and by
            // RemoveFittedDelayOperation, which holds nothing to check.
            return Passed{};
        },
        operation);
}

Outcome<ExchangeTrace> ApplyOperation(const ExchangeTrace& trace, const TraceOperation& operation,
                                      std::vector<std::array<double, 2>>& removedDelays)
{
    // Checked here even if the caller has done so, because the branches below dereference the
    // reference and the fixture without looking.
    const Verdict usable = CheckOperation(operation);
    if (!usable)
        return Refusal{usable.error()};
    return std::visit(
        [&](const auto& step) -> Outcome<ExchangeTrace> {
            using Step = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Step, ReferenceOperation>) {
                return CombinedWithReference(trace, *step.reference, step.arithmetic, step.rule);
            } else if constexpr (std::is_same_v<Step, DelayOperation>) {
                return WithDelay(trace, step.seconds);
            } else if constexpr (std::is_same_v<Step, RemoveFittedDelayOperation>) {
                Outcome<DelayRemoval> removal = WithoutFittedDelay(trace);
                if (!removal)
                    return Refusal{removal.error()};
                // Added after the fit has succeeded, so a refused removal leaves the list as it
                // was.
                removedDelays.push_back(removal->seconds);
                // A member of a local is not moved by a plain return; without std::move the whole
                // trace would be copied.
                return std::move(removal->trace);
            } else if constexpr (std::is_same_v<Step, PhaseOperation>) {
                return WithPhaseOffset(trace, step.degrees);
            } else if constexpr (std::is_same_v<Step, GainOperation>) {
                return WithGain(trace, step.decibels);
            } else if constexpr (std::is_same_v<Step, SmoothOperation>) {
                return Smoothed(trace, step.percent);
            } else if constexpr (std::is_same_v<Step, ResamplePointsOperation>) {
                return ResampledToPoints(trace, step.points);
            } else if constexpr (std::is_same_v<Step, ResampleOntoOperation>) {
                return ResampledOnto(trace, step.frequencies);
            } else {
                // The last branch takes whatever is left, so a new alternative without a branch of
                // its own stops the build here instead of being treated as a fixture.
                static_assert(std::is_same_v<Step, FixtureOperation>);
                return step.embed ? Embedded(trace, *step.fixture, step.rule)
                                  : Deembedded(trace, *step.fixture, step.rule);
            }
        },
        operation);
}

Outcome<TransformedTrace> ApplyOperations(const ExchangeTrace& trace, std::span<const TraceOperation> operations)
{
    // Each operation makes its result from the trace before it: the first
    // from the caller's, which is not copied first.
    TransformedTrace transformed;
    const ExchangeTrace* current = &trace;
    for (const TraceOperation& operation : operations) {
        Outcome<ExchangeTrace> next = ApplyOperation(*current, operation, transformed.removedDelays);
        if (!next)
            return Refusal{next.error()};
        // The new trace is complete in its own object before it replaces the one it was made from,
        // which current may point at.
        transformed.trace = std::move(next).value();
        current = &transformed.trace;
    }
    // The loop fills the trace from the first operation on; with an empty list the answer is a
    // copy of the caller's trace.
    if (operations.empty())
        transformed.trace = trace;
    return transformed;
}
