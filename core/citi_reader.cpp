// The CITIfile reader: one S parameter of one package, frequencies as a list
// or as segments.

#include "core/exchange_text.h"

#include "core/number_format.h"
#include "core/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

/// Cuts a line into words at spaces, tabs and (inside data) commas.
class WordCutter {
public:
    WordCutter(std::string_view text, bool commaSeparates) : m_text(text), m_commaSeparates(commaSeparates) {}
    [[nodiscard]] bool Next(std::string_view& word)
    {
        // Separators in front are skipped as a run, so no empty word comes out: with commas on,
        // "0.5, -0.25" gives "0.5" and "-0.25", and "1,,2" gives just "1" and "2".
        while (m_position < m_text.size() && IsSeparator(m_text[m_position]))
            ++m_position;
        if (m_position >= m_text.size())
            return false;
        const std::size_t begin = m_position;
        while (m_position < m_text.size() && !IsSeparator(m_text[m_position]))
            ++m_position;
        word = m_text.substr(begin, m_position - begin);
        return true;
    }

private:
    bool IsSeparator(char c) const { return c == ' ' || c == '\t' || (m_commaSeparates && c == ','); }

    std::string_view m_text;
    bool m_commaSeparates;
    std::size_t m_position = 0;
};

// A blank line gives an empty view, which matches none of the keywords the callers compare it
// with. The word is a view into text and lives no longer than it.
std::string_view FirstWord(std::string_view text)
{
    std::string_view word;
    return WordCutter(text, false).Next(word) ? word : std::string_view{};
}

/// The words of a line after its keyword.
std::vector<std::string_view> Arguments(std::string_view text)
{
    std::vector<std::string_view> words;
    WordCutter cutter(text, false);
    std::string_view word;
    // The keyword itself is read and dropped; a line without any word leaves the list empty.
    static_cast<void>(cutter.Next(word));
    // At most 8 words are kept. That is more than any caller needs, and ReadSegList, which wants
    // exactly 3, still sees a fourth and refuses the line.
    while (cutter.Next(word) && words.size() < 8)
        words.push_back(word);
    return words;
}

/// Whether a DATA name is the parameter: "S[2,1]", "S21", or "S" for S11.
bool NamesParameter(std::string_view name, const SParameter& parameter)
{
    if (SameIgnoringCase(name, "S"))
        return parameter.row == 1 && parameter.column == 1;
    SParameter named;
    std::size_t length = 0;
    // The length must cover the whole name, so that a name which merely begins like a parameter,
    // such as "S21X", is not taken for S21.
    return ReadSParameterAt(name, named, length) && length == name.size() && named.row == parameter.row &&
           named.column == parameter.column;
}

struct Segment {
    double start = 0.0;
    double stop = 0.0;
    std::uint64_t count = 0;
    std::size_t line = 0;
};

/// Whether a segment's span holds its points as distinct numbers: no more
/// points than doubles from start to stop (both of one sign).
bool SpanHoldsPoints(const Segment& segment)
{
    // A single point needs no span. With start and stop on different sides of zero the subtraction
    // below would not count the doubles between them, so such a segment is let through.
    if (segment.count < 2 || (segment.start < 0.0) != (segment.stop < 0.0))
        return true;
    const auto bits = [](double value) {
        std::uint64_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        // Without the sign bit, the bit patterns of finite doubles grow with their magnitude, and
        // neighbouring doubles differ by 1. Negative values therefore run backwards, which is why
        // low and high are sorted below.
        return word & ~(std::uint64_t{1} << 63);
    };
    const std::uint64_t low = std::min(bits(segment.start), bits(segment.stop));
    const std::uint64_t high = std::max(bits(segment.start), bits(segment.stop));
    // The difference is the number of steps from one double to the next. If stop is the double
    // right after start it is 1: 2 points fit, 3 would need 2 steps and are refused. The count is
    // at least 2 here, so count - 1 cannot wrap.
    return high - low >= segment.count - 1;
}

// One reader serves one Read, since the counters below are not reset. Lines are handled in file
// order and values are paired with frequencies at once, so the DATA line and the frequency list
// must both stand above the block they belong to.
class CitiReader : ExchangeTextReader {
public:
    CitiReader(std::string_view text, std::wstring_view fileName, const PointSelection& selection)
        : ExchangeTextReader(text, fileName, selection)
    {
    }
    ImportResult Read(const ImportOptions& options);

private:
    bool FindPackage(const std::string& wanted, ExchangeLineCursor& start);
    bool ReadPackage(ExchangeLineCursor cursor);
    bool ReadKeywordLine(const ExchangeLine& line, std::string_view text, ExchangeLineCursor& cursor);
    bool ReadVarList(ExchangeLineCursor& cursor, std::size_t beginLine);
    bool ReadSegList(ExchangeLineCursor& cursor, std::size_t beginLine);
    bool ReadBlock(ExchangeLineCursor& cursor, std::size_t beginLine);
    /// The frequency of the next value of the picked block, and the line that
    /// gives it: false when the list or the segments hold no more.
    bool NextFrequency(double& frequency, std::size_t& line);
    bool Finish();

