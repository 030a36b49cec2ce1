#pragma once

#include "core/trace_data.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// One trace on its way to or from an exchange format: frequencies in Hz and
/// one or two complex values at each.
struct ExchangeTrace {
    std::vector<double> frequencies;                        // Hz
    std::vector<std::complex<double>> values[2];            // values[k][i]: value k at frequencies[i]
    int valuesPerFrequency = 1;                             // 1 or 2 (the trace's factor)
    double referenceImpedance = 50.0;
    std::vector<std::wstring> notes;                        // e.g. "renormalised from 75 ohms to 50 ohms"
};

/// A factor-1 or factor-2 data set as it stands (a data set of neither factor
/// gives no frequencies).
ExchangeTrace ExchangeTraceFromData(const CTraceData& data);

/// The n-th of `points` (2 or more) equally spaced frequencies from first to
/// last: the ends exactly, and no rounding of a step adding up between them.
double EquallySpacedFrequency(double first, double last, std::size_t n, std::size_t points);
/// The `points` equally spaced frequencies from first to last: true with them;
/// false with a message naming the span when they would not all increase (a
/// span holding fewer distinct numbers than points).
[[nodiscard]] bool EquallySpacedFrequencies(double first, double last, std::size_t points,
                                            std::vector<double>& frequencies, std::wstring& error);
/// The refusal of a span too narrow for its points.
std::wstring SpanTooNarrowMessage(double first, double last, std::size_t points);

/// Linear interpolation of real and imaginary parts onto `points` equally
/// spaced frequencies between the first and the last (points >= 2; the first
/// and last frequencies kept exactly). A trace of fewer than 2 frequencies, or
/// points below 2, comes back as it is. A span too narrow for the points
/// gives an empty trace and the message in error.
ExchangeTrace ResampleLinear(const ExchangeTrace& trace, std::size_t points, std::wstring& error);

/// A one-port reflection at z0 != 50 ohms renormalised to 50:
/// g' = (z - 50)/(z + 50), z = z0 (1+g)/(1-g); a note says so. A trace at 50
/// ohms is left as it is.
void RenormaliseTo50(ExchangeTrace& trace);

/// Why a trace's values cannot be stored as a memory trace or a text stores
/// them, each part as the nearest float: "the value (1e+39, 0) at 1e+09 Hz is
/// beyond the float range a memory trace holds" for the first that is not finite or
/// beyond a float's range; empty when every value can.
std::wstring FloatRangeProblem(const ExchangeTrace& trace);

/// The memory-trace data set of a trace: header bytes from headerSource
/// (nullptr: the default header), stimulus and response arrays filled and,
/// with TraceLines::Built, the text lines too, the data set then holding what
/// its text says. More than 2001 points, or a value whose parts a float
/// cannot hold (not finite, or beyond its range): false with a message
/// naming the count or the frequency, out untouched. The data set is filled in place: one reused for many
/// traces reuses its storage. headerSource may be &out.
[[nodiscard]] bool TraceDataFromExchange(const ExchangeTrace& trace, const CTraceData* headerSource,
                                         CTraceData& out, std::wstring& error,
                                         TraceLines lines = TraceLines::Built);
