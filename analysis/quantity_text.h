#pragma once

#include "analysis/outcome.h"

#include <string>
#include <string_view>

// Numbers with units as the command line takes them, the unit joined to the
// number ("-85.2ps", "1.2GHz"), and frequencies as messages name them. No
// locale: "." is the decimal point.

/// A time in seconds from a finite number joined to one of the units s, ms,
/// us, ns, ps (any case): "-85.2ps" is -85.2e-12. A refusal names the text
/// and the units.
Outcome<double> ParseDuration(std::string_view text);

/// A frequency in Hz from a finite number joined to one of the units of
/// the formats' table (core/exchange_format.h): Hz, kHz, MHz, GHz (any case):
/// "1.2GHz" is 1.2e9. A refusal names the text and the units.
Outcome<double> ParseFrequency(std::string_view text);

/// A finite number without a unit ("-3", "0.5", "1e-3"), for gains, phases
/// and percentages.
Outcome<double> ParseNumber(std::string_view text);

/// A frequency for a message, exact and readable: the shortest digits that
/// read back to its value in the largest of GHz, MHz, kHz and Hz that keeps
/// the figure at 1 or more: "1.235 GHz", "3.0000001 GHz", "250 kHz", "0 Hz";
/// in Hz where the figure in that unit would not read back to the frequency
/// ("1000000000.0000002 Hz").
std::wstring FrequencyText(double hertz);
