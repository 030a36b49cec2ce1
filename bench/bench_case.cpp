/*
 * Makes a synthetic resonator trace and provides it in the forms the benchmarks consume: number
 * arrays, text lines, a text image and files in the given folder. The arrays come first, the lines
 * are built from them, and the image and text file from the lines, so the forms describe the same
 * trace. The numbers depend only on the count and the factor, which keeps runs comparable. A step
 * that fails throws.
 */
#include "bench/bench_case.h"

#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_text.h"
#include "tests/support/mem_trace_file.h"

#include <complex>
#include <stdexcept>

BenchCase MakeBenchCase(std::size_t stimulusCount, int factor, const std::string& folder)
{
    BenchCase trace;
    trace.name = std::to_string(stimulusCount) + "x" + std::to_string(factor);
    trace.factor = factor;

    CTraceData data;
    trace.headerBytes = test::HeaderBytes();

    constexpr double kStart = 1e9, kStop = 3e9, kResonance = 2e9, kQuality = 40, kResistance = 35;
    constexpr double kDelay = 0.2e-9, kPi = 3.14159265358979323846;
    for (std::size_t i = 0; i < stimulusCount; ++i) {
        // A single point would divide 0 by 0, so it sits at the start. 2001 points give steps of 1
        // MHz, with point 1000 at 2 GHz.
        const double f = stimulusCount == 1 ? kStart : kStart + (kStop - kStart) * i / (stimulusCount - 1);
        trace.stimulus.push_back(f);
        for (int k = 0; k < factor; ++k) {
            // The second value of a pair is the transmission: the rest of the power.
            const std::complex<double> z(kResistance, kResistance * kQuality * (f / kResonance - kResonance / f));
            std::complex<double> gamma = (z - 50.0) / (z + 50.0) * std::polar(1.0, -4 * kPi * f * kDelay);
            if (k == 1)
                gamma = (1.0 - gamma) * std::polar(1.0, -2 * kPi * f * kDelay);
            trace.response.push_back({static_cast<float>(gamma.real()), static_cast<float>(gamma.imag())});
        }
    }

    CMemTraceToText toText(&data);
    if (toText.BuildTextLines(trace.stimulus, trace.response, trace.lines))
        throw std::runtime_error("the benchmark trace does not build");
    BuildTextFileImage(trace.lines, trace.image);

    memTraceHeader traceHeader{};
    // The counts are narrowed to 16 bits before the size check below; this header is used only
    // inside that check.
    traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(trace.stimulus.size());
    traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(trace.response.size());
    traceHeader.m_uStimElemSize = kElementSize;
    traceHeader.m_uRespElemSize = kElementSize;

    CTextToMemTrace toMemTrace(&data);
    // With factor 2 the response count, twice the stimulus count, reaches the limit first. A
    // larger trace gets no memory-trace file and its memTracePath is not set here, while the text
    // file is written for every size.
    if (trace.stimulus.size() <= kMaxPoints && trace.response.size() <= kMaxPoints) {
        trace.memTracePath = folder + "/trace" + trace.name + ".mt1";
        if (toMemTrace.WriteMemTrace(PathBytesToWide(trace.memTracePath), trace.headerBytes, traceHeader,
                                     trace.stimulus, trace.response))
            throw std::runtime_error("cannot write " + trace.memTracePath);
    }
    trace.textPath = folder + "/trace" + trace.name + ".txt";
    if (toText.SaveAsText(PathBytesToWide(trace.textPath), trace.headerBytes, trace.lines))
        throw std::runtime_error("cannot write " + trace.textPath);
    return trace;
}
