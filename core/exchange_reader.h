#pragma once

#include "core/exchange_format.h"
#include "core/exchange_trace.h"

#include <filesystem>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reads one S parameter of a file in an exchange format into a trace.

struct ImportOptions {
    std::string parameter = "S11";                          // "Sij" (case-insensitive); Y/Z/G/H refused
    std::string package;                                    // CITIfile package NAME; empty: the first
    /// The point after this many is refused as it is read, so that no more are
    /// ever held (a memory-trace file holds kMaxPoints); 0: any number.
    std::size_t pointLimit = 0;
    /// The trace resampled onto this many (2 or more) equally spaced
    /// frequencies from its first to its last (ResampleLinear); 0: as read.
    /// The file is read twice, the second time holding only the points next
    /// to one of those frequencies, so that its size never decides what is held.
    std::size_t resampledPoints = 0;
    /// The parameter as read, at the file's reference impedance (in the
    /// trace's referenceImpedance): no renormalisation to 50 ohms and no
    /// refusal of multi-port data at another impedance; ports at different
    /// impedances are still refused. For a fixture that is renormalised whole.
    bool keepReferenceImpedance = false;
};

struct ImportResult {
    ExchangeTrace trace;                                    // frequencies increasing, one value per frequency
    std::wstring error;                                     // "a.s2p:17: ..." (file name and line); empty: read
    std::size_t pointsRead = 0;                             // the points of the file, held or not
    double firstFrequency = 0.0;                            // Hz, of the first and the last of them
    double lastFrequency = 0.0;
};

/// format: from the extension by the caller (ImportFormatForPath), or nullopt
/// to detect it from the content (Touchstone 2 by "[Version]", CITIfile by
/// "CITIFILE", Touchstone 1 by an option line "#", else CSV). Touchstone 1
/// takes its port count from portsFromExtension (the N of .sNp; 0: from the
/// record length). A one-port at R != 50 is renormalised with a note; a
/// multi-port parameter at R != 50 is refused.
ImportResult ReadExchangeText(std::string_view text, std::optional<ExchangeFormat> format,
                              std::wstring_view fileName, int portsFromExtension, const ImportOptions& options);

/// The refusal of a point past ImportOptions::pointLimit.
std::wstring TooManyPointsMessage(std::size_t limit);

/// Reads the file with a byte budget (16 MiB, as the text reader) and calls
/// the above, with the ports from a .sNp name.
ImportResult ReadExchangeFile(const std::filesystem::path& path, const ImportOptions& options);
