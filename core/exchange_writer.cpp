/*
 * Builds the complete text of a Touchstone 1, Touchstone 2.0, CITIfile or CSV file in memory from
 * one trace. WriteExchange first checks that the values fit the frequencies, then picks a text
 * builder by format; the builders index the values without checks of their own and append to one
 * string through the small Append helpers. ExportOptionsFor prepares the options beforehand,
 * adding the source name and firmware version that the comment lines print. No state is kept
 * between calls.
 */
#include "core/exchange_writer.h"

#include "core/exchange_text.h"
#include "core/number_format.h"
#include "core/path_parts.h"
#include "core/text_encoding.h"
#include "core/trace_summary.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

constexpr std::string_view kWriterName = "qelcorvane-convert";

/// A comment's text on one line, in UTF-8: control characters (a line break
/// in a file name, say) would start a line that readers take as data.
std::string OneLine(std::wstring_view text)
{
    // The copy is needed because the loop replaces characters in place. Each replacement is one
    // for one, so a name "a", tab, "b" comes out as "a?b".
    std::wstring line(text);
    for (wchar_t& c : line)
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    return WideToUtf8(line);
}

// For derived numbers such as magnitudes, angles and divided frequencies, which have no float form
// to go back to; stored real and imaginary parts go through AppendPart.
void AppendShortest(std::string& out, double value)
{
    char buffer[kNumberTextCapacity];
    out.append(buffer, WriteShortestText(buffer, value));
}

/// A value part: the values of a trace come from the memory-trace file's
/// floats, written as the float's own shortest form.
void AppendPart(std::string& out, double value)
{
    char buffer[kNumberTextCapacity];
    out.append(buffer, WriteShortestPartText(buffer, value));
}

/// A frequency in the unit: exact in Hz, else the divided value's shortest form.
void AppendFrequency(std::string& out, double hertz, FrequencyUnit unit)
{
    // Dividing by the unit rounds once: with a unit of 1e6 hertz, 1.5e9 is written as 1500. In Hz
    // no arithmetic touches the number.
    AppendShortest(out, unit == FrequencyUnit::Hz ? hertz : hertz / FrequencyUnitOf(unit).hertz);
}

double Magnitude(std::complex<double> value)
{
    // hypot avoids the overflow or underflow that squaring very large or very small parts could
    // bring; (3, 4) gives 5.
    return std::hypot(value.real(), value.imag());
}

double PhaseDegrees(std::complex<double> value)
{
    // atan2 of signed zeros would give +-180; a zero has no direction.
    if (value.real() == 0.0 && value.imag() == 0.0)
        return 0.0;
    // The result lies between -180 and 180: (0, 1) gives 90 and (0, -1) gives -90.
    return std::atan2(value.imag(), value.real()) * 180.0 / std::numbers::pi;
}

double Decibels(std::complex<double> value)
{
    // The factor is 20 because the value is an amplitude ratio: a magnitude of 0.1 gives -20 dB. A
    // magnitude of zero gives minus infinity, which is passed on to the number text as it is.
    return 20.0 * std::log10(Magnitude(value));
}

/// The pair of a value in a Touchstone data format.
void AppendTouchstonePair(std::string& out, std::complex<double> value, PairFormat format)
{
    // Real and imaginary parts are complete after their case and return; the other two formats
    // write their first number here and share the angle below the switch.
    switch (format) {
    case PairFormat::RealImaginary:
        AppendPart(out, value.real());
        out += ' ';
        AppendPart(out, value.imag());
        return;
    case PairFormat::MagnitudeAngle:
        AppendShortest(out, Magnitude(value));
        break;
    case PairFormat::DecibelAngle:
        AppendShortest(out, Decibels(value));
        break;
    }
    out += ' ';
    AppendShortest(out, PhaseDegrees(value));
}

// R states options.referenceImpedance and the values are written without renormalising, so the
// caller must pass the impedance that the trace's values refer to.
void AppendOptionLine(std::string& out, const ExportOptions& options)
{
    // No trailing comment: one common reader drops the whole file for it.
    out += "# ";
    out += FrequencyUnitOf(options.unit).name;
    out += " S ";
    out += PairFormatOf(options.dataFormat).touchstoneName;
    out += " R ";
    AppendShortest(out, options.referenceImpedance);
    out += '\n';
}

// Writes just the first value at each frequency, so it relies on WriteExchange having refused a
// trace with two.
void AppendTouchstoneRecords(std::string& out, const ExchangeTrace& trace, const ExportOptions& options)
{
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        AppendFrequency(out, trace.frequencies[i], options.unit);
        out += ' ';
        AppendTouchstonePair(out, trace.values[0][i], options.dataFormat);
        out += '\n';
    }
}

// The prefix is what makes each line a comment to the reader, "! " in Touchstone and "COMMENT " in
// a CITIfile. It has to be repeated for every line, as neither format has block comments.
void AppendSourceComments(std::string& out, std::string_view prefix, const ExportOptions& options)
{
    out += prefix;
    out += "Source: ";
    out += OneLine(options.sourceName);
    out += '\n';
    out += prefix;
    out += "Firmware Version: ";
    out += OneLine(options.firmwareVersion);
    out += '\n';
}

