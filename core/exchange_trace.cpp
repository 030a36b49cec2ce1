#include "core/exchange_trace.h"

#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/number_format.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_factor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ExchangeTrace ExchangeTraceFromData(const CTraceData& data)
{
    ExchangeTrace trace;
    const int factor = ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size());
    if (factor == 0)
        return trace;
    trace.valuesPerFrequency = factor;
    trace.frequencies = data.m_aStimulus;
    for (int k = 0; k < factor; ++k)
        trace.values[k].reserve(data.m_aStimulus.size());
    for (std::size_t i = 0; i < data.m_aResponse.size(); ++i) {
        const complexFloat& value = data.m_aResponse[i];
        trace.values[i % static_cast<std::size_t>(factor)].emplace_back(value.re, value.im);
    }
    return trace;
}

ExchangeTrace ResampleLinear(const ExchangeTrace& trace, std::size_t points)
{
    const std::size_t count = trace.frequencies.size();
    if (count < 2 || points < 2)
        return trace;
    ExchangeTrace resampled;
    resampled.valuesPerFrequency = trace.valuesPerFrequency;
    resampled.referenceImpedance = trace.referenceImpedance;
    resampled.notes = trace.notes;
    const double first = trace.frequencies.front();
    const double last = trace.frequencies.back();
    resampled.frequencies.resize(points);
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        resampled.values[k].resize(points);

    std::size_t segment = 0;  // frequencies[segment] <= f <= frequencies[segment + 1]
    for (std::size_t n = 0; n < points; ++n) {
        // The ends are kept exactly; between them, no rounding of a step adds up.
        const double f = n == 0            ? first
                         : n == points - 1 ? last
                                           : first + (last - first) * static_cast<double>(n) /
                                                         static_cast<double>(points - 1);
        resampled.frequencies[n] = f;
        while (segment + 2 < count && trace.frequencies[segment + 1] < f)
            ++segment;
        const double f0 = trace.frequencies[segment];
        const double f1 = trace.frequencies[segment + 1];
        const double t = f1 > f0 ? std::clamp((f - f0) / (f1 - f0), 0.0, 1.0) : 0.0;
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const std::complex<double> a = trace.values[k][segment];
            const std::complex<double> b = trace.values[k][segment + 1];
            resampled.values[k][n] = {a.real() + (b.real() - a.real()) * t, a.imag() + (b.imag() - a.imag()) * t};
        }
    }
    return resampled;
}

void RenormaliseTo50(ExchangeTrace& trace)
{
    const double z0 = trace.referenceImpedance;
    if (z0 == 50.0)
        return;
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        for (std::complex<double>& gamma : trace.values[k]) {
            // g' = (z - 50)/(z + 50) with z = z0 (1+g)/(1-g), without dividing
            // by 1 - g, so that an open (g = 1) stays exactly 1.
            const std::complex<double> numerator = z0 * (1.0 + gamma) - 50.0 * (1.0 - gamma);
            const std::complex<double> denominator = z0 * (1.0 + gamma) + 50.0 * (1.0 - gamma);
            gamma = numerator / denominator;
        }
    }
    trace.notes.push_back(L"renormalised from " + FormatShortest(z0) + L" ohms to 50 ohms");
    trace.referenceImpedance = 50.0;
}

bool TraceDataFromExchange(const ExchangeTrace& trace, const CTraceData* headerSource, CTraceData& out,
                           std::wstring& error)
{
    const std::size_t count = trace.frequencies.size();
    const int factor = trace.valuesPerFrequency;
    if (count == 0) {
        error = L"no data points";
        return false;
    }
    if (count > kMaxPoints) {
        error = FormatDecimal(static_cast<long long>(count)) + L" points: a memory-trace file holds at most " +
                FormatDecimal(kMaxPoints) + L" (resample with --points)";
        return false;
    }
    if ((factor != 1 && factor != 2) || trace.values[0].size() != count ||
        (factor == 2 && trace.values[1].size() != count)) {
        error = L"the trace's values do not match its frequencies";
        return false;
    }

    CTraceData data;
    if (headerSource != nullptr && !headerSource->m_aHeaderBytes.empty()) {
        data.m_aHeaderBytes = headerSource->m_aHeaderBytes;
        data.m_hdr = headerSource->m_hdr;
    } else {
        // The default fixed record alone: uHdrSize names its 16 bytes after 891.
        data.m_hdr.uHdrSize = sizeof(versionIndependentQelHdr) - kHeaderSizeBase;
        data.m_aHeaderBytes.resize(sizeof data.m_hdr);
        std::memcpy(data.m_aHeaderBytes.data(), &data.m_hdr, sizeof data.m_hdr);
    }

    std::vector<double> stimulus(trace.frequencies);
    std::vector<complexFloat> response;
    response.reserve(count * static_cast<std::size_t>(factor));
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < factor; ++k)
            response.push_back({static_cast<float>(trace.values[k][i].real()),
                                static_cast<float>(trace.values[k][i].imag())});

    // The lines as an Open builds them, and the arrays as a Save of those
    // lines stores them: the data set then holds what its text says.
    CMemTraceToText builder(&data);
    if (builder.BuildTextLines(stimulus, response, data.m_astrLines)) {
        error = data.m_strError;
        return false;
    }
    CTextToMemTrace parser(&data);
    if (parser.ParseTextLines(data.m_astrLines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse)) {
        error = data.m_strError;
        return false;
    }
    data.m_strError.clear();
    out = std::move(data);
    return true;
}
