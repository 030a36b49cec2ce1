// Writes the bundled sample trace: the reflection of a resonator over 1 to
// 3 GHz, 201 points, with the default instrument header of the data set.
//
//   make_sample OUTPUT.mt1

#include "core/mem_trace_limits.h"
#include "core/text_encoding.h"
#include "core/text_to_mem_trace.h"

#include <complex>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample OUTPUT.mt1\n");
        return 2;
    }

    CTraceData data;
    // The header bytes are exactly the default fixed record: uHdrSize 16.
    data.m_hdr.uHdrSize = sizeof(versionIndependentQelHdr) - kHeaderSizeBase;
    data.m_aHeaderBytes.resize(sizeof data.m_hdr);
    std::memcpy(data.m_aHeaderBytes.data(), &data.m_hdr, sizeof data.m_hdr);

    // A series resonance at 2 GHz with Q 40, slightly undercoupled to 50 ohm,
    // seen through a short cable (a delay of 0.2 ns).
    constexpr int kPoints = 201;
    constexpr double kStart = 1e9, kStop = 3e9, kResonance = 2e9, kQuality = 40, kResistance = 35;
    constexpr double kDelay = 0.2e-9, kPi = 3.14159265358979323846;
    for (int i = 0; i < kPoints; ++i) {
        const double f = kStart + (kStop - kStart) * i / (kPoints - 1);
        const std::complex<double> z(kResistance, kResistance * kQuality * (f / kResonance - kResonance / f));
        const std::complex<double> gamma = (z - 50.0) / (z + 50.0) * std::polar(1.0, -4 * kPi * f * kDelay);
        data.m_aStimulus.push_back(f);
        data.m_aResponse.push_back({static_cast<float>(gamma.real()), static_cast<float>(gamma.imag())});
    }
    data.m_traceHeader.m_uNofStimPoints = kPoints;
    data.m_traceHeader.m_uNofRespPoints = kPoints;
    data.m_traceHeader.m_uStimElemSize = kElementSize;
    data.m_traceHeader.m_uRespElemSize = kElementSize;

    CTextToMemTrace writer(&data);
    if (writer.WriteMemTrace(PathBytesToWide(argv[1]), data.m_aHeaderBytes, data.m_traceHeader, data.m_aStimulus,
                             data.m_aResponse)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(data.m_strError).c_str());
        return 1;
    }
    return 0;
}