std::string TouchstoneOneText(const ExchangeTrace& trace, const ExportOptions& options)
{
    std::string out = "! Touchstone 1.1 one-port data written by ";
    out += kWriterName;
    out += '\n';
    AppendSourceComments(out, "! ", options);
    AppendOptionLine(out, options);
    AppendTouchstoneRecords(out, trace, options);
    return out;
}

std::string TouchstoneTwoText(const ExchangeTrace& trace, const ExportOptions& options)
{
    // The minimal keyword set that old and new readers take: no [Reference]
    // (the option line's R covers the one port), no [Two-Port Data Order].
    std::string out = "! Touchstone 2.0 one-port data written by ";
    out += kWriterName;
    out += '\n';
    AppendSourceComments(out, "! ", options);
    // Version 2 readers expect this keyword ahead of the option line; only comments may come
    // before it.
    out += "[Version] 2.0\n";
    AppendOptionLine(out, options);
    out += "[Number of Ports] 1\n[Number of Frequencies] ";
    // The count and the records below both come from the frequencies vector, so they cannot
    // disagree.
    out += std::to_string(trace.frequencies.size());
    out += "\n[Network Data]\n";
    AppendTouchstoneRecords(out, trace, options);
    out += "[End]\n";
    return out;
}

// Frequencies stay in Hz here whatever options.unit says, and the values are real and imaginary
// whatever options.dataFormat says.
std::string CitiText(const ExchangeTrace& trace, const ExportOptions& options)
{
    // VAR_LIST in Hz, single spaces, no indentation: what every reader takes.
    std::string out = "CITIFILE A.01.00\nNAME MEMORY\nCOMMENT written by ";
    out += kWriterName;
    out += '\n';
    AppendSourceComments(out, "COMMENT ", options);
    if (trace.valuesPerFrequency == 2)
        out += "COMMENT two values per frequency: S[1,1] holds the first, VALUE_2 the second\n";
    out += "VAR FREQ MAG ";
    out += std::to_string(trace.frequencies.size());
    out += "\nDATA S[1,1] RI\n";
    // The DATA lines declare the order of the BEGIN blocks further down: the first block belongs
    // to S[1,1], the second to VALUE_2. Changing one order means changing the other.
    if (trace.valuesPerFrequency == 2)
        out += "DATA VALUE_2 RI\n";
    out += "VAR_LIST_BEGIN\n";
    for (const double f : trace.frequencies) {
        AppendShortest(out, f);
        out += '\n';
    }
    out += "VAR_LIST_END\n";
    // Rows carry no frequency, so row i of each block belongs to entry i of the VAR list. That is
    // why the sizes must have been checked before.
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        out += "BEGIN\n";
        for (const std::complex<double>& value : trace.values[k]) {
            AppendPart(out, value.real());
            out += ',';
            AppendPart(out, value.imag());
            out += '\n';
        }
        out += "END\n";
    }
    return out;
}

/// The standard layout: one row per value, "value" 1 or 2.
std::string CsvStandardText(const ExchangeTrace& trace, const ExportOptions& options)
{
    const char separator = CsvSeparatorOf(options.separator).character;
    std::string out = "frequency_";
    out += LowerCase(FrequencyUnitOf(options.unit).name);
    for (const std::string_view name : kCsvStandardHeadings) {
        out += separator;
        out += name;
    }
    out += '\n';
    // The values of one frequency stand in neighbouring rows: three frequencies with two values
    // each give six rows under the heading.
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            const std::complex<double> value = trace.values[k][i];
            AppendFrequency(out, trace.frequencies[i], options.unit);
            out += separator;
            // Gives '1' for k = 0 and '2' for k = 1; one digit is enough because WriteExchange
            // lets through no other factor.
            out += static_cast<char>('1' + k);
            out += separator;
            AppendPart(out, value.real());
            out += separator;
            AppendPart(out, value.imag());
            out += separator;
            // The magnitude in dB of the value as stored (a float), as the
            // window's earlier export wrote it.
            const std::complex<double> stored(static_cast<float>(value.real()), static_cast<float>(value.imag()));
            AppendShortest(out, Decibels(stored));
            out += separator;
            AppendShortest(out, PhaseDegrees(stored));
            out += '\n';
        }
    }
    return out;
}

