/*
 * Pairs a trace's path with its summary and renders such pairs either as an indented text block or
 * as a JSON array. The renderers work from the collected TraceInfo alone and never go back to the
 * trace data. In the JSON form, strings pass through JsonString, which adds the quotes itself,
 * while counts are written bare.
 */
#include "tools/convert/trace_info.h"

#include "core/number_format.h"
#include "core/text_encoding.h"

#include <cmath>

namespace {

void AppendHex4(std::wstring& out, unsigned value)
{
    constexpr std::wstring_view kDigits = L"0123456789abcdef";
    out += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

} // namespace

TraceInfo CollectTraceInfo(const std::wstring& path, FileKind kind, const CTraceData& data)
{
    return {path, SummarizeTrace(data, FirmwareSourceOf(kind))};
}

std::wstring TraceInfoText(const TraceInfo& traceInfo)
{
    const TraceSummary& info = traceInfo.summary;
    // The labels of the trace information dialog, then the two additions.
    std::wstring text = EscapeControlCharacters(traceInfo.path) + L"\n";
    text += L"  Firmware Version:           " + info.firmwareVersion + L"\n";
    text += L"  Number of stimulus values:  " + FormatDecimal(info.stimulusCount) + L"\n";
    text += L"  Number of response values:  " + FormatDecimal(info.responseCount) + L"\n";
    text += L"  Stimulus:                   " + info.stimulusFirst + L" .. " + info.stimulusLast + L"\n";
    text += L"  DataVersStimFactor:         " + FormatDecimal(info.factor) + L"\n";
    text += L"  Header length:              " + FormatDecimal(static_cast<long long>(info.headerLength)) +
            L" bytes\n";
    return text;
}

std::wstring TraceInfoJson(const std::vector<TraceInfo>& infos)
{
    // Handled apart because the loop's brackets would put an empty array on two lines.
    if (infos.empty())
        return L"[]\n";
    std::wstring json = L"[\n";
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const TraceSummary& info = infos[i].summary;
        json += L"  {\n";
        json += L"    \"path\": " + JsonString(infos[i].path) + L",\n";
        json += L"    \"firmware_version\": " + JsonString(info.firmwareVersion) + L",\n";
        json += L"    \"stimulus_count\": " + FormatDecimal(info.stimulusCount) + L",\n";
        json += L"    \"response_count\": " + FormatDecimal(info.responseCount) + L",\n";
        // The null is unquoted, so a reader can tell a trace without stimulus values from one
        // whose value is a string.
        json += L"    \"stimulus_first\": " + (info.hasStimulus ? JsonString(info.stimulusFirst) : L"null") + L",\n";
        json += L"    \"stimulus_last\": " + (info.hasStimulus ? JsonString(info.stimulusLast) : L"null") + L",\n";
        json += L"    \"factor\": " + FormatDecimal(info.factor) + L",\n";
        json += L"    \"header_length\": " + FormatDecimal(static_cast<long long>(info.headerLength)) + L"\n";
        // JSON allows no comma after the last element, hence the look at whether another object
        // follows.
        json += i + 1 < infos.size() ? L"  },\n" : L"  }\n";
    }
    json += L"]\n";
    return json;
}

std::wstring JsonString(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size() + 2);
    out += L'"';
    for (wchar_t c : text) {
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\b': out += L"\\b"; break;
        case L'\f': out += L"\\f"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF))
                AppendHex4(out, static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    out += L'"';
    return out;
}

std::wstring JsonNumber(std::optional<double> value)
{
    // The presence test must come first, as an empty optional may not be dereferenced. NaN gives
    // null just as the infinities do.
    return value && std::isfinite(*value) ? FormatShortest(*value) : std::wstring(L"null");
}
