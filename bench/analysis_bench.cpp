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

/// What the benchmarks work on, made once.
struct Inputs {
    std::string name;                                 // the trace's, "2001x1"
    ExchangeTrace trace;                              // the largest memory trace
    std::shared_ptr<const ExchangeTrace> thru;        // a reference on its frequencies
    std::shared_ptr<const ExchangeTrace> coarseThru;  // one on every fourth of them
    std::shared_ptr<const TwoPortFixture> fixture;
    std::vector<double> midpoints;  // between the trace's frequencies
    ExchangeTrace reference;        // the trace a little off, to compare with
    ExchangeTrace coarseReference;  // that on every fourth frequency
    LimitMask mask;
};

Inputs MakeInputs(const BenchCase& largest)
{
    Inputs inputs;
    inputs.name = largest.name;
    inputs.trace = TraceOfCase(largest);
    const std::vector<double>& frequencies = inputs.trace.frequencies;
    const auto thru = [](double f) { return Delayed(f, 0.85e-9, 0.9 - 0.02 * f / 3e9); };
    inputs.thru = std::make_shared<const ExchangeTrace>(TraceOn(frequencies, thru));
    std::vector<double> coarse;
    for (std::size_t i = 0; i < frequencies.size(); i += 4)
        coarse.push_back(frequencies[i]);
    inputs.coarseThru = std::make_shared<const ExchangeTrace>(TraceOn(coarse, thru));
    inputs.fixture = std::make_shared<const TwoPortFixture>(LineFixture(frequencies));
    for (std::size_t i = 0; i + 1 < frequencies.size(); ++i)
        inputs.midpoints.push_back((frequencies[i] + frequencies[i + 1]) / 2.0);
    inputs.reference = inputs.trace;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        inputs.reference.values[0][i] *= Delayed(frequencies[i], 0.1e-12, 1.0) * Complex(0.999, 0.001);
    inputs.coarseReference.frequencies = coarse;
    for (std::size_t i = 0; i < frequencies.size(); i += 4)
        inputs.coarseReference.values[0].push_back(inputs.reference.values[0][i]);
    inputs.mask.rows = {{1e9, -1.0, std::nullopt}, {2e9, -1.0, -40.0}, {2e9, -0.5, -40.0}, {3e9, -0.5, -30.0}};
    return inputs;
}

void Register(const std::string& name, std::function<void(benchmark::State&)> body)
{
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void RegisterAll(const Inputs& inputs)
{
    const struct {
        const char* what;
        TraceOperation operation;
    } operations[] = {
        {"divide", ReferenceOperation{ReferenceArithmetic::Divide, inputs.thru, ReferenceFrequencies::MustMatch}},
        {"divide-interpolated",
         ReferenceOperation{ReferenceArithmetic::Divide, inputs.coarseThru, ReferenceFrequencies::Interpolate}},
        {"subtract", ReferenceOperation{ReferenceArithmetic::Subtract, inputs.thru, ReferenceFrequencies::MustMatch}},
        {"delay", DelayOperation{-85.2e-12}},
        {"remove-fitted-delay", RemoveFittedDelayOperation{}},
        {"phase", PhaseOperation{30.0}},
        {"gain", GainOperation{-6.0}},
        {"smooth-5%", SmoothOperation{5.0}},
        {"smooth-25%", SmoothOperation{25.0}},
        {"resample-2000-points", ResamplePointsOperation{2000}},
        {"resample-onto-midpoints", ResampleOntoOperation{inputs.midpoints}},
        {"deembed", FixtureOperation{false, inputs.fixture, ReferenceFrequencies::MustMatch}},
        {"embed", FixtureOperation{true, inputs.fixture, ReferenceFrequencies::MustMatch}},
    };
    for (const auto& entry : operations) {
        Register("Operation/" + std::string(entry.what) + "/" + inputs.name,
                 [&inputs, operation = entry.operation](benchmark::State& state) {
                     std::vector<std::array<double, 2>> delays;
                     for (auto _ : state) {
                         Outcome<ExchangeTrace> result = ApplyOperation(inputs.trace, operation, delays);
                         if (!result)
                             state.SkipWithError("the operation was refused");
                         benchmark::DoNotOptimize(result);
                         delays.clear();
                     }
                 });
    }
    Register("Compare/equal-frequencies/" + inputs.name, [&inputs](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(
                CompareTraces(inputs.trace, inputs.reference, ReferenceFrequencies::MustMatch, {0.5, 5.0}));
    });
    Register("Compare/interpolated/" + inputs.name, [&inputs](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(
                CompareTraces(inputs.trace, inputs.coarseReference, ReferenceFrequencies::Interpolate, {0.5, 5.0}));
    });
    Register("Measure/3dB/" + inputs.name, [&inputs](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(MeasureTrace(inputs.trace, 3.0));
    });
    Register("LimitCheck/4-rows/" + inputs.name, [&inputs](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(CheckLimits(inputs.trace, inputs.mask));
    });
    Register("ResamplePhaseError/open-2ns-line/100MHz-to-10MHz", [](benchmark::State& state) {
        double kept = 0.0;
        double plain = 0.0;
        for (auto _ : state)
            PhaseErrors(kept, plain);
        state.counters["kept_phase_error_deg"] = kept;
        state.counters["plain_phase_error_deg"] = plain;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const test::TempDir folder;
    const Inputs inputs = MakeInputs(MakeBenchCase(2001, 1, folder.path()));
    RegisterAll(inputs);

    HeapCounter heapCounter;
    benchmark::RegisterMemoryManager(&heapCounter);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
