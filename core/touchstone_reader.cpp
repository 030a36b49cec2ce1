// The Touchstone reader, versions 1 and 2.0: one S parameter of a file of any
// port count.

#include "core/exchange_text.h"

#include "core/number_format.h"

#include <cmath>
#include <array>
#include <cstdint>
#include <optional>

namespace {

/// The ports a file may have: far beyond any real network, and small enough
/// that the numbers of a record cannot overflow.
constexpr std::uint64_t kMaxPorts = 65535;

/// A noise record of two-port data: frequency, NFmin, |Gopt|, angle of Gopt, Rn.
constexpr std::uint64_t kNoiseRecordNumbers = 5;

// Which entries of the matrix a record holds: all of them, or one triangle including the diagonal,
// the other half following by symmetry.
enum class MatrixFormat : std::uint8_t { Full, Lower, Upper };
// Unknown is kept apart from the two real orders so that StartData can refuse S21 or S12 of a
// version 2.0 file that never states its order.
enum class TwoPortOrder : std::uint8_t { Unknown, TwentyOneFirst, TwelveFirst };

/// Cuts a line into tokens at spaces and tabs.
class BlankCutter {
public:
    explicit BlankCutter(std::string_view text) : m_text(text) {}
    // Hands out a view into the text, so it lives as long as the text does. At the end it returns
    // false and leaves token as it was, which ReadKeyword relies on for an empty argument.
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

// Counts with a cutter of its own, so a caller can learn the length of a line before it takes the
// first token.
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
    // Written as a negated comparison so that NaN is refused too. Up to 1e15 a double holds every
    // whole number exactly, so the cast below loses nothing; 2.5 fails the floor test.
    if (!ReadWholeNumber(token, value) || !(value >= static_cast<double>(least)) || value > 1e15 ||
        value != std::floor(value))
        return false;
    count = static_cast<std::uint64_t>(value);
    return true;
}

// Declared ahead because the handlers' signatures name it; its definition follows further down,
// before the first handler.
struct KeywordLine;

// Reads the text in one pass: Read hands each line to the option, keyword or data reader, and
// these share the state below. The settings must be complete when the first data line arrives, for
// StartData then fixes once where in a record the wanted parameter stands. After that,
// ReadDataLine only counts numbers and picks two from each record. A step that returns false ends
// the pass. One object serves one text, since nothing is reset between reads.
class TouchstoneReader : ExchangeTextReader {
public:
    // A negative port count from the extension becomes 0, which stands for "not known yet".
    TouchstoneReader(std::string_view text, std::wstring_view fileName, int portsFromExtension,
                     const PointSelection& selection)
        : ExchangeTextReader(text, fileName, selection), m_ports(static_cast<std::uint64_t>(std::max(portsFromExtension, 0)))
    {
    }

