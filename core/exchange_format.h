#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The vocabulary of the field's exchange formats, one table each: the
// formats with their names and extensions, frequency units, value pair
// formats, CSV layouts and separators, and S-parameter names. Readers,
// writers, the command line's options, the window's file dialogs and the
// plot's axes all read these tables, so that a file written and a file read
// cannot disagree on a name.

enum class ExchangeFormat : std::uint8_t { Touchstone1, Touchstone2, Citi, Csv };

/// "touchstone", "touchstone2", "citi", "csv" (any case); nullopt for any other name.
std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name);
/// The name ExchangeFormatNamed takes: "touchstone", "touchstone2", "citi", "csv".
std::string_view ExchangeFormatName(ExchangeFormat format);
/// Every format's name, in the table's order, for option checks and help.
std::vector<std::string> ExchangeFormatNames();

// Extensions follow the program's one extension rule (FileExtension of
// core/file_kind.h: the text after the last "." of the file name, any case),
// so "dir/.csv" is a CSV file as "dir/.txt" is a text file.

/// The format an export writes to a path: .s1p Touchstone 1, .ts Touchstone 2.0,
/// .cti and .citi CITIfile, .csv CSV (any case); nullopt for any other extension.
std::optional<ExchangeFormat> ExportFormatForPath(const std::filesystem::path& path);
/// The format an import reads from a path: those of ExportFormatForPath and .sNp
/// for any N >= 1 (Touchstone; the reader itself tells 1 from 2.0 by "[Version]").
std::optional<ExchangeFormat> ImportFormatForPath(const std::filesystem::path& path);
/// The port count of a .sNp name (any case, N from 1 to 9999 without a leading 0), 0 for any other name.
int PortsFromExtension(const std::filesystem::path& path);

/// The extension an export in this format gets: L".s1p", L".ts", L".cti", L".csv".
std::wstring_view ExportExtension(ExchangeFormat format);
/// The extensions an export writes in some format, for messages: ".s1p, .ts, .cti or .csv".
std::string ExportExtensionsText();

/// One entry of a file dialog's list: "Touchstone files" with "*.s?p *.ts".
struct FileDialogFilter {
    std::string label;
    std::vector<std::string> patterns;  // "*.s1p"
};
/// The entries an import dialog lists: all exchange files first, then one per
/// kind of file (Touchstone, CITIfile, CSV).
std::vector<FileDialogFilter> ImportDialogFilters();
/// The entries an export dialog lists: one per format, in the table's order.
std::vector<FileDialogFilter> ExportDialogFilters();

// Frequency units.

enum class FrequencyUnit : std::uint8_t { Hz, kHz, MHz, GHz };

struct FrequencyUnitEntry {
    FrequencyUnit unit;
    std::string_view name;  // "kHz"
    int exponent;           // 3: the unit is 10^exponent Hz
    double hertz;           // 1e3
};
/// The units, smallest first. THz is no unit of the formats.
inline constexpr std::array<FrequencyUnitEntry, 4> kFrequencyUnits{{
    {FrequencyUnit::Hz, "Hz", 0, 1.0},
    {FrequencyUnit::kHz, "kHz", 3, 1e3},
    {FrequencyUnit::MHz, "MHz", 6, 1e6},
    {FrequencyUnit::GHz, "GHz", 9, 1e9},
}};

const FrequencyUnitEntry& FrequencyUnitOf(FrequencyUnit unit);
/// "Hz", "kHz", "MHz", "GHz" in any case; nullopt for any other name.
std::optional<FrequencyUnit> FrequencyUnitNamed(std::string_view name);
/// The largest unit that keeps |hertz| at 1 or more; Hz below 1 Hz and for
/// values that are not finite.
const FrequencyUnitEntry& FrequencyUnitFor(double hertz);
/// The units' names, smallest first: "Hz", "kHz", "MHz", "GHz".
std::vector<std::string> FrequencyUnitNames();

// How a pair of numbers makes a complex value; angles in degrees.

enum class PairFormat : std::uint8_t { RealImaginary, MagnitudeAngle, DecibelAngle };

struct PairFormatEntry {
    PairFormat format;
    std::string_view touchstoneName;  // "RI", "MA", "DB": the option line, the command line's --data-format
    std::string_view citiName;        // "RI", "MAGANGLE", "DBANGLE"
};
inline constexpr std::array<PairFormatEntry, 3> kPairFormats{{
    {PairFormat::RealImaginary, "RI", "RI"},
    {PairFormat::MagnitudeAngle, "MA", "MAGANGLE"},
    {PairFormat::DecibelAngle, "DB", "DBANGLE"},
}};

