// compare and measure: the analysis library's answers for a person or a script.

#include "tools/convert/commands.h"

#include "analysis/trace_comparison.h"
#include "analysis/trace_measurement.h"
#include "core/number_format.h"
#include "core/text_encoding.h"
#include "core/trace_reader.h"
#include "tools/convert/batch.h"
#include "tools/convert/trace_info.h"

#include <cmath>

namespace {

/// A frequency in a report: "1.235 GHz".
std::wstring Frequency(double hertz)
{
    return FormatFrequencyWithUnit(hertz);
}

/// "FILE: max 0.412 dB at 1.235 GHz, max 3.10 deg at 2.980 GHz, max |diff| 0.0213"
std::wstring ComparisonLine(const std::wstring& path, const TraceComparison& comparison)
{
    // The path is escaped here because CConsole::Data writes text as it gets it, unlike Note or
    // Error.
    return EscapeControlCharacters(path) + L": max " + FormatFixed(comparison.maxDb, 3) + L" dB at " +
           Frequency(comparison.maxDbFrequency) + L", max " + FormatFixed(comparison.maxDegrees, 2) + L" deg at " +
           Frequency(comparison.maxDegreesFrequency) + L", max |diff| " + FormatSignificant(comparison.maxAbsolute, 3) +
           L"\n";
}

// Unlike the text line, this object carries the verdict in "pass", and its frequencies stay plain
// numbers with no unit chosen. It ends without a comma or line end, since ReportWriter::Add puts
// those between items.
std::wstring ComparisonJson(const std::wstring& path, const TraceComparison& comparison)
{
    return L"  {\n    \"file\": " + JsonString(path) + L",\n    \"max_db\": " + JsonNumber(comparison.maxDb) +
           L",\n    \"max_db_hz\": " + JsonNumber(comparison.maxDbFrequency) + L",\n    \"max_deg\": " +
           JsonNumber(comparison.maxDegrees) + L",\n    \"max_deg_hz\": " + JsonNumber(comparison.maxDegreesFrequency) +
           L",\n    \"max_abs\": " + JsonNumber(comparison.maxAbsolute) + L",\n    \"pass\": " +
           (comparison.pass ? L"true" : L"false") + L"\n  }";
}

/// The block of one file: its extremes and the bandwidth around the deeper one.
std::wstring MeasurementText(const std::wstring& path, const TraceMeasurement& measured, double decibels)
{
    std::wstring text = EscapeControlCharacters(path) + L":\n";
    text += L"  minimum " + FormatFixed(measured.minDb, 3) + L" dB at " + Frequency(measured.minFrequency) + L"\n";
    text += L"  maximum " + FormatFixed(measured.maxDb, 3) + L" dB at " + Frequency(measured.maxFrequency) + L"\n";
    text += L"  " + BandwidthText(measured.kind, measured.bandwidth, decibels);
    return text + L"\n";
}

std::wstring MeasurementJson(const std::wstring& path, const TraceMeasurement& measured)
{
    const Bandwidth& band = measured.bandwidth;
    // ExtremumKindName goes between plain quotes without JsonString, so its names must stay free
    // of quotes, backslashes and control characters.
    return L"  {\n    \"file\": " + JsonString(path) + L",\n    \"min_db\": " + JsonNumber(measured.minDb) +
           L",\n    \"min_hz\": " + JsonNumber(measured.minFrequency) + L",\n    \"max_db\": " +
           JsonNumber(measured.maxDb) + L",\n    \"max_hz\": " + JsonNumber(measured.maxFrequency) +
           L",\n    \"kind\": \"" + ExtremumKindName(measured.kind) + L"\",\n    \"centre_hz\": " + JsonNumber(band.centre) +
           L",\n    \"lower_hz\": " + JsonNumber(band.lower) + L",\n    \"upper_hz\": " + JsonNumber(band.upper) +
           L",\n    \"bandwidth_hz\": " + JsonNumber(band.bandwidth) + L",\n    \"q\": " + JsonNumber(band.q) +
           L"\n  }";
}

/// Writes a report's items as they are made: lines, or one JSON array.
class ReportWriter {
public:
    // The writer's lifetime frames the report: the array opens here and closes in the destructor,
    // so a run that adds nothing still prints a complete array.
    ReportWriter(CConsole& console, bool json) : m_console(console), m_json(json)
    {
        if (m_json)
            m_console.Data(L"[");
    }
    ~ReportWriter()
    {
        // With no item the output is "[]" and a line end. After items the bracket goes on a line
        // of its own, because Add leaves the last object without a line end.
        if (m_json)
            m_console.Data(m_first ? L"]\n" : L"\n]\n");
    }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Callers build both forms and Add writes one of them. Separators go before an item, not after
    // it, since the writer can't know whether another will follow.
    void Add(const std::wstring& text, const std::wstring& json)
    {
        // Two objects A and B come out as "[", line end, A, comma, line end, B; the destructor
        // then adds a line end and "]". In text mode an empty line goes before each item but the
        // first, and only after SeparateTextItems.
        if (m_json)
            m_console.Data((m_first ? L"\n" : L",\n") + json);
        else
            m_console.Data((m_first || !m_blankBetween ? L"" : L"\n") + text);
        m_first = false;
    }
    /// Text items separated by a blank line (blocks), not following on (lines).
    void SeparateTextItems() { m_blankBetween = true; }

private:
    // Held by reference, so the console must outlive the writer, whose destructor still uses it.
    CConsole& m_console;
    bool m_json;
    bool m_first = true;
    bool m_blankBetween = false;
};

/// Reads a trace for a comparison or a measurement: true with it; false after reporting why not.
[[nodiscard]] bool ReadForAnalysis(CConsole& console, const std::wstring& path, const ImportOptions& options,
                                   ExchangeTrace& trace)
{
    ImportResult read = ReadTrace(path, options);
    if (!read.error.empty()) {
        ReportReadError(console, path, read.error);
        return false;
    }
    // Notes are printed before the move below takes read.trace away; a failed read has returned
    // above, so its notes are not shown.
    for (const std::wstring& note : read.trace.notes)
        console.NoteAbout(path, note);
    trace = std::move(read.trace);
    return true;
}

} // namespace