    ImportResult Read(const ImportOptions& options);

private:
    bool ReadOptionLine(const ExchangeLine& line, std::string_view text);
    bool ReadKeyword(const ExchangeLine& line, std::string_view text, ExchangeLineCursor& cursor);
    // The keywords of version 2.0, one handler each.
    bool ReadVersion(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool ReadNumberOfPorts(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool ReadTwoPortDataOrder(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool ReadNumberOfFrequencies(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool ReadReferenceKeyword(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool ReadMatrixFormat(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool RefuseMixedMode(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool BeginInformation(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool BeginNetworkData(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool EndNetworkData(const KeywordLine& keyword, ExchangeLineCursor& cursor);
    bool ReadReference(const ExchangeLine& line, std::string_view values);
    bool ReadDataLine(const ExchangeLine& line, std::string_view text, const ExchangeLineCursor& cursor);
    bool PortsFromRecordLength(const ExchangeLine& line, std::string_view text, ExchangeLineCursor cursor);
    bool StartData(const ExchangeLine& line);
    bool Finish();


    // The option line.
    bool m_optionLineSeen = false;
    // The values that hold without an option line, or for what it leaves out: GHz, magnitude and
    // angle, 50 ohms.
    double m_unitScale = 1e9;
    PairFormat m_pairFormat = PairFormat::MagnitudeAngle;
    double m_referenceImpedance = 50.0;

    // Version 2.0 keywords.
    bool m_version2 = false;
    bool m_anythingSeen = false;
    // 0 until the extension, [Number of Ports] or the length of the first record settles it.
    std::uint64_t m_ports = 0;
    TwoPortOrder m_twoPortOrder = TwoPortOrder::Unknown;
    MatrixFormat m_matrixFormat = MatrixFormat::Full;
    std::optional<std::uint64_t> m_declaredFrequencies;
    std::size_t m_declaredFrequenciesLine = 0;
    // Counts down from m_ports while [Reference] is read, so it equals m_ports exactly at the
    // first impedance.
    std::uint64_t m_referencesPending = 0;
    // 0 when the file has no [Reference]; StartData and Finish then use the impedance of the
    // option line.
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
    // Counted with the frequency as number 0, so the first pair of a record starts at 1.
    std::uint64_t m_pickedNumber = 0;   // the index of the parameter's first number in a record
    // Carries over from line to line. 0 means that the next data line must start a record with its
    // frequency.
    std::uint64_t m_numbersInRecord = 0;
    std::size_t m_recordLine = 0;
    // Held here until the second number of the pair comes, which may be on a later line.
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
    // The options may come in any order, and one given twice takes its last value. What is left
    // out keeps its default.
    while (cutter.Next(token)) {
        const std::string lower = LowerCase(token);
        if (const std::optional<FrequencyUnit> unit = FrequencyUnitNamed(token)) {
            m_unitScale = FrequencyUnitOf(*unit).hertz;
        } else if (lower == "s") {
        } else if (lower == "y" || lower == "z" || lower == "g" || lower == "h") {
            return Fail(line.number, OnlySParametersMessage(lower[0]));
        } else if (const std::optional<PairFormat> format = TouchstonePairFormatNamed(token)) {
            m_pairFormat = *format;
        } else if (lower == "r") {
            // The impedance is taken from the same cutter, so the loop does not meet it again as
            // an option of its own.
            std::string_view value;
            double impedance = 0.0;
            if (!cutter.Next(value) || !ReadWholeNumber(value, impedance))
                return Fail(line.number, L"the option R needs a reference impedance in ohms");
            // The negated comparison refuses NaN as well as 0 and negative values; infinity needs
            // the second test.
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

// Takes as many impedances as are still pending from one line. ReadReferenceKeyword calls it for
// the keyword's own line and again for each line the list wraps onto, so the counters and flags
// must last between calls.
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
    // The loop ends when the line or the pending count runs out. A token left over now means that
    // the count ran out first: with 2 ports, "50 50 75" fails at 75.
    if (cutter.Next(token))
        return Fail(line.number, L"[Reference] holds more impedances than the " + FormatDecimal(static_cast<long long>(m_ports)) +
                                     L" ports");
    return true;
}

/// What a keyword line holds after its keyword: the whole argument and its
/// first word.
struct KeywordLine {
    const ExchangeLine& line;
    std::string_view argument;
    std::string_view first;
};

// ReadKeyword sets m_anythingSeen only after the handler has run, so the first [Version] passes
// this test and a second one is refused.
bool TouchstoneReader::ReadVersion(const KeywordLine& keyword, ExchangeLineCursor&)
{
    if (m_anythingSeen)
        return Fail(keyword.line.number, L"[Version] must come before everything else");
    if (keyword.first != "2.0" && keyword.first != "2.1")
        return Fail(keyword.line.number,
                    L"Touchstone version " + QuotedToken(keyword.first) + L" cannot be read (2.0 and 2.1 can)");
    m_version2 = true;
    return true;
}

bool TouchstoneReader::ReadNumberOfPorts(const KeywordLine& keyword, ExchangeLineCursor&)
{
    // The limit keeps later arithmetic small: at 65535 ports a full record is 1 + 2 * 65535 *
    // 65535 = 8589672451 numbers, well within 64 bits.
    if (!ReadCount(keyword.first, 1, m_ports) || m_ports > kMaxPorts)
        return Fail(keyword.line.number,
                    L"[Number of Ports] needs a count of 1 to 65535, not " + QuotedToken(keyword.first));
    return true;
}

bool TouchstoneReader::ReadTwoPortDataOrder(const KeywordLine& keyword, ExchangeLineCursor&)
{
    if (keyword.first == "12_21")
        m_twoPortOrder = TwoPortOrder::TwelveFirst;
    else if (keyword.first == "21_12")
        m_twoPortOrder = TwoPortOrder::TwentyOneFirst;
    else
        return Fail(keyword.line.number, L"[Two-Port Data Order] is 12_21 or 21_12, not " + QuotedToken(keyword.first));
    return true;
}

bool TouchstoneReader::ReadNumberOfFrequencies(const KeywordLine& keyword, ExchangeLineCursor&)
{
    std::uint64_t count = 0;
    if (!ReadCount(keyword.first, 1, count))
        return Fail(keyword.line.number,
                    L"[Number of Frequencies] needs a count of at least 1, not " + QuotedToken(keyword.first));
    // The count does not end the reading; Finish compares it with the points found and uses the
    // line number kept here for its message.
    m_declaredFrequencies = count;
    m_declaredFrequenciesLine = keyword.line.number;
    return true;
}

bool TouchstoneReader::ReadReferenceKeyword(const KeywordLine& keyword, ExchangeLineCursor& cursor)
{
    if (m_ports == 0)
        return Fail(keyword.line.number, L"[Reference] before [Number of Ports]");
    // Starts the list afresh. The port count must be known by now, because it alone tells where
    // the list ends.
    m_referencesPending = m_ports;
    m_referenceLine = keyword.line.number;
    m_referencesAll50 = true;
    // The impedances may wrap onto the lines that follow.
    if (!ReadReference(keyword.line, keyword.argument))
        return false;
    ExchangeLine next;
    // This is the cursor of Read itself, so lines taken here are not read again as data. Blank and
    // comment lines between the impedances are passed over.
    while (m_referencesPending > 0 && cursor.Next(next)) {
        const std::string_view values = Meaningful(next.text);
        if (values.empty())
            continue;
        // A keyword before the list is full cannot be given back to Read, and the list is short
        // anyway, so this is an error.
        if (values.front() == '[')
            return Fail(next.number, L"[Reference] names fewer impedances than the ports");
        if (!ReadReference(next, values))
            return false;
    }
    // Reached with impedances still pending only when the text ended inside the list.
    if (m_referencesPending > 0)
        return Fail(keyword.line.number, L"[Reference] names fewer impedances than the ports");
    return true;
}

bool TouchstoneReader::ReadMatrixFormat(const KeywordLine& keyword, ExchangeLineCursor&)
{
    const std::string format = LowerCase(keyword.first);
    if (format == "full")
        m_matrixFormat = MatrixFormat::Full;
    else if (format == "lower")
        m_matrixFormat = MatrixFormat::Lower;
    else if (format == "upper")
        m_matrixFormat = MatrixFormat::Upper;
    else
        return Fail(keyword.line.number, L"[Matrix Format] is Full, Lower or Upper, not " + QuotedToken(keyword.first));
    return true;
}

bool TouchstoneReader::RefuseMixedMode(const KeywordLine& keyword, ExchangeLineCursor&)
{
    return Fail(keyword.line.number, L"mixed-mode data cannot be imported");
}

bool TouchstoneReader::BeginInformation(const KeywordLine&, ExchangeLineCursor&)
{
    // From here Read skips every line, keywords and option lines included, until one starts with
    // [End Information].
    m_inInformation = true;
    return true;
}

bool TouchstoneReader::BeginNetworkData(const KeywordLine& keyword, ExchangeLineCursor&)
{
    if (m_ports == 0)
        return Fail(keyword.line.number, L"[Network Data] before [Number of Ports]");
    m_inNetworkData = true;
    return true;
}

bool TouchstoneReader::EndNetworkData(const KeywordLine&, ExchangeLineCursor&)
{
    // Serves both [Noise Data] and [End]. It returns true because this is a regular end: Read
    // leaves its loop and still calls Finish.
    m_done = true;
    return true;
}

// Cuts the line into keyword, argument and first word, then looks the keyword up in the table. A
// handler may read further lines through cursor, as [Reference] does.
bool TouchstoneReader::ReadKeyword(const ExchangeLine& line, std::string_view text, ExchangeLineCursor& cursor)
{
    using Handler = bool (TouchstoneReader::*)(const KeywordLine&, ExchangeLineCursor&);
    struct Entry {
        std::string_view keyword;  // lower case
        Handler handler;
    };
    // Other keywords ([Number of Noise Frequencies], [End Information] out of
    // place, those of later versions) change nothing this reader takes.
    static constexpr std::array<Entry, 11> kKeywords{{
        {"[version]", &TouchstoneReader::ReadVersion},
        {"[number of ports]", &TouchstoneReader::ReadNumberOfPorts},
        {"[two-port data order]", &TouchstoneReader::ReadTwoPortDataOrder},
        {"[number of frequencies]", &TouchstoneReader::ReadNumberOfFrequencies},
        {"[reference]", &TouchstoneReader::ReadReferenceKeyword},
        {"[matrix format]", &TouchstoneReader::ReadMatrixFormat},
        {"[mixed-mode order]", &TouchstoneReader::RefuseMixedMode},
        {"[begin information]", &TouchstoneReader::BeginInformation},
        {"[network data]", &TouchstoneReader::BeginNetworkData},
        {"[noise data]", &TouchstoneReader::EndNetworkData},
        {"[end]", &TouchstoneReader::EndNetworkData},
    }};

    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return Fail(line.number, L"a keyword without its closing ']'");
    const std::string keyword = LowerCase(text.substr(0, close + 1));
    KeywordLine keywordLine{line, TrimBlanks(text.substr(close + 1)), {}};
    // With nothing after the keyword, first stays empty. The handlers that need a value then
    // refuse it in their own words, so no separate test is needed here.
    static_cast<void>(BlankCutter(keywordLine.argument).Next(keywordLine.first));

    const bool version = keyword == "[version]";
    // Without [Version] first, a bracketed keyword is an error even when the table does not know
    // it.
    if (!version && !m_version2) {
        m_anythingSeen = true;
        return Fail(line.number, L"the keyword " + QuotedToken(text.substr(0, close + 1)) +
                                     L" in a file without [Version] 2.0 first");
    }
    // Starts as true so that a keyword missing from the table is passed over and not taken for a
    // failure.
    bool read = true;
    for (const Entry& entry : kKeywords)
        if (entry.keyword == keyword) {
            read = (this->*entry.handler)(keywordLine, cursor);
            break;
        }
    // Must stay after the handler call; set before it, even a [Version] on the first line would be
    // refused.
    m_anythingSeen = true;
    return read;
}

// Works out the port count from the first record when neither the extension nor a keyword gave it.
// The cursor comes by value, so looking ahead takes no lines away from Read.
bool TouchstoneReader::PortsFromRecordLength(const ExchangeLine& line, std::string_view text,
                                             ExchangeLineCursor cursor)
{
    // A record is its first line and the lines of pairs after it (an even
    // count of numbers); a line with an odd count starts the next record.
    std::uint64_t numbers = CountTokens(text);
    ExchangeLine next;
    // Frequency and whole pairs make an odd total, so the total stays odd while the record is
    // sound. Lines of 7, 6 and 6 numbers followed by one of 7 give 19: the last starts the next
    // record.
    while (numbers % 2 == 1 && cursor.Next(next)) {
        const std::string_view values = Meaningful(next.text);
        if (values.empty())
            continue;
        const std::size_t count = CountTokens(values);
        if (count % 2 == 1 || values.front() == '#' || values.front() == '[')
            break;
        numbers += count;
    }
    // The integer division drops the frequency: 19 numbers are 9 pairs, so 3 ports; 9 numbers are
    // 4 pairs, so 2 ports. The square is checked below, so 11 numbers, or 5 pairs, fit nothing.
    const std::uint64_t pairs = numbers / 2;
    const auto ports = static_cast<std::uint64_t>(std::llround(std::sqrt(static_cast<double>(pairs))));
    if (numbers % 2 == 0 || ports == 0 || ports * ports != pairs)
        return Fail(line.number, L"a record of " + FormatDecimal(static_cast<long long>(numbers)) +
                                     L" numbers fits no port count (name the file .sNp for N ports)");
    m_ports = ports;
    return true;
}

// Runs once, at the first data line, and turns the wanted row and column into a position within a
// record. Ports, order, matrix format and references must be final by then, since later changes to
// them do not move the position.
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
        // S11 and S22 stand first and last in either order, so only the other two parameters need
        // the order stated.
        if (m_version2 && m_twoPortOrder == TwoPortOrder::Unknown && row != column)
            return Fail(line.number, L"[Two-Port Data Order] is missing, so " + m_parameter.name + L" cannot be told apart");
        // Two-port data of version 1: S11 S21 S12 S22.
        pair = (column - 1) * 2 + (row - 1);
        // The frequency and four pairs, 9 numbers. S21 has row 2 and column 1, so its pair is 1
        // and its first number is number 3.
        m_recordNumbers = 1 + 2 * 4;
    } else if (m_matrixFormat == MatrixFormat::Full) {
        // Row by row: S23 of three ports is pair 1 * 3 + 2 = 5, which starts at number 11 of the
        // record's 19.
        pair = (row - 1) * n + (column - 1);
        m_recordNumbers = 1 + 2 * n * n;
    } else {
        // A triangle of a symmetric matrix, row by row.
        std::uint64_t r = row;
        std::uint64_t c = column;
        // Mirrors the entry into the stored triangle: Lower needs r >= c and Upper r <= c. On the
        // diagonal the swap changes nothing.
        if ((m_matrixFormat == MatrixFormat::Lower) == (r < c))
            std::swap(r, c);
        // Counts the pairs in the rows above, then those to the left in the same row. With three
        // ports, S32 in Lower is 3 * 2 / 2 + 1 = 4, and S23 in Upper is 3 - 0 + 1 = 4. For r = 1
        // the unsigned r - 2 wraps, but it is multiplied by 0.
        pair = m_matrixFormat == MatrixFormat::Lower ? r * (r - 1) / 2 + (c - 1)
                                                     : (r - 1) * n - (r - 1) * (r - 2) / 2 + (c - r);
        // A triangle has n * (n + 1) / 2 pairs of two numbers each: 13 numbers with the frequency
        // for three ports.
        m_recordNumbers = 1 + n * (n + 1);
    }
    m_pickedNumber = 1 + 2 * pair;

    // [Reference] names the ports' impedances in place of the option line's R.
    // Kept as read, the parameter needs one impedance for every port.
    const bool renormalise = m_referenceLine != 0 ? !m_referencesAll50 : m_referenceImpedance != 50.0;
    // One port can be converted from its own value alone; with more ports the conversion needs the
    // whole matrix, and only one parameter is kept here. Ports at 75 ohms throughout pass if the
    // caller keeps the impedance, ports at 50 and 75 do not.
    if (n > 1 && renormalise && !(m_keepReferenceImpedance && m_referencesEqual))
        return FailFile(m_parameter.name + L" of " + FormatDecimal(static_cast<long long>(n)) +
                        L"-port data at a reference impedance other than 50 ohms: only one-port data can be "
                        L"renormalised to 50 ohms");
    return true;
}

// Takes one line of numbers, which may be a whole record or a part of one. The cursor serves only
// the look ahead for the port count and is not moved.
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
    const bool recordStarts = m_numbersInRecord == 0;
    // Counted before any token is taken, so a line of the wrong length is refused before its
    // values are added.
    const std::uint64_t count = CountTokens(text);
    BlankCutter cutter(text);
    std::string_view token;
    if (recordStarts) {
        m_recordLine = line.number;
        double value = 0.0;
        if (!cutter.Next(token) || !ReadWholeNumber(token, value))
            return Fail(line.number, QuotedToken(token) + L" is not a number");
        // The scaled value serves the checks here; AddFrequency gets the number as written and the
        // unit separately.
        const double frequency = value * m_unitScale;
        if (!std::isfinite(frequency))
            return Fail(line.number, L"the frequency " + QuotedToken(token) + L" is not a finite number");
        // In two-port data of version 1, noise data follows the first
        // frequency that is not above the one before; a line that is no noise
        // record (five numbers) is a record of more ports.
        if (!m_version2 && m_ports == 2 && PointCount() > 0 && !(frequency > LastFrequency())) {
            // For example, after points from 1 to 10 GHz a line of five numbers starting with 1
            // begins the noise data and ends the reading. Nine numbers there are a two-port record
            // out of order, and an error.
            if (count != kNoiseRecordNumbers)
                return Fail(line.number, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                             L" numbers, found " + FormatDecimal(static_cast<long long>(count)));
            m_done = true;
            return true;
        }
        if (!AddFrequency(line.number, value, m_unitScale))
            return false;
        // Records of one and two ports take one line each in version 1.
        const bool oneLineRecords = !m_version2 && m_ports <= 2;
        // Longer records may wrap, so a short line is accepted for them and the rest is awaited;
        // more numbers than a record holds are refused at once.
        if ((oneLineRecords && count != m_recordNumbers) || count > m_recordNumbers)
            return Fail(line.number, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                         L" numbers, found " + FormatDecimal(static_cast<long long>(count)));
        // The frequency was number 0, so the loop below goes on with number 1.
        m_numbersInRecord = 1;
    } else if (m_numbersInRecord + count > m_recordNumbers) {
        // A record ends at the end of a line; the next one starts a line.
        return Fail(line.number, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                     L" numbers in the record of line " +
                                     FormatDecimal(static_cast<long long>(m_recordLine)) + L", found " +
                                     FormatDecimal(static_cast<long long>(m_numbersInRecord + count)));
    }
    // Every number of the record is read, including those not wanted, so a bad token anywhere in
    // it is still an error.
    while (cutter.Next(token)) {
        double value = 0.0;
        if (!ReadWholeNumber(token, value))
            return Fail(line.number, QuotedToken(token) + L" is not a number");
        if (m_numbersInRecord == m_pickedNumber)
            m_pickedFirst = value;
        else if (m_numbersInRecord == m_pickedNumber + 1 &&
                 !AddValue(line.number, PairValue(m_pickedFirst, value, m_pairFormat)))
            return false;
        ++m_numbersInRecord;
    }
    // The record is complete exactly at the end of this line, so the next data line starts a new
    // one with its frequency.
    if (m_numbersInRecord == m_recordNumbers)
        m_numbersInRecord = 0;
    return true;
}

bool TouchstoneReader::Finish()
{
    ExchangeTrace& trace = m_result.trace;
    // Tested first because AddFrequency has already run for a record that the end of the text cut
    // short; its point must not pass as data.
    if (m_numbersInRecord != 0)
        return Fail(m_recordLine, L"expected " + FormatDecimal(static_cast<long long>(m_recordNumbers)) +
                                      L" numbers, found " + FormatDecimal(static_cast<long long>(m_numbersInRecord)));
    if (PointCount() == 0)
        return FailFile(L"no data");
    if (m_declaredFrequencies && *m_declaredFrequencies != PointCount())
        return Fail(m_declaredFrequenciesLine,
                    L"[Number of Frequencies] is " + FormatDecimal(static_cast<long long>(*m_declaredFrequencies)) +
                        L", but the data holds " + FormatDecimal(static_cast<long long>(PointCount())));
    // Must be set before RenormaliseTo50, which gets nothing but the trace and so has to find the
    // impedance there.
    trace.referenceImpedance = m_referenceLine != 0 ? m_firstReference : m_referenceImpedance;
    if (!m_keepReferenceImpedance)
        RenormaliseTo50(trace);
    return true;
}

ImportResult TouchstoneReader::Read(const ImportOptions& options)
{
    m_keepReferenceImpedance = options.keepReferenceImpedance;
    // The parameter's name is checked before any line is read, because StartData needs its row and
    // column.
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
        // Tested before the keyword branch, so a bracketed line inside the information block is
        // skipped and not looked up.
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
    // Finish also runs after a regular early end through m_done, but not after a failure, whose
    // message should stand.
    if (read)
        Finish();
    return m_result;
}

} // namespace

ImportResult ReadTouchstone(std::string_view text, std::wstring_view fileName, int portsFromExtension,
                            const ImportOptions& options, const PointSelection& selection)
{
    TouchstoneReader reader(text, fileName, portsFromExtension, selection);
    return reader.Read(options);
}