    std::string m_packageName;

    bool m_varSeen = false;
    std::size_t m_varLine = 0;
    std::uint64_t m_varCount = 0;
    int m_dataLines = 0;
    int m_pickedData = -1;           // index of the parameter's DATA line
    std::size_t m_pickedDataLine = 0;
    PairFormat m_pairFormat = PairFormat::RealImaginary;
    std::vector<std::wstring> m_dataNames;
    // BEGIN lines seen so far. The first block belongs to the first DATA line, the second to the
    // second, so this is compared with m_pickedData.
    int m_blocks = 0;
    bool m_listSeen = false;
    std::size_t m_listLine = 0;
    // VAR_LIST: read again where the values need its frequencies, so that a
    // list of any length is never held.
    ExchangeLineCursor m_listCursor{std::string_view{}};
    std::size_t m_listCount = 0;
    // Stays at or below m_listCount, which keeps NextFrequency from reading on into VAR_LIST_END.
    std::size_t m_listRead = 0;
    // Empty means that the frequencies come from the VAR_LIST; NextFrequency and Finish both
    // choose by this.
    std::vector<Segment> m_segments;        // SEG_LIST
    std::size_t m_values = 0;               // values of the picked block
    // The next frequency the segments make: its segment and its place there.
    std::size_t m_segment = 0;
    std::uint64_t m_segmentPoint = 0;
};

// Sets start to the CITIFILE line of the wanted package, or of the first one when wanted is empty.
// A name is known only some lines after its CITIFILE, so the start of the current package is
// remembered until its NAME turns up.
bool CitiReader::FindPackage(const std::string& wanted, ExchangeLineCursor& start)
{
    ExchangeLineCursor cursor(m_text);
    ExchangeLineCursor packageStart = cursor;
    bool inPackage = false;
    bool named = false;
    std::wstring names;
    ExchangeLine line;
    // The position in front of the line about to be read. Going back to it makes ReadPackage read
    // the CITIFILE line again and check its version.
    ExchangeLineCursor before = cursor;
    while (cursor.Next(line)) {
        const std::string_view keyword = FirstWord(line.text);
        if (SameIgnoringCase(keyword, "CITIFILE")) {
            packageStart = before;
            if (wanted.empty()) {
                start = packageStart;
                return true;
            }
            inPackage = true;
            named = false;
        } else if (!inPackage && keyword.starts_with('#')) {
            // A comment above CITIFILE, as a common simulator writes "# Created <date>".
        } else if (!inPackage && !keyword.empty()) {
            // Only reached above the first CITIFILE, because inPackage stays true from there on.
            return Fail(line.number, L"a CITIfile starts with CITIFILE, not " + QuotedToken(keyword));
        } else if (SameIgnoringCase(keyword, "NAME") && !named) {
            // Just the first NAME of a package counts; CITIFILE clears the flag for the next
            // package.
            named = true;
            const std::vector<std::string_view> arguments = Arguments(line.text);
            const std::string_view name = arguments.empty() ? std::string_view{} : arguments.front();
            if (!wanted.empty() && SameIgnoringCase(name, wanted)) {
                start = packageStart;
                m_packageName = std::string(name);
                return true;
            }
            names += (names.empty() ? L"" : L", ") + Windows1252ToWide(name);
        }
        before = cursor;
    }
    if (!inPackage)
        return FailFile(L"no data");
    if (wanted.empty()) {
        start = packageStart;
        return true;
    }
    return FailFile(L"no package named " + QuotedToken(wanted) + L" (the file holds " +
                    (names.empty() ? std::wstring(L"none with a NAME") : names) + L")");
}

