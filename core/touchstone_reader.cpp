// The Touchstone reader, versions 1 and 2.0: one S parameter of a file of any
// port count.

#include "core/exchange_text.h"

#include "core/number_format.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

/// The ports a file may have: far beyond any real network, and small enough
/// that the numbers of a record cannot overflow.
constexpr std::uint64_t kMaxPorts = 65535;

enum class MatrixFormat : std::uint8_t { Full, Lower, Upper };
enum class TwoPortOrder : std::uint8_t { Unknown, TwentyOneFirst, TwelveFirst };

/// Cuts a line into tokens at spaces and tabs.
class BlankCutter {
public:
    explicit BlankCutter(std::string_view text) : m_text(text) {}
    [[nodiscard]] bool Next(std::string_view& token)
    {
        while (m_position < m_text.size() && (m_text[m_position] == ' ' || m_text[m_position] == '\t'))
            ++m_position;
        if (m_position >= m_text.size())
            return false;
        const std::size_t begin = m_position;
        while (m_position < m_text.size() && m_text[m_position] != ' ' && m_text[m_position] != '\t')
            ++m_position;
        token = m_text.substr(begin, m_position - begin);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

std::size_t CountTokens(std::string_view text)
{
    BlankCutter cutter(text);
    std::string_view token;
    std::size_t count = 0;
    while (cutter.Next(token))
        ++count;
    return count;
}

/// The line without its comment ("!" to the end) and outer blanks.
std::string_view Meaningful(std::string_view line)
{
    const std::size_t comment = line.find('!');
    return TrimBlanks(comment == std::string_view::npos ? line : line.substr(0, comment));
}

/// The whole token as a count of at least `least`; false for anything else.
bool ReadCount(std::string_view token, std::uint64_t least, std::uint64_t& count)
{
    double value = 0.0;
    if (!ReadWholeNumber(token, value) || !(value >= static_cast<double>(least)) || value > 1e15 ||
        value != std::floor(value))
        return false;
    count = static_cast<std::uint64_t>(value);
    return true;
}

class TouchstoneReader : ExchangeTextReader {
public:
    TouchstoneReader(std::string_view text, std::wstring_view fileName, int portsFromExtension)
        : ExchangeTextReader(text, fileName), m_ports(static_cast<std::uint64_t>(std::max(portsFromExtension, 0)))
    {
    }

    ImportResult Read(const ImportOptions& options);

private:
    bool ReadOptionLine(const ExchangeLine& line, std::string_view text);
    bool ReadKeyword(const ExchangeLine& line, std::string_view text, ExchangeLineCursor& cursor);
    bool ReadReference(const ExchangeLine& line, std::string_view values);
    bool ReadDataLine(const ExchangeLine& line, std::string_view text, const ExchangeLineCursor& cursor);
    bool PortsFromRecordLength(const ExchangeLine& line, std::string_view text, ExchangeLineCursor cursor);
    bool StartData(const ExchangeLine& line);
    bool Finish();


    // The option line.
    bool m_optionLineSeen = false;
    double m_unitScale = 1e9;
    PairFormat m_pairFormat = PairFormat::MagnitudeAngle;
    double m_referenceImpedance = 50.0;

    // Version 2.0 keywords.
    bool m_version2 = false;
    bool m_anythingSeen = false;
    std::uint64_t m_ports = 0;
    TwoPortOrder m_twoPortOrder = TwoPortOrder::Unknown;
    MatrixFormat m_matrixFormat = MatrixFormat::Full;
    std::optional<std::uint64_t> m_declaredFrequencies;
    std::size_t m_declaredFrequenciesLine = 0;
    std::uint64_t m_referencesPending = 0;
    std::size_t m_referenceLine = 0;
    bool m_referencesAll50 = true;
    bool m_referencesEqual = true;
    double m_firstReference = 50.0;
    bool m_keepReferenceImpedance = false;
    bool m_inInformation = false;
    bool m_inNetworkData = false;
    bool m_done = false;  // noise data or [End]: what follows is not read

    // The records.
    bool m_dataStarted = false;
    std::uint64_t m_recordNumbers = 0;  // numbers in a record
    std::uint64_t m_pickedNumber = 0;   // the index of the parameter's first number in a record
    std::uint64_t m_numbersInRecord = 0;
    std::size_t m_recordLine = 0;
    double m_pickedFirst = 0.0;
};

bool TouchstoneReader::ReadOptionLine(const ExchangeLine& line, std::string_view text)
{
    // Only the first option line counts.
    if (m_optionLineSeen)
        return true;
    m_optionLineSeen = true;
    BlankCutter cutter(text.substr(1));
    std::string_view token;
    while (cutter.Next(token)) {
        const std::string lower = LowerCase(token);
        if (lower == "hz" || lower == "khz" || lower == "mhz" || lower == "ghz") {
            m_unitScale = lower == "hz" ? 1.0 : lower == "khz" ? 1e3 : lower == "mhz" ? 1e6 : 1e9;
        } else if (lower == "s") {
        } else if (lower == "y" || lower == "z" || lower == "g" || lower == "h") {
            return Fail(line.number, OnlySParametersMessage(lower[0]));
        } else if (lower == "ri" || lower == "ma" || lower == "db") {
            m_pairFormat = lower == "ri"   ? PairFormat::RealImaginary
                           : lower == "ma" ? PairFormat::MagnitudeAngle
                                           : PairFormat::DecibelAngle;
        } else if (lower == "r") {
            std::string_view value;
            double impedance = 0.0;
            if (!cutter.Next(value) || !ReadWholeNumber(value, impedance))
                return Fail(line.number, L"the option R needs a reference impedance in ohms");
            if (!(impedance > 0.0) || !std::isfinite(impedance))
                return Fail(line.number, L"the reference impedance must be above 0 ohms, not " + QuotedToken(value));
            m_referenceImpedance = impedance;
        } else {
            return Fail(line.number, L"unknown option " + QuotedToken(token) +
                                         L" (units Hz, kHz, MHz, GHz; parameter S; formats RI, MA, DB; R <ohms>)");
        }
    }
    return true;
}

bool TouchstoneReader::ReadReference(const ExchangeLine& line, std::string_view values)
{
    BlankCutter cutter(values);
    std::string_view token;
    while (m_referencesPending > 0 && cutter.Next(token)) {
        double impedance = 0.0;
        if (!ReadWholeNumber(token, impedance) || !(impedance > 0.0) || !std::isfinite(impedance))
            return Fail(line.number, L"[Reference] needs impedances above 0 ohms, not " + QuotedToken(token));
        if (m_referencesPending == m_ports)
            m_firstReference = impedance;
        m_referencesAll50 = m_referencesAll50 && impedance == 50.0;
        // Each [Reference] starts afresh at its first impedance.
        m_referencesEqual = (m_referencesPending == m_ports || m_referencesEqual) && impedance == m_firstReference;
        --m_referencesPending;
    }
    if (cutter.Next(token))
        return Fail(line.number, L"[Reference] holds more impedances than the " + FormatDecimal(static_cast<long long>(m_ports)) +
                                     L" ports");
    return true;
}

bool TouchstoneReader::ReadKeyword(const ExchangeLine& line, std::string_view text, ExchangeLineCursor& cursor)
{
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return Fail(line.number, L"a keyword without its closing ']'");
    const std::string keyword = LowerCase(text.substr(0, close + 1));
    const std::string_view argument = TrimBlanks(text.substr(close + 1));
    std::string_view first;
    static_cast<void>(BlankCutter(argument).Next(first));

    if (keyword == "[version]") {
        if (m_anythingSeen)
            return Fail(line.number, L"[Version] must come before everything else");
        if (first != "2.0" && first != "2.1")
            return Fail(line.number, L"Touchstone version " + QuotedToken(first) + L" cannot be read (2.0 and 2.1 can)");
        m_version2 = true;
        m_anythingSeen = true;
        return true;
    }
    m_anythingSeen = true;
    if (!m_version2)
        return Fail(line.number, L"the keyword " + QuotedToken(text.substr(0, close + 1)) +
                                     L" in a file without [Version] 2.0 first");

    if (keyword == "[number of ports]") {
        if (!ReadCount(first, 1, m_ports) || m_ports > kMaxPorts)
            return Fail(line.number, L"[Number of Ports] needs a count of 1 to 65535, not " + QuotedToken(first));
    } else if (keyword == "[two-port data order]") {
        if (first == "12_21")
            m_twoPortOrder = TwoPortOrder::TwelveFirst;
        else if (first == "21_12")
            m_twoPortOrder = TwoPortOrder::TwentyOneFirst;
        else
            return Fail(line.number, L"[Two-Port Data Order] is 12_21 or 21_12, not " + QuotedToken(first));
    } else if (keyword == "[number of frequencies]") {
        std::uint64_t count = 0;
        if (!ReadCount(first, 1, count))
            return Fail(line.number, L"[Number of Frequencies] needs a count of at least 1, not " + QuotedToken(first));
        m_declaredFrequencies = count;
        m_declaredFrequenciesLine = line.number;
    } else if (keyword == "[reference]") {
        if (m_ports == 0)
            return Fail(line.number, L"[Reference] before [Number of Ports]");
        m_referencesPending = m_ports;
        m_referenceLine = line.number;
        m_referencesAll50 = true;
        // The impedances may wrap onto the lines that follow.
        if (!ReadReference(line, argument))
            return false;
        ExchangeLine next;
        while (m_referencesPending > 0 && cursor.Next(next)) {
            const std::string_view values = Meaningful(next.text);
            if (values.empty())
                continue;
            if (values.front() == '[')
                return Fail(next.number, L"[Reference] names fewer impedances than the ports");
            if (!ReadReference(next, values))
                return false;
        }
        if (m_referencesPending > 0)
            return Fail(line.number, L"[Reference] names fewer impedances than the ports");
    } else if (keyword == "[matrix format]") {
        const std::string format = LowerCase(first);
        if (format == "full")
            m_matrixFormat = MatrixFormat::Full;
        else if (format == "lower")
            m_matrixFormat = MatrixFormat::Lower;
        else if (format == "upper")
            m_matrixFormat = MatrixFormat::Upper;
        else
            return Fail(line.number, L"[Matrix Format] is Full, Lower or Upper, not " + QuotedToken(first));
    } else if (keyword == "[mixed-mode order]") {
        return Fail(line.number, L"mixed-mode data cannot be imported");
    } else if (keyword == "[begin information]") {
        m_inInformation = true;
    } else if (keyword == "[network data]") {
        if (m_ports == 0)
            return Fail(line.number, L"[Network Data] before [Number of Ports]");
        m_inNetworkData = true;
    } else if (keyword == "[noise data]" || keyword == "[end]") {
        m_done = true;
    }
    // Other keywords ([Number of Noise Frequencies], [End Information] out of
    // place, those of later versions) change nothing this reader takes.
    return true;
}

bool TouchstoneReader::PortsFromRecordLength(const ExchangeLine& line, std::string_view text,
                                             ExchangeLineCursor cursor)
{
    // A record is its first line and the lines of pairs after it (an even
    // count of numbers); a line with an odd count starts the next record.
    std::uint64_t numbers = CountTokens(text);
    ExchangeLine next;
    while (numbers % 2 == 1 && cursor.Next(next)) {
        const std::string_view values = Meaningful(next.text);
        if (values.empty())
            continue;
        const std::size_t count = CountTokens(values);
        if (count % 2 == 1 || values.front() == '#' || values.front() == '[')
            break;
        numbers += count;
    }
    const std::uint64_t pairs = numbers / 2;
    const auto ports = static_cast<std::uint64_t>(std::llround(std::sqrt(static_cast<double>(pairs))));
    if (numbers % 2 == 0 || ports == 0 || ports * ports != pairs)
        return Fail(line.number, L"a record of " + FormatDecimal(static_cast<long long>(numbers)) +
                                     L" numbers fits no port count (name the file .sNp for N ports)");
    m_ports = ports;
    return true;
}

bool TouchstoneReader::StartData(const ExchangeLine& line)
{
    m_dataStarted = true;
    const std::uint64_t n = m_ports;
    const auto row = static_cast<std::uint64_t>(m_parameter.row);
    const auto column = static_cast<std::uint64_t>(m_parameter.column);
    if (row > n || column > n)
        return FailFile(m_parameter.name + L" is not in " + FormatDecimal(static_cast<long long>(n)) + L"-port data");
    std::uint64_t pair = 0;
    if (n == 2 && (!m_version2 || m_twoPortOrder != TwoPortOrder::TwelveFirst)) {
        if (m_version2 && m_twoPortOrder == TwoPortOrder::Unknown && row != column)
            return Fail(line.number, L"[Two-Port Data Order] is missing, so " + m_parameter.name + L" cannot be told apart");
        // Two-port data of version 1: S11 S21 S12 S22.
        pair = (column - 1) * 2 + (row - 1);
        m_recordNumbers = 1 + 2 * 4;
    } else if (m_matrixFormat == MatrixFormat::Full) {
        pair = (row - 1) * n + (column - 1);
        m_recordNumbers = 1 + 2 * n * n;
    } else {
        // A triangle of a symmetric matrix, row by row.
        std::uint64_t r = row;
        std::uint64_t c = column;
        if ((m_matrixFormat == MatrixFormat::Lower) == (r < c))
            std::swap(r, c);
        pair = m_matrixFormat == MatrixFormat::Lower ? r * (r - 1) / 2 + (c - 1)
                                                     : (r - 1) * n - (r - 1) * (r - 2) / 2 + (c - r);
        m_recordNumbers = 1 + n * (n + 1);
    }
    m_pickedNumber = 1 + 2 * pair;

    // [Reference] names the ports' impedances in place of the option line's R.
    // Kept as read, the parameter needs one impedance for every port.
    const bool renormalise = m_referenceLine != 0 ? !m_referencesAll50 : m_referenceImpedance != 50.0;
    if (n > 1 && renormalise && !(m_keepReferenceImpedance && m_referencesEqual))
        return FailFile(m_parameter.name + L" of " + FormatDecimal(static_cast<long long>(n)) +
                        L"-port data at a reference impedance other than 50 ohms: only one-port data can be "
                        L"renormalised to 50 ohms");
    return true;
}

bool TouchstoneReader::ReadDataLine(const ExchangeLine& line, std::string_view text, const ExchangeLineCursor& cursor)
{
    if (m_version2 && !m_inNetworkData)
        return Fail(line.number, L"data before [Network Data]");
    if (!m_dataStarted) {
        if (m_ports == 0 && !PortsFromRecordLength(line, text, cursor))
            return false;
        if (!StartData(line))
            return false;
    }
    ExchangeTrace& trace = m_result.trace;
    const bool recordStarts = m_numbersInRecord == 0;
    const std::uint64_t count = CountTokens(text);
    BlankCutter cutter(text);
    std::string_view token;
    if (recordStarts) {
        m_recordLine = line.number;
        double value = 0.0;
        if (!cutter.Next(token) || !ReadWholeNumber(token, value))
            return Fail(line.number, QuotedToken(token) + L" is not a number");
        const double frequency = value * m_unitScale;
        if (!std::isfinite(frequency))
            return Fail(line.number, L"the frequency " + QuotedToken(token) + L" is not a finite number");
        if (!trace.frequencies.empty() && !(frequency > trace.frequencies.back())) {
            // In two-port data of version 1, noise data follows the first
            // frequency that is not above the one before.
            if (!m_version2 && m_ports == 2) {
                m_done = true;
                return true;
            }
            return Fail(line.number, NotIncreasingMessage(value, trace.frequencies.back() / m_unitScale));
        }
        // Records of one and two ports take one line each in version 1.
        const bool oneLineRecords = !m_version2 && m_ports <= 2;
        if ((oneLineRecords && count != m_recordNumbers) || count > m_recordNumbers)
            return Fail(line.number, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                         L" numbers, found " + FormatDecimal(static_cast<long long>(count)));
        trace.frequencies.push_back(frequency);
        m_numbersInRecord = 1;
    } else if (m_numbersInRecord + count > m_recordNumbers) {
        // A record ends at the end of a line; the next one starts a line.
        return Fail(line.number, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                     L" numbers in the record of line " +
                                     FormatDecimal(static_cast<long long>(m_recordLine)) + L", found " +
                                     FormatDecimal(static_cast<long long>(m_numbersInRecord + count)));
    }
    while (cutter.Next(token)) {
        double value = 0.0;
        if (!ReadWholeNumber(token, value))
            return Fail(line.number, QuotedToken(token) + L" is not a number");
        if (m_numbersInRecord == m_pickedNumber)
            m_pickedFirst = value;
        else if (m_numbersInRecord == m_pickedNumber + 1)
            trace.values[0].push_back(PairValue(m_pickedFirst, value, m_pairFormat));
        ++m_numbersInRecord;
    }
    if (m_numbersInRecord == m_recordNumbers)
        m_numbersInRecord = 0;
    return true;
}

bool TouchstoneReader::Finish()
{
    ExchangeTrace& trace = m_result.trace;
    if (m_numbersInRecord != 0)
        return Fail(m_recordLine, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                      L" numbers, found " + FormatDecimal(static_cast<long long>(m_numbersInRecord)));
    if (trace.frequencies.empty())
        return FailFile(L"no data");
    if (m_declaredFrequencies && *m_declaredFrequencies != trace.frequencies.size())
        return Fail(m_declaredFrequenciesLine,
                    L"[Number of Frequencies] is " + FormatDecimal(static_cast<long long>(*m_declaredFrequencies)) +
                        L", but the data holds " + FormatDecimal(static_cast<long long>(trace.frequencies.size())));
    trace.referenceImpedance = m_referenceLine != 0 ? m_firstReference : m_referenceImpedance;
    if (!m_keepReferenceImpedance)
        RenormaliseTo50(trace);
    return true;
}

ImportResult TouchstoneReader::Read(const ImportOptions& options)
{
    m_keepReferenceImpedance = options.keepReferenceImpedance;
    if (!ParseSParameter(options.parameter, m_parameter, m_result.error)) {
        m_result.error = FileMessage(m_fileName, m_result.error);
        return m_result;
    }
    ExchangeLineCursor cursor(m_text);
    ExchangeLine line;
    bool read = true;
    while (read && !m_done && cursor.Next(line)) {
        const std::string_view text = Meaningful(line.text);
        if (text.empty())
            continue;
        if (m_inInformation) {
            m_inInformation = !StartsIgnoringCase(text, "[end information]");
            continue;
        }
        if (text.front() == '[') {
            read = ReadKeyword(line, text, cursor);
        } else if (text.front() == '#') {
            m_anythingSeen = true;
            read = ReadOptionLine(line, text);
        } else {
            m_anythingSeen = true;
            read = ReadDataLine(line, text, cursor);
        }
    }
    if (read)
        Finish();
    return m_result;
}

} // namespace

ImportResult ReadTouchstone(std::string_view text, std::wstring_view fileName, int portsFromExtension,
                            const ImportOptions& options)
{
    TouchstoneReader reader(text, fileName, portsFromExtension);
    return reader.Read(options);
}