const PairFormatEntry& PairFormatOf(PairFormat format);
/// A Touchstone option line's format ("RI", "MA", "DB", any case).
std::optional<PairFormat> TouchstonePairFormatNamed(std::string_view name);
/// A CITIfile DATA line's format ("RI", "MAGANGLE", "DBANGLE", any case).
std::optional<PairFormat> CitiPairFormatNamed(std::string_view name);
/// "RI", "MA", "DB".
std::vector<std::string> TouchstonePairFormatNames();

// CSV layouts and separators.

/// Standard: "frequency_hz,value,real,imag,magnitude_db,phase_deg", one row
/// per value. The others: "Frequency,S11_Real,S11_Imaginary" style, one row
/// per frequency and one column group per value.
enum class CsvColumns : std::uint8_t { Standard, RealImaginary, DbPhase, MagnitudePhase, Vswr, Impedance };

struct CsvColumnsEntry {
    CsvColumns columns;
    std::string_view name;                     // the command line's --columns
    std::array<std::string_view, 2> headings;  // after "S11_": "Real", "Imaginary"; empty: no such column
};
inline constexpr std::array<CsvColumnsEntry, 6> kCsvColumns{{
    {CsvColumns::Standard, "standard", {"Real", "Imaginary"}},
    {CsvColumns::RealImaginary, "ri", {"Real", "Imaginary"}},
    {CsvColumns::DbPhase, "db-phase", {"dB", "Phase"}},
    {CsvColumns::MagnitudePhase, "mag-phase", {"Magnitude", "Phase"}},
    {CsvColumns::Vswr, "vswr", {"VSWR", {}}},
    {CsvColumns::Impedance, "impedance", {"R", "X"}},
}};
/// The standard layout's headings after "frequency_<unit>".
inline constexpr std::array<std::string_view, 5> kCsvStandardHeadings{"value", "real", "imag", "magnitude_db",
                                                                      "phase_deg"};

const CsvColumnsEntry& CsvColumnsOf(CsvColumns columns);
std::optional<CsvColumns> CsvColumnsNamed(std::string_view name);
std::vector<std::string> CsvColumnsNames();

enum class CsvSeparator : std::uint8_t { Comma, Semicolon, Tab };

struct CsvSeparatorEntry {
    CsvSeparator separator;
    std::string_view name;  // the command line's --separator
    char character;
};
inline constexpr std::array<CsvSeparatorEntry, 3> kCsvSeparators{{
    {CsvSeparator::Comma, "comma", ','},
    {CsvSeparator::Semicolon, "semicolon", ';'},
    {CsvSeparator::Tab, "tab", '\t'},
}};

const CsvSeparatorEntry& CsvSeparatorOf(CsvSeparator separator);
std::optional<CsvSeparator> CsvSeparatorNamed(std::string_view name);
std::vector<std::string> CsvSeparatorNames();

// S-parameter names.

/// The S parameter an import picks: S<row><column>, both from 1.
struct SParameter {
    int row = 1;
    int column = 1;
    std::wstring name;  // "S21", "S10,2"
};

/// The forms a parameter is written in, for messages.
inline constexpr std::wstring_view kSParameterForms = L"S11, S21, or S10,12 or S10_12 for ports above 9";

/// A whole text naming one S parameter: "S21", "s21", "S10,2", "S10_2",
/// "S[2,1]", "S(2,1)" (blanks around it allowed): true with the parameter;
/// false with a message (Y, Z, G and H parameters are refused by name).
[[nodiscard]] bool ParseSParameter(std::string_view text, SParameter& parameter, std::wstring& error);
/// An S parameter at the start of a longer name, as CSV headings and CITIfile
/// DATA names carry it: "S21" (two digits, no third), "S[2,1]", "S(2,1)", any
/// case; true with the parameter and the characters it takes. The forms with
/// "," or "_" are not read here: "S11_2_Real" is S11's second value.
[[nodiscard]] bool ReadSParameterAt(std::string_view text, SParameter& parameter, std::size_t& length);
/// The refusal of a file's, or an option's, Y, Z, G or H data.
std::wstring OnlySParametersMessage(char kind);
