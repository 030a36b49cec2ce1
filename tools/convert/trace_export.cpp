#include "tools/convert/trace_export.h"

#include "core/number_format.h"
#include "core/trace_factor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

/// A comment's text on one line: control characters (a line break in a file
/// name, say) would start a line that readers take as data.
std::wstring OneLine(std::wstring_view text)
{
    std::wstring line(text);
    for (wchar_t& c : line)
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    return line;
}

double MagnitudeDecibels(const complexFloat& value)
{
    return 20.0 * std::log10(std::hypot(static_cast<double>(value.re), static_cast<double>(value.im)));
}

double PhaseDegrees(const complexFloat& value)
{
    // atan2 of signed zeros would give +-180; a zero has no direction.
    if (value.re == 0.0f && value.im == 0.0f)
        return 0.0;
    return std::atan2(static_cast<double>(value.im), static_cast<double>(value.re)) * 180.0 / std::numbers::pi;
}

} // namespace

std::wstring TouchstoneText(const CTraceData& data, const std::wstring& sourceName,
                            const std::wstring& firmwareVersion, double referenceImpedance)
{
    std::wstring text = L"! Touchstone 1.1 one-port data written by qelcorvane-convert\n";
    text += L"! Source: " + OneLine(sourceName) + L"\n";
    text += L"! Firmware Version: " + OneLine(firmwareVersion) + L"\n";
    text += L"# Hz S RI R " + FormatShortest(referenceImpedance) + L"\n";
    const std::size_t count = std::min(data.m_aStimulus.size(), data.m_aResponse.size());
    for (std::size_t i = 0; i < count; ++i) {
        text += FormatShortest(data.m_aStimulus[i]);
        text += L' ';
        text += FormatShortest(data.m_aResponse[i].re);
        text += L' ';
        text += FormatShortest(data.m_aResponse[i].im);
        text += L'\n';
    }
    return text;
}

std::wstring CsvText(const CTraceData& data)
{
    std::wstring text = L"frequency_hz,value,real,imag,magnitude_db,phase_deg\n";
    const int factor = ValuesPerStimulus(data.m_aStimulus.size(), data.m_aResponse.size());
    if (factor == 0)
        return text;
    for (std::size_t i = 0; i < data.m_aResponse.size(); ++i) {
        const complexFloat& value = data.m_aResponse[i];
        text += FormatShortest(data.m_aStimulus[i / static_cast<std::size_t>(factor)]);
        text += L',';
        text += FormatDecimal(static_cast<long long>(i % static_cast<std::size_t>(factor) + 1));
        text += L',';
        text += FormatShortest(value.re);
        text += L',';
        text += FormatShortest(value.im);
        text += L',';
        text += FormatShortest(MagnitudeDecibels(value));
        text += L',';
        text += FormatShortest(PhaseDegrees(value));
        text += L'\n';
    }
    return text;
}
