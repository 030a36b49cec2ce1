#include "core/exchange_trace.h"

#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/number_format.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_factor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <cstring>
#include <limits>

ExchangeTrace ExchangeTraceFromData(const CTraceData& data)
{
    ExchangeTrace trace;
    const int factor = ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size());
    if (factor == 0)
        return trace;
    trace.valuesPerFrequency = factor;
    trace.frequencies = data.m_aStimulus;
    const std::size_t count = data.m_aStimulus.size();
    // Each factor a loop of its own, whose fixed stride the compiler can run
    // several values at a time.
    const auto copy = [&](auto stride) {
        for (std::size_t k = 0; k < stride; ++k) {
            std::vector<std::complex<double>>& values = trace.values[k];
            values.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                const complexFloat& value = data.m_aResponse[i * stride + k];
                values[i] = {value.re, value.im};
            }
        }
    };
    if (factor == 1)
        copy(std::integral_constant<std::size_t, 1>{});
    else
        copy(std::integral_constant<std::size_t, 2>{});
    return trace;
}

double EquallySpacedFrequency(double first, double last, std::size_t n, std::size_t points)
{
    if (n == 0)
        return first;
    if (n + 1 >= points)
        return last;
    return first + (last - first) * static_cast<double>(n) / static_cast<double>(points - 1);
}

std::wstring SpanTooNarrowMessage(double first, double last, std::size_t points)
{
    return L"the span from " + FormatShortest(first) + L" to " + FormatShortest(last) + L" Hz holds fewer than " +
           FormatDecimal(static_cast<long long>(points)) + L" distinct frequencies";
}

bool EquallySpacedFrequencies(double first, double last, std::size_t points, std::vector<double>& frequencies,
                              std::wstring& error)
{
    frequencies.resize(points);
    for (std::size_t n = 0; n < points; ++n) {
        frequencies[n] = EquallySpacedFrequency(first, last, n, points);
        if (n > 0 && !(frequencies[n] > frequencies[n - 1])) {
            frequencies.clear();
            error = SpanTooNarrowMessage(first, last, points);
            return false;
        }
    }
    return true;
}

ExchangeTrace ResampleLinear(const ExchangeTrace& trace, std::size_t points, std::wstring& error)
{
    const std::size_t count = trace.frequencies.size();
    if (count < 2 || points < 2)
        return trace;
    ExchangeTrace resampled;
    if (!EquallySpacedFrequencies(trace.frequencies.front(), trace.frequencies.back(), points,
                                  resampled.frequencies, error))
        return resampled;
    resampled.valuesPerFrequency = trace.valuesPerFrequency;
    resampled.referenceImpedance = trace.referenceImpedance;
    resampled.notes = trace.notes;
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        resampled.values[k].resize(points);

    std::size_t segment = 0;  // frequencies[segment] <= f <= frequencies[segment + 1]
    for (std::size_t n = 0; n < points; ++n) {
        const double f = resampled.frequencies[n];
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

std::wstring FloatRangeProblem(const ExchangeTrace& trace)
{
    // A glance first, in integer arithmetic the compiler runs several parts at
    // a time: a double rounds to a finite float when its magnitude is below
    // the midpoint between the largest float and 2^128 (which rounds up). The
    // bits of magnitudes order as the magnitudes do, NaN above infinity; a
    // magnitude past kLargest carries into the top bit when kCarry is added.
    // Only a trace beyond the range is looked at point by point.
    constexpr std::uint64_t kMagnitude = 0x7FFF'FFFF'FFFF'FFFF;
    constexpr std::uint64_t kLargest = std::bit_cast<std::uint64_t>(0x1.ffffffp+127) - 1;
    constexpr std::uint64_t kCarry = kMagnitude - kLargest;
    static_assert(0x1.ffffffp+127 == double(std::numeric_limits<float>::max()) + 0x1p+103);
    std::uint64_t carries = 0;
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        const auto* parts = reinterpret_cast<const double*>(trace.values[k].data());
        for (std::size_t i = 0; i < 2 * trace.values[k].size(); ++i)
            carries |= (std::bit_cast<std::uint64_t>(parts[i]) & kMagnitude) + kCarry;
    }
    if ((carries >> 63) == 0)
        return {};
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i)
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const std::complex<double> value = trace.values[k][i];
            if (!std::isfinite(static_cast<float>(value.real())) || !std::isfinite(static_cast<float>(value.imag())))
                return L"the value (" + FormatShortest(value.real()) + L", " + FormatShortest(value.imag()) +
                       L") at " + FormatShortest(trace.frequencies[i]) + L" Hz is beyond the float range a memory trace holds";
        }
    return {};
}

bool TraceDataFromExchange(const ExchangeTrace& trace, const CTraceData* headerSource, CTraceData& out,
                           std::wstring& error, TraceLines lines)
{
    const std::size_t count = trace.frequencies.size();
    const int factor = trace.valuesPerFrequency;
    if (count == 0) {
        error = L"no data points";
        return false;
    }
    if (count > kMaxPoints) {
        error = FormatDecimal(static_cast<long long>(count)) + L" points: a memory-trace file holds at most " +
                FormatDecimal(kMaxPoints);
        return false;
    }
    if ((factor != 1 && factor != 2) || trace.values[0].size() != count ||
        (factor == 2 && trace.values[1].size() != count)) {
        error = L"the trace's values do not match its frequencies";
        return false;
    }

    if (std::wstring problem = FloatRangeProblem(trace); !problem.empty()) {
        error = std::move(problem);
        return false;
    }

    // Nothing below can fail: out is filled in place, so that a caller who
    // makes many data sets in one reuses the storage of its lines.
    if (headerSource == nullptr || headerSource->m_aHeaderBytes.empty()) {
        // The default fixed record alone: uHdrSize names its 16 bytes after 891.
        out.InitDefaultHeader();
        out.m_hdr.uHdrSize = sizeof(versionIndependentQelHdr) - kHeaderSizeBase;
        out.m_aHeaderBytes.resize(sizeof out.m_hdr);
        std::memcpy(out.m_aHeaderBytes.data(), &out.m_hdr, sizeof out.m_hdr);
    } else if (headerSource != &out) {
        out.m_aHeaderBytes = headerSource->m_aHeaderBytes;
        out.m_hdr = headerSource->m_hdr;
    }
    out.m_strError.clear();
    out.m_aStimulus = trace.frequencies;
    out.m_aResponse.clear();
    out.m_aResponse.reserve(count * static_cast<std::size_t>(factor));
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < factor; ++k)
            out.m_aResponse.push_back({static_cast<float>(trace.values[k][i].real()),
                                       static_cast<float>(trace.values[k][i].imag())});
    if (lines == TraceLines::None) {
        out.m_astrLines.clear();
        out.m_traceHeader = memTraceHeader{};
        out.m_traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(count);
        out.m_traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(out.m_aResponse.size());
        out.m_traceHeader.m_uStimElemSize = kElementSize;
        out.m_traceHeader.m_uRespElemSize = kElementSize;
        return true;
    }

    // The lines as an Open builds them, and the arrays as a Save of those
    // lines stores them: the data set then holds what its text says.
    CMemTraceToText builder(&out);
    CTextToMemTrace parser(&out);
    if (builder.BuildTextLines(out.m_aStimulus, out.m_aResponse, out.m_astrLines) ||
        parser.ParseTextLines(out.m_astrLines, out.m_traceHeader, out.m_aStimulus, out.m_aResponse)) {
        error = out.m_strError;
        return false;
    }
    return true;
}
