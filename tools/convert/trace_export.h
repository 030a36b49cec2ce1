#pragma once

#include "core/exchange_writer.h"
#include "core/trace_data.h"

#include <string>

// The two export formats of an opened trace, as the command line has always
// written them: thin wrappers of the core's WriteExchange. Numbers are written in their
// shortest exact form, "." as the point, with no locale; lines end in "\n".

/// Touchstone 1.1 one-port data (.s1p): comment lines naming the source file
/// and the firmware version, the option line "# Hz S RI R <impedance>", then
/// "frequency real imag" per point. Only for traces of factor 1.
std::wstring TouchstoneText(const CTraceData& data, const std::wstring& sourceName,
                            const std::wstring& firmwareVersion, double referenceImpedance);

/// CSV: the header row "frequency_hz,value,real,imag,magnitude_db,phase_deg",
/// then one row per response value. "value" is 1, or 2 for the second value
/// at the same frequency of a factor-2 trace. The magnitude of 0 is "-inf" dB
/// and its phase 0.
std::wstring CsvText(const CTraceData& data);
