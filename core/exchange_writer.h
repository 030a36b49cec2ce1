#pragma once

#include "core/exchange_format.h"
#include "core/exchange_trace.h"

#include <string>
#include <string_view>

// Writes a trace in the exchange formats: Touchstone 1 and 2.0 one-port
// files, CITIfile and CSV. Numbers are written in their shortest exact form
// (shortest round trip of the divided value where a unit divides them), "." as
// the point, with no locale; lines end in "\n".

struct ExportOptions {
    ExchangeFormat format = ExchangeFormat::Touchstone1;
    FrequencyUnit unit = FrequencyUnit::Hz;
    PairFormat dataFormat = PairFormat::RealImaginary;      // Touchstone pairs
    double referenceImpedance = 50.0;                       // Touchstone R, and the impedance columns' z0
    CsvColumns columns = CsvColumns::Standard;
    CsvSeparator separator = CsvSeparator::Comma;
    std::wstring sourceName;                                // for comment lines (Touchstone, CITIfile)
    std::wstring firmwareVersion;
};

struct ExportText {
    std::string text;                                       // the whole file, "\n" line ends
    std::wstring refusal;                                   // non-empty: nothing to write (Touchstone with 2 values)
};

ExportText WriteExchange(const ExchangeTrace& trace, const ExportOptions& options);

/// The options of an export of a data set read from sourcePath (empty for a
/// trace of no file): the chosen ones (format, unit, layout) with the source's
/// file name and the firmware version of the header the data set carries, for
/// the comment lines. The window and the command line both export with these.
ExportOptions ExportOptionsFor(const CTraceData& trace, std::wstring_view sourcePath, ExportOptions chosen = {});

/// "Touchstone one-port data needs one value per frequency, ..." for a factor-2
/// trace; the caller says how to write it instead.
std::wstring TouchstoneRefusal(int factor);