// Writes the columns of one value with separators between them but none before or after, since
// CsvFieldText adds the leading one. The number of columns written per layout must match the
// non-empty headings of CsvColumnsOf.
void AppendFieldColumns(std::string& out, std::complex<double> value, const ExportOptions& options, char separator)
{
    switch (options.columns) {
    case CsvColumns::DbPhase:
        AppendShortest(out, Decibels(value));
        out += separator;
        AppendShortest(out, PhaseDegrees(value));
        return;
    case CsvColumns::MagnitudePhase:
        AppendShortest(out, Magnitude(value));
        out += separator;
        AppendShortest(out, PhaseDegrees(value));
        return;
    case CsvColumns::Vswr: {
        const double magnitude = Magnitude(value);
        // A magnitude of 0.5 gives 1.5 / 0.5 = 3. At 1 the formula would divide by zero and above
        // 1 turn negative, so both are written as infinity; NaN fails the comparison and ends
        // there too.
        AppendShortest(out, magnitude < 1.0 ? (1.0 + magnitude) / (1.0 - magnitude)
                                            : std::numeric_limits<double>::infinity());
        return;
    }
    case CsvColumns::Impedance: {
        // With 50 ohms, a value of 0 gives 50 and a value of 0.5 gives 50 * 1.5 / 0.5 = 150. A
        // value of exactly 1, an open circuit, divides by zero and has no finite impedance.
        const std::complex<double> z = options.referenceImpedance * (1.0 + value) / (1.0 - value);
        AppendShortest(out, z.real());
        out += separator;
        AppendShortest(out, z.imag());
        return;
    }
    // Both leave the switch for the plain parts below. WriteExchange sends Standard to
    // CsvStandardText, so the label here mainly keeps the switch complete.
    case CsvColumns::RealImaginary:
    case CsvColumns::Standard: break;
    }
    AppendPart(out, value.real());
    out += separator;
    AppendPart(out, value.imag());
}

/// The field's layout: "Frequency,S11_Real,S11_Imaginary", one row per
/// frequency; a second value per frequency gets columns "S11_2_...".
std::string CsvFieldText(const ExchangeTrace& trace, const ExportOptions& options)
{
    const char separator = CsvSeparatorOf(options.separator).character;
    std::string out = "Frequency";
    if (options.unit != FrequencyUnit::Hz) {
        out += " (";
        out += FrequencyUnitOf(options.unit).name;
        out += ')';
    }
    const std::array<std::string_view, 2>& names = CsvColumnsOf(options.columns).headings;
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        for (const std::string_view name : names) {
            // An empty heading stands for no column, which lets a layout have one column per value
            // instead of two.
            if (name.empty())
                continue;
            out += separator;
            out += k == 0 ? "S11_" : "S11_2_";
            out += name;
        }
    }
    out += '\n';
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        AppendFrequency(out, trace.frequencies[i], options.unit);
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            out += separator;
            AppendFieldColumns(out, trace.values[k][i], options, separator);
        }
        out += '\n';
    }
    return out;
}

// The factor is tested first because it bounds the index into values, an array of two. A trace
// with no frequencies and no values passes and gives a text without data rows.
bool ValuesMatchFrequencies(const ExchangeTrace& trace)
{
    if (trace.valuesPerFrequency != 1 && trace.valuesPerFrequency != 2)
        return false;
    for (int k = 0; k < trace.valuesPerFrequency; ++k)
        if (trace.values[k].size() != trace.frequencies.size())
            return false;
    return true;
}

} // namespace

ExportText WriteExchange(const ExchangeTrace& trace, const ExportOptions& options)
{
    ExportText result;
    // The builders read values[k][i] for each frequency, so a shorter vector would be read past
    // its end without this test.
    if (!ValuesMatchFrequencies(trace)) {
        result.refusal = L"the trace's values do not match its frequencies";
        return result;
    }
    switch (options.format) {
    case ExchangeFormat::Touchstone1:
    case ExchangeFormat::Touchstone2:
        // One-port records have room for a single value per frequency. On refusal the text stays
        // empty and the caller has to look at refusal.
        if (trace.valuesPerFrequency != 1) {
            result.refusal = TouchstoneRefusal(trace.valuesPerFrequency);
            return result;
        }
        result.text = options.format == ExchangeFormat::Touchstone1 ? TouchstoneOneText(trace, options)
                                                                    : TouchstoneTwoText(trace, options);
        break;
    case ExchangeFormat::Citi:
        result.text = CitiText(trace, options);
        break;
    case ExchangeFormat::Csv:
        result.text = options.columns == CsvColumns::Standard ? CsvStandardText(trace, options)
                                                              : CsvFieldText(trace, options);
        break;
    }
    return result;
}

// The factor goes in twice: 2 ends the message with "this trace has 2 (DataVersStimFactor = 2)".
std::wstring TouchstoneRefusal(int factor)
{
    return L"Touchstone one-port data needs one value per frequency, this trace has " + FormatDecimal(factor) +
           L" (DataVersStimFactor = " + FormatDecimal(factor) + L")";
}

// The options arrive by value, so the caller's own stay unchanged; a source name or firmware
// version already set in them is overwritten.
ExportOptions ExportOptionsFor(const CTraceData& trace, std::wstring_view sourcePath, ExportOptions chosen)
{
    chosen.sourceName = FileNamePart(sourcePath);
    // The header the data set carries; a data set read without its raw bytes has its record alone.
    chosen.firmwareVersion =
        SummarizeTrace(trace, trace.m_aHeaderBytes.empty() ? FirmwareSource::HeaderRecord : FirmwareSource::HeaderBytes)
            .firmwareVersion;
    return chosen;
}