bool CitiReader::ReadVarList(ExchangeLineCursor& cursor, std::size_t beginLine)
{
    FrequencyOrder order;
    // A copy of the position right after VAR_LIST_BEGIN. NextFrequency reads the lines a second
    // time from here, while cursor itself moves on past the list.
    m_listCursor = cursor;
    ExchangeLine line;
    while (cursor.Next(line)) {
        const std::string_view text = TrimBlanks(line.text);
        if (text.empty())
            continue;
        if (SameIgnoringCase(text, "VAR_LIST_END"))
            return true;
        double frequency = 0.0;
        if (!ReadWholeNumber(text, frequency) || !std::isfinite(frequency))
            return Fail(line.number, QuotedToken(text) + L" is not a frequency");
        std::wstring refusal;
        if (!order.Next(frequency, 1.0, frequency, refusal))
            return Fail(line.number, refusal);
        ++m_listCount;
    }
    // The text ran out inside the list, so the error points to the line that opened it and not to
    // the last line.
    return Fail(beginLine, L"VAR_LIST_BEGIN without VAR_LIST_END");
}

bool CitiReader::ReadSegList(ExchangeLineCursor& cursor, std::size_t beginLine)
{
    ExchangeLine line;
    while (cursor.Next(line)) {
        const std::string_view text = TrimBlanks(line.text);
        if (text.empty())
            continue;
        if (SameIgnoringCase(text, "SEG_LIST_END"))
            return true;
        const std::vector<std::string_view> arguments = Arguments(text);
        Segment segment;
        double count = 0.0;
        if (!SameIgnoringCase(FirstWord(text), "SEG") || arguments.size() != 3 ||
            !ReadWholeNumber(arguments[0], segment.start) || !ReadWholeNumber(arguments[1], segment.stop) ||
            !ReadWholeNumber(arguments[2], count) || !std::isfinite(segment.start) || !std::isfinite(segment.stop))
            return Fail(line.number, L"expected SEG <start> <stop> <points>");
        // Written as !(count >= 1.0) so that NaN fails too. The floor test refuses 2.5, and the
        // upper limit refuses infinity and keeps the count well within what a double holds
        // exactly, so the conversion below loses nothing.
        if (!(count >= 1.0) || count != std::floor(count) || count > 1e15)
            return Fail(line.number, L"a segment needs a whole number of points, at least 1");
        segment.count = static_cast<std::uint64_t>(count);
        segment.line = line.number;
        // With one point only start is used, so stop may then be equal or lower.
        if (segment.count > 1 && !(segment.stop > segment.start))
            return Fail(line.number, NotIncreasingMessage(segment.stop, segment.start));
        if (!SpanHoldsPoints(segment))
            return Fail(line.number, SpanTooNarrowMessage(segment.start, segment.stop,
                                                          static_cast<std::size_t>(segment.count)));
        // The frequencies the segments make are checked as they are made,
        // where one segment meets the next too.
        m_segments.push_back(segment);
    }
    return Fail(beginLine, L"SEG_LIST_BEGIN without SEG_LIST_END");
}

// Each call uses up one frequency, so ReadBlock calls it once per value. Segments of 3 and 2
// points are walked as (0,0), (0,1), (0,2), (1,0), (1,1), written as segment and point, and the
// sixth call returns false.
bool CitiReader::NextFrequency(double& frequency, std::size_t& line)
{
    if (m_segments.empty()) {
        if (m_listRead >= m_listCount)
            return false;
        // The list has been read and checked once: its lines are numbers.
        ExchangeLine listLine;
        // Blank lines were not counted by ReadVarList, so they are passed over here as well. Since
        // m_listRead is below m_listCount, a line with a number is still ahead.
        while (m_listCursor.Next(listLine) && TrimBlanks(listLine.text).empty()) {
        }
        static_cast<void>(ReadWholeNumber(TrimBlanks(listLine.text), frequency));
        line = listLine.number;
        ++m_listRead;
        return true;
    }
    // Moves on when the current segment is used up. This happens at the start of a call, so after
    // the last point m_segment reaches the end and the next call returns false.
    while (m_segment < m_segments.size() && m_segmentPoint >= m_segments[m_segment].count) {
        ++m_segment;
        m_segmentPoint = 0;
    }
    if (m_segment >= m_segments.size())
        return false;
    const Segment& segment = m_segments[m_segment];
    frequency = segment.count == 1 ? segment.start
                                   : EquallySpacedFrequency(segment.start, segment.stop,
                                                            static_cast<std::size_t>(m_segmentPoint),
                                                            static_cast<std::size_t>(segment.count));
    // All points of a segment report its SEG line, as they have no line of their own.
    line = segment.line;
    ++m_segmentPoint;
    return true;
}