int RunCompare(CConsole& console, const std::vector<std::wstring>& files, const CompareSettings& settings)
{
    constexpr int kExitError = 2;  // compare's own: 1 means a file beyond a limit
    ExchangeTrace reference;
    // The reference is read once and before the report opens, so when it fails no file is compared
    // and not even a "[" is printed.
    if (!ReadForAnalysis(console, settings.reference, settings.referenceOptions, reference))
        return kExitError;
    const ComparisonLimits limits{settings.maxDb, settings.maxDegrees};
    const ReferenceFrequencies rule =
        settings.interpolate ? ReferenceFrequencies::Interpolate : ReferenceFrequencies::MustMatch;
    // A file beyond a limit is still Done for RunOnFiles; this flag carries that finding past the
    // batch, apart from files that could not be read or compared.
    bool anyBeyond = false;
    int status = kExitSuccess;
    {
        ReportWriter report(console, settings.json);
        status = RunOnFiles(console, files, [&](const std::wstring& path) {
            ExchangeTrace trace;
            if (!ReadForAnalysis(console, path, settings.options, trace))
                return FileOutcome::Failed;
            const Outcome<TraceComparison> comparison = CompareTraces(trace, reference, rule, limits);
            if (!comparison) {
                console.Error(path, comparison.error());
                return FileOutcome::Failed;
            }
            report.Add(ComparisonLine(path, *comparison), ComparisonJson(path, *comparison));
            anyBeyond = anyBeyond || !comparison->pass;
            return FileOutcome::Done;
        });
    }
    if (status > kExitUsage)
        return status;  // stopped by a signal
    // Any failure left here becomes 2 so that 1 keeps its one meaning: a run with one failed file
    // and one beyond a limit gives 2, not 1.
    if (status != kExitSuccess)
        return kExitError;
    return anyBeyond ? kExitFailure : kExitSuccess;
}

int RunMeasure(CConsole& console, const std::vector<std::wstring>& files, const MeasureSettings& settings)
{
    ReportWriter report(console, settings.json);
    report.SeparateTextItems();
    // The batch runs to its end before the writer is destroyed, so the closing bracket follows the
    // last file's item. Files are read with default import options here.
    return RunOnFiles(console, files, [&](const std::wstring& path) {
        ExchangeTrace trace;
        if (!ReadForAnalysis(console, path, ImportOptions{}, trace))
            return FileOutcome::Failed;
        const Outcome<TraceMeasurement> measured = MeasureTrace(trace, settings.bandwidthDb);
        if (!measured) {
            console.Error(path, measured.error());
            return FileOutcome::Failed;
        }
        report.Add(MeasurementText(path, *measured, settings.bandwidthDb), MeasurementJson(path, *measured));
        return FileOutcome::Done;
    });
}
