#pragma once

#include "core/exchange_format.h"
#include "core/exchange_trace.h"

#include <cstdint>
#include <string>

// Writes a trace in the exchange formats: Touchstone 1 and 2.0 one-port
// files, CITIfile and CSV. Numbers are written in their shortest exact form
// (shortest round trip of the divided value where a unit divides them), "." as
// the point, with no locale; lines end in "\n".

enum class FrequencyUnit : std::uint8_t { Hz, kHz, MHz, GHz };
enum class TouchstoneDataFormat : std::uint8_t { RI, MA, DB };
/// Standard: "frequency_hz,value,real,imag,magnitude_db,phase_deg", one row
/// per value. The others: "Frequency,S11_Real,S11_Imaginary" style, one row
/// per frequency and one column group per value.
enum class CsvColumns : std::uint8_t { Standard, RealImaginary, DbPhase, MagnitudePhase, Vswr, Impedance };
enum class CsvSeparator : std::uint8_t { Comma, Semicolon, Tab };

struct ExportOptions {
    ExchangeFormat format = ExchangeFormat::Touchstone1;
    FrequencyUnit unit = FrequencyUnit::Hz;
    TouchstoneDataFormat dataFormat = TouchstoneDataFormat::RI;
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

/// "Touchstone one-port data needs one value per frequency, ..." for a factor-2 trace.
std::wstring TouchstoneRefusal(int factor);