bool CitiReader::ReadBlock(ExchangeLineCursor& cursor, std::size_t beginLine)
{
    // Zero-based: with DATA S[1,1] and then DATA S[2,1], S21 has m_pickedData 1 and takes the
    // second block. While nothing is picked it is -1, which no block number equals.
    const bool picked = m_blocks == m_pickedData;
    ++m_blocks;
    // The values are paired with the frequencies as they are read, which
    // the list must have given before.
    if (picked && !m_listSeen)
        return Fail(beginLine, L"the values of DATA " + m_parameter.name +
                                   L" come before the frequencies (VAR_LIST or SEG_LIST)");
    ExchangeLine line;
    while (cursor.Next(line)) {
        const std::string_view text = TrimBlanks(line.text);
        if (text.empty())
            continue;
        if (SameIgnoringCase(text, "END"))
            return true;
        // Other blocks are searched for their END only, so a malformed number in them does not
        // stop the import.
        if (!picked)
            continue;
        WordCutter cutter(text, true);
        std::string_view words[2];
        double numbers[2] = {0.0, 0.0};
        std::string_view extra;
        for (int k = 0; k < 2; ++k)
            if (!cutter.Next(words[k]) || !ReadWholeNumber(words[k], numbers[k]))
                return Fail(line.number, L"expected two numbers, as in \"0.5,-0.25\", found " + QuotedToken(text));
        // A third word is refused rather than ignored, so a line with more than one pair cannot
        // lose data unnoticed.
        if (cutter.Next(extra))
            return Fail(line.number, L"expected two numbers, as in \"0.5,-0.25\", found " + QuotedToken(text));
        double frequency = 0.0;
        std::size_t frequencyLine = 0;
        // Values beyond the frequencies are counted; Finish says how many.
        if (NextFrequency(frequency, frequencyLine) &&
            (!AddFrequency(frequencyLine, frequency) ||
             !AddValue(line.number, PairValue(numbers[0], numbers[1], m_pairFormat))))
            return false;
        // Counted even when no frequency was left, so that Finish compares the true number of
        // values with VAR and the list.
        ++m_values;
    }
    return Fail(beginLine, L"BEGIN without END");
}

bool CitiReader::ReadKeywordLine(const ExchangeLine& line, std::string_view text, ExchangeLineCursor& cursor)
{
    const std::string keyword = LowerCase(FirstWord(text));
    const std::vector<std::string_view> arguments = Arguments(text);
    if (keyword == "citifile") {
        // Any revision that begins with "A.01." passes; a CITIFILE line without a version is
        // refused like an unknown one.
        if (arguments.empty() || !StartsIgnoringCase(arguments[0], "A.01."))
            return Fail(line.number, L"CITIfile version " +
                                         QuotedToken(arguments.empty() ? std::string_view{} : arguments[0]) +
                                         L" cannot be read (A.01.00 and A.01.01 can)");
    } else if (keyword == "name") {
        // A name that FindPackage matched is kept, as is the first of several NAME lines.
        if (m_packageName.empty() && !arguments.empty())
            m_packageName = std::string(arguments[0]);
    } else if (keyword == "var") {
        if (m_varSeen)
            return Fail(line.number, L"a second independent variable: only data over frequency can be imported");
        m_varSeen = true;
        m_varLine = line.number;
        double count = 0.0;
        // The length is tested first, as arguments[2] exists only then. "VAR FREQ MAG 201" gives
        // 201; zero, fractions, NaN and counts above 1e15 are refused.
        if (arguments.size() < 3 || !ReadWholeNumber(arguments[2], count) || !(count >= 1.0) ||
            count != std::floor(count) || count > 1e15)
            return Fail(line.number, L"expected VAR FREQ MAG <points>");
        if (!SameIgnoringCase(arguments[0], "FREQ"))
            return Fail(line.number, L"the independent variable " + QuotedToken(arguments[0]) +
                                         L": only data over frequency can be imported");
        m_varCount = static_cast<std::uint64_t>(count);
    } else if (keyword == "data") {
        if (arguments.size() < 2)
            return Fail(line.number, L"expected DATA <name> <format>");
        const std::optional<PairFormat> pairFormat = CitiPairFormatNamed(arguments[1]);
        if (!pairFormat)
            return Fail(line.number, L"the data format " + QuotedToken(arguments[1]) +
                                         L" cannot be read (RI, MAGANGLE and DBANGLE can)");
        // The first matching DATA line wins. A later one of the same name still counts as a DATA
        // line, which keeps the block numbers in step.
        if (m_pickedData < 0 && NamesParameter(arguments[0], m_parameter)) {
            m_pickedData = m_dataLines;
            m_pickedDataLine = line.number;
            m_pairFormat = *pairFormat;
        }
        // The names serve only the message in Finish, so the list is cut at 16; m_dataLines goes
        // on counting.
        if (m_dataNames.size() < 16)
            m_dataNames.push_back(Windows1252ToWide(arguments[0]));
        ++m_dataLines;
    } else if (keyword == "var_list_begin" || keyword == "seg_list_begin") {
        // One list per package, of either kind: a second one would mix its frequencies with those
        // already counted.
        if (m_listSeen)
            return Fail(line.number, L"a second list of frequencies");
        m_listSeen = true;
        m_listLine = line.number;
        // The list readers and ReadBlock advance the caller's cursor past their end line, so
        // ReadPackage goes on with the line after it and does not see the data as keywords.
        return keyword == "var_list_begin" ? ReadVarList(cursor, line.number) : ReadSegList(cursor, line.number);
    } else if (keyword == "begin") {
        return ReadBlock(cursor, line.number);
    }
    // COMMENT, CONSTANT, "#" instrument lines and unknown keywords change nothing.
    return true;
}

