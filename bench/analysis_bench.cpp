// The analysis library on the largest trace a memory-trace file holds: one
// operation of each kind, the comparison of two traces, the measurement of
// one, a limit check and the phase-keeping resampling; and, as counters, how
// far the resampling of a delay line strays in phase beside plain
// interpolation of real and imaginary parts. Times are reported, not judged:
// scripts/bench.sh runs this, and docs/performance.md collects the figures.
//
// Names read "<job>/<what>/<trace>", the trace as "<frequencies>x<values>".

#include "bench/bench_case.h"
#include "bench/heap_counter.h"

#include "analysis/limit_check.h"
#include "analysis/operation_sequence.h"
#include "analysis/trace_comparison.h"
#include "analysis/trace_measurement.h"
#include "core/exchange_trace.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

/// A pure delay with a magnitude, at f.
Complex Delayed(double f, double seconds, double magnitude)
{
    return std::polar(magnitude, -2.0 * std::numbers::pi * f * seconds);
}

ExchangeTrace TraceOfCase(const BenchCase& bench)
{
    ExchangeTrace trace;
    trace.frequencies = bench.stimulus;
    for (const complexFloat& value : bench.response)
        trace.values[0].emplace_back(value.re, value.im);
    return trace;
}

ExchangeTrace TraceOn(const std::vector<double>& frequencies, const std::function<Complex(double)>& value)
{
    ExchangeTrace trace;
    trace.frequencies = frequencies;
    for (const double f : frequencies)
        trace.values[0].push_back(value(f));
    return trace;
}

/// A fixture like a short line: matched a little, 150 ps long, a little loss.
TwoPortFixture LineFixture(const std::vector<double>& frequencies)
{
    TwoPortFixture fixture;
    fixture.frequencies = frequencies;
    for (const double f : frequencies) {
        fixture.parameters[kS11].push_back(Delayed(f, 300e-12, 0.05));
        fixture.parameters[kS21].push_back(Delayed(f, 150e-12, 0.97));
        fixture.parameters[kS12].push_back(Delayed(f, 150e-12, 0.97));
        fixture.parameters[kS22].push_back(Delayed(f, 300e-12, 0.04));
    }
    return fixture;
}

