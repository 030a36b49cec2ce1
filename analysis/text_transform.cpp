/*
 * Turns the text of a trace into values, and values back into data lines, with operations applied
 * in between. TransformText runs the chain: ReadTraceText parses the lines and notes where the
 * data starts, ApplyOperations works on the trace, and BuildDataLines checks the result and
 * formats it. Each step returns either its value or a refusal, and a refusal ends the chain with
 * its message. The input lines are not modified, so a caller that gets a refusal still has its
 * text as it was.
 */
#include "analysis/text_transform.h"

#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include "core/failure_text.h"
#include "core/line_trim.h"
#include "core/mem_trace_to_text.h"
#include "core/number_format.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_data.h"
#include "core/trace_factor.h"
#include "core/trace_text.h"

#include <cmath>
#include <complex>
#include <initializer_list>
#include <limits>
#include <utility>

Outcome<TraceText> ReadTraceText(const std::vector<std::wstring>& lines)
{
    TraceText text;
    // The line count doubles as "no data line found yet". For the lines "# a", "" and "1e9 0.5 0"
    // the index moves to 2: it counts the blank line, although the parser never sees it.
    text.firstDataLine = lines.size();
    // The lines as a Save collects them: trimmed, blank ones left out, each
    // ending in CR LF.
    CTraceData data;
    data.m_astrLines.reserve(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::wstring_view trimmed = TrimEditLine(lines[index]);
        if (trimmed.empty())
            continue;
        // The comment block is every line with a "#" up to the first without.
        if (text.firstDataLine == lines.size() && trimmed.find(L'#') == std::wstring_view::npos)
            text.firstDataLine = index;
        // The view points into the caller's line, so a copy is stored. The reference is used
        // before the next emplace_back.
        std::wstring& kept = data.m_astrLines.emplace_back(trimmed);
        kept += kLineEnd;
    }
    CTextToMemTrace parser(&data);
    // A true result means failure, and the message is then in data.m_strError.
    if (parser.ParseTextLines(data.m_astrLines, data.m_traceHeader, data.m_aStimulus, data.m_aResponse))
        return Refusal{std::wstring(MessageOrUnknown(data.m_strError))};
    // A parse that succeeds stores a whole factor's values for every frequency.
    if (ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size()) == 0)
        return Refusal{NoFactorMessage(data.m_aStimulus.size(), data.m_aResponse.size())};
    text.trace = ExchangeTraceFromData(data);
    return text;
}

Verdict CheckTextHolds(const ExchangeTrace& trace)
{
    // This must come first: it ensures that valuesPerFrequency is 1 or 2 and that each series is
    // as long as the frequencies, which the product below and the indexing in BuildDataLines rely
    // on.
    const Verdict usable = CheckTrace(trace, L"the result");
    if (!usable)
        return usable;
    const std::size_t count = trace.frequencies.size();
    const auto factor = static_cast<std::size_t>(trace.valuesPerFrequency);
    // Each value takes a data line of its own, so 1000 frequencies with 2 values each count as
    // 2000 lines.
    if (count * factor > kMaxDataLines)
        return Refusal{L"the result has " + FormatDecimal(static_cast<long long>(count * factor)) +
                       L" data lines: a text holds at most " + FormatDecimal(static_cast<long long>(kMaxDataLines))};
    // A Save stores the nearest float of each part.
    if (std::wstring problem = FloatRangeProblem(trace); !problem.empty())
        return Refusal{std::move(problem)};
    return Passed{};
}

Outcome<std::vector<std::wstring>> BuildDataLines(const ExchangeTrace& trace)
{
    // The check has to precede the casts to float below, since converting a double beyond a
    // float's range is undefined behaviour.
    const Verdict holds = CheckTextHolds(trace);
    if (!holds)
        return Refusal{holds.error()};
    const std::size_t count = trace.frequencies.size();
    const auto factor = static_cast<std::size_t>(trace.valuesPerFrequency);
    // The trace keeps one series per value, whereas the builder takes one flat list, frequency by
    // frequency. Value k of point i lands at i * factor + k: with two values the order is point 0
    // first, point 0 second, point 1 first, and so on.
    std::vector<complexFloat> response;
    response.reserve(count * factor);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < factor; ++k)
            response.push_back({static_cast<float>(trace.values[k][i].real()),
                                static_cast<float>(trace.values[k][i].imag())});

    CTraceData data;
    CMemTraceToText builder(&data);
    if (builder.BuildTextLines(trace.frequencies, response, data.m_astrLines))
        return Refusal{std::wstring(MessageOrUnknown(data.m_strError))};
    // The factor and column lines an Open puts first are the text's own to keep.
    data.m_astrLines.erase(data.m_astrLines.begin(), data.m_astrLines.begin() + 2);
    // The lines are a member of a local object, so without std::move the return would copy them.
    return std::move(data.m_astrLines);
}

Outcome<TransformedText> TransformText(const std::vector<std::wstring>& lines,
                                       std::span<const TraceOperation> operations)
{
    Outcome<TraceText> text = ReadTraceText(lines);
    if (!text)
        return Refusal{text.error()};
    Outcome<TransformedTrace> result = ApplyOperations(text->trace, operations);
    if (!result)
        return Refusal{result.error()};
    Outcome<std::vector<std::wstring>> dataLines = BuildDataLines(result->trace);
    if (!dataLines)
        return Refusal{dataLines.error()};
    TransformedText transformed;
    transformed.firstDataLine = text->firstDataLine;
    transformed.dataLines = std::move(dataLines).value();
    // Moved last, because BuildDataLines has to read result->trace before it is emptied.
    transformed.result = std::move(result).value();
    return transformed;
}
