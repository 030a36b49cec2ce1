#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The field's exchange formats a trace is exported to and imported from, and
// the rule that picks one from a file's name.

enum class ExchangeFormat : std::uint8_t { Touchstone1, Touchstone2, Citi, Csv };

/// "touchstone", "touchstone2", "citi", "csv" (any case); nullopt for any other name.
std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name);
/// The name ExchangeFormatNamed takes: "touchstone", "touchstone2", "citi", "csv".
std::string_view ExchangeFormatName(ExchangeFormat format);

/// The format an export writes to a path: .s1p Touchstone 1, .ts Touchstone 2.0,
/// .cti and .citi CITIfile, .csv CSV (any case); nullopt for any other extension.
std::optional<ExchangeFormat> ExportFormatForPath(const std::filesystem::path& path);
/// The format an import reads from a path: those of ExportFormatForPath and .sNp
/// for any N >= 1 (Touchstone; the reader itself tells 1 from 2.0 by "[Version]").
std::optional<ExchangeFormat> ImportFormatForPath(const std::filesystem::path& path);
/// The port count of a .sNp name (any case), 0 for any other name.
int PortsFromExtension(const std::filesystem::path& path);

/// The extension an export in this format gets: L".s1p", L".ts", L".cti", L".csv".
std::wstring_view ExportExtension(ExchangeFormat format);