void RegisterOperation(const std::string& what, const std::string& traceName, const ExchangeTrace& trace,
                       const TraceOperation& operation)
{
    const std::string name = "Operation/" + what + "/" + traceName;
    benchmark::RegisterBenchmark(name.c_str(), [&trace, operation](benchmark::State& state) {
        std::vector<std::array<double, 2>> delays;
        for (auto _ : state) {
            Outcome<ExchangeTrace> result = ApplyOperation(trace, operation, delays);
            if (!result)
                state.SkipWithError("the operation was refused");
            benchmark::DoNotOptimize(result);
            delays.clear();
        }
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

/// The worst phase error (degrees) of a resampling of the reflection of an
/// open 2 ns line (4 ns there and back) from 100 MHz to 10 MHz steps: the
/// phase-keeping way and plain interpolation of real and imaginary parts.
void PhaseErrors(double& kept, double& plain)
{
    const auto line = [](double f) { return Delayed(f, 4e-9, 0.95 - 0.1 * f / 3e9); };
    std::vector<double> coarse;
    std::vector<double> fine;
    for (int n = 1; n <= 30; ++n)
        coarse.push_back(100e6 * n);
    for (int n = 10; n <= 300; ++n)
        fine.push_back(10e6 * n);
    const ExchangeTrace trace = TraceOn(coarse, line);
    const Outcome<ExchangeTrace> resampled = ResampledOnto(trace, fine);
    kept = 0.0;
    plain = 0.0;
    for (std::size_t n = 0; n < fine.size(); ++n) {
        const Complex exact = line(fine[n]);
        if (resampled)
            kept = std::max(kept, std::fabs(std::arg(resampled->values[0][n] / exact)) * 180.0 / std::numbers::pi);
        const std::size_t i = std::min<std::size_t>(n / 10, coarse.size() - 2);
        const double t = (fine[n] - coarse[i]) / (coarse[i + 1] - coarse[i]);
        const Complex straight = trace.values[0][i] + (trace.values[0][i + 1] - trace.values[0][i]) * t;
        plain = std::max(plain, std::fabs(std::arg(straight / exact)) * 180.0 / std::numbers::pi);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const test::TempDir folder;
    const BenchCase largest = MakeBenchCase(2001, 1, folder.path());
    const std::string traceName = largest.name;
    static const ExchangeTrace trace = TraceOfCase(largest);
    const std::vector<double>& frequencies = trace.frequencies;
    const auto thru = std::make_shared<const ExchangeTrace>(
        TraceOn(frequencies, [](double f) { return Delayed(f, 0.85e-9, 0.9 - 0.02 * f / 3e9); }));
    std::vector<double> coarse;
    for (std::size_t i = 0; i < frequencies.size(); i += 4)
        coarse.push_back(frequencies[i]);
    const auto coarseThru = std::make_shared<const ExchangeTrace>(
        TraceOn(coarse, [](double f) { return Delayed(f, 0.85e-9, 0.9 - 0.02 * f / 3e9); }));
    const auto fixture = std::make_shared<const TwoPortFixture>(LineFixture(frequencies));
    std::vector<double> shifted(frequencies.size() - 1);
    for (std::size_t i = 0; i + 1 < frequencies.size(); ++i)
        shifted[i] = (frequencies[i] + frequencies[i + 1]) / 2.0;

    const struct {
        const char* what;
        TraceOperation operation;
    } operations[] = {
        {"divide", ReferenceOperation{ReferenceArithmetic::Divide, thru, ReferenceFrequencies::MustMatch}},
        {"divide-interpolated",
         ReferenceOperation{ReferenceArithmetic::Divide, coarseThru, ReferenceFrequencies::Interpolate}},
        {"subtract", ReferenceOperation{ReferenceArithmetic::Subtract, thru, ReferenceFrequencies::MustMatch}},
        {"delay", DelayOperation{-85.2e-12}},
        {"remove-fitted-delay", RemoveFittedDelayOperation{}},
        {"phase", PhaseOperation{30.0}},
        {"gain", GainOperation{-6.0}},
        {"smooth-5%", SmoothOperation{5.0}},
        {"smooth-25%", SmoothOperation{25.0}},
        {"resample-2000-points", ResamplePointsOperation{2000}},
        {"resample-onto-midpoints", ResampleOntoOperation{shifted}},
        {"deembed", FixtureOperation{false, fixture, ReferenceFrequencies::MustMatch}},
        {"embed", FixtureOperation{true, fixture, ReferenceFrequencies::MustMatch}},
    };
    for (const auto& entry : operations)
        RegisterOperation(entry.what, traceName, trace, entry.operation);

    static const ExchangeTrace other = TraceOn(frequencies, [](double f) {
        return Delayed(f, 0.1e-12, 1.0) * Complex(0.999, 0.001);
    });
    static ExchangeTrace reference = trace;
    for (std::size_t i = 0; i < reference.frequencies.size(); ++i)
        reference.values[0][i] *= other.values[0][i];
    static ExchangeTrace coarseReference;
    coarseReference.frequencies = coarse;
    for (std::size_t i = 0; i < frequencies.size(); i += 4)
        coarseReference.values[0].push_back(reference.values[0][i]);
    for (const auto& [what, source, rule] :
         {std::tuple{"equal-frequencies", &reference, ReferenceFrequencies::MustMatch},
          std::tuple{"interpolated", &coarseReference, ReferenceFrequencies::Interpolate}}) {
        const std::string name = std::string("Compare/") + what + "/" + traceName;
        benchmark::RegisterBenchmark(name.c_str(), [source = source, rule = rule](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(CompareTraces(trace, *source, rule, {0.5, 5.0}));
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
    }

    benchmark::RegisterBenchmark(("Measure/3dB/" + traceName).c_str(), [](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(MeasureTrace(trace, 3.0));
    })->Unit(benchmark::kMicrosecond)->UseRealTime();

    static LimitMask mask;
    mask.rows = {{1e9, -1.0, std::nullopt}, {2e9, -1.0, -40.0}, {2e9, -0.5, -40.0}, {3e9, -0.5, -30.0}};
    benchmark::RegisterBenchmark(("LimitCheck/4-rows/" + traceName).c_str(), [](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(CheckLimits(trace, mask));
    })->Unit(benchmark::kMicrosecond)->UseRealTime();

    benchmark::RegisterBenchmark("ResamplePhaseError/open-2ns-line/100MHz-to-10MHz", [](benchmark::State& state) {
        double kept = 0.0;
        double plain = 0.0;
        for (auto _ : state)
            PhaseErrors(kept, plain);
        state.counters["kept_phase_error_deg"] = kept;
        state.counters["plain_phase_error_deg"] = plain;
    })->Unit(benchmark::kMicrosecond)->UseRealTime();

    HeapCounter heapCounter;
    benchmark::RegisterMemoryManager(&heapCounter);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