// Expects the cursor in front of a CITIFILE line. That line sets started, and the next one ends
// the package, so later packages in the file are not read.
bool CitiReader::ReadPackage(ExchangeLineCursor cursor)
{
    ExchangeLine line;
    bool started = false;
    while (cursor.Next(line)) {
        const std::string_view text = TrimBlanks(line.text);
        if (text.empty())
            continue;
        if (SameIgnoringCase(FirstWord(text), "CITIFILE")) {
            if (started)
                break;  // the next package
            started = true;
        }
        if (!ReadKeywordLine(line, text, cursor))
            return false;
    }
    return Finish();
}

// Checks what can be judged only once the package has been read. Missing lines are reported before
// counts are compared, because a count mismatch would hide the real cause.
bool CitiReader::Finish()
{
    if (!m_varSeen)
        return FailFile(L"no VAR line naming the frequencies");
    if (m_pickedData < 0) {
        std::wstring names;
        for (const std::wstring& name : m_dataNames)
            names += (names.empty() ? L"" : L", ") + name;
        return FailFile(L"no DATA " + m_parameter.name + L" (the package holds " +
                        (names.empty() ? std::wstring(L"none") : names) + L")");
    }
    if (!m_listSeen)
        return FailFile(L"no VAR_LIST or SEG_LIST of frequencies");
    const std::size_t points = m_values;
    // Fewer blocks than the picked index needs: with m_pickedData 1 there must be at least 2 BEGIN
    // lines.
    if (m_blocks <= m_pickedData)
        return Fail(m_pickedDataLine, L"DATA " + m_parameter.name + L" has no BEGIN block");
    if (points == 0)
        return Fail(m_pickedDataLine, L"DATA " + m_parameter.name + L" holds no values");
    if (m_varCount != points)
        return Fail(m_varLine, L"VAR names " + FormatDecimal(static_cast<long long>(m_varCount)) +
                                   L" points, the data holds " + FormatDecimal(static_cast<long long>(points)));
    if (!m_segments.empty()) {
        std::uint64_t total = 0;
        // A segment adds at most points + 1, which is already enough to make the totals differ.
        // With 201 values, a segment of 1e15 points adds 202, so the comparison comes out as it
        // would with the full count.
        for (const Segment& segment : m_segments)
            total += std::min<std::uint64_t>(segment.count, points + 1);  // no overflow
        if (total != points)
            return Fail(m_listLine, L"the segments hold " + FormatDecimal(static_cast<long long>(total)) +
                                        L" points, the data " + FormatDecimal(static_cast<long long>(points)));
    } else if (m_listCount != points) {
        // An empty SEG_LIST ends up here too, with a count of 0.
        return Fail(m_listLine, L"the list holds " + FormatDecimal(static_cast<long long>(m_listCount)) +
                                    L" frequencies, the data " + FormatDecimal(static_cast<long long>(points)));
    }
    return true;
}

ImportResult CitiReader::Read(const ImportOptions& options)
{
    // The parameter must be known before any line is read, since DATA lines are matched against it
    // as they pass.
    if (!ParseSParameter(options.parameter, m_parameter, m_result.error)) {
        m_result.error = FileMessage(m_fileName, m_result.error);
        return m_result;
    }
    ExchangeLineCursor start(m_text);
    if (FindPackage(options.package, start))
        ReadPackage(start);
    return m_result;
}

} // namespace

ImportResult ReadCiti(std::string_view text, std::wstring_view fileName, const ImportOptions& options,
                      const PointSelection& selection)
{
    // A fresh reader for each call, so no counts or segments carry over from one import to the
    // next.
    CitiReader reader(text, fileName, selection);
    return reader.Read(options);
}
