/*
 * Both exports turn the trace data into an ExchangeTrace, let WriteExchange format it and widen
 * the resulting text. They differ only in the options they fill in before calling Written.
 */
#include "tools/convert/trace_export.h"

#include "core/exchange_trace.h"
#include "core/text_encoding.h"

namespace {

std::wstring Written(const CTraceData& data, const ExportOptions& options)
{
    return PathBytesToWide(WriteExchange(ExchangeTraceFromData(data), options).text);
}

} // namespace

std::wstring TouchstoneText(const CTraceData& data, const std::wstring& sourceName,
                            const std::wstring& firmwareVersion, double referenceImpedance)
{
    ExportOptions options;
    options.format = ExchangeFormat::Touchstone1;
    options.referenceImpedance = referenceImpedance;
    options.sourceName = sourceName;
    options.firmwareVersion = firmwareVersion;
    return Written(data, options);
}

std::wstring CsvText(const CTraceData& data)
{
    // Only the format is chosen; every other option keeps the default that ExportOptions gives it.
    ExportOptions options;
    options.format = ExchangeFormat::Csv;
    return Written(data, options);
}
