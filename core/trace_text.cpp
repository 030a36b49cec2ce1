#include "core/trace_text.h"

#include "core/input_file.h"
#include "core/line_trim.h"
#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/text_line_reader.h"
#include "core/text_to_mem_trace.h"
#include "core/trace_factor.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// An ISO 8859-1 line as a wide line with CR LF: each byte one character.
std::wstring WidenLine(std::string_view line)
{
    // Sized first, so that the copy is a plain loop the compiler vectorises.
    std::wstring wide(line.size() + kLineEnd.size(), L'\0');
    wchar_t* out = wide.data();
    for (char c : line)
        *out++ = static_cast<wchar_t>(static_cast<unsigned char>(c));
    kLineEnd.copy(out, kLineEnd.size());
    return wide;
}

std::wstring TextTooLargeMessage()
{
    return InvalidDataMessage(L"file larger than " + FormatDecimal(static_cast<long long>(kMaxTextFileBytes >> 20)) +
                              L" MiB");
}

std::wstring LinesTooLongMessage()
{
    return InvalidDataMessage(L"lines longer than " +
                              FormatDecimal(static_cast<long long>(kMaxKeptTextCharacters >> 20)) +
                              L" Mi characters in all");
}

/// ParseTextLines looks at no more than kMaxDataLines + 2 data lines (the
/// first line missing a number is skipped, and the next one past the limit
/// ends the parse), and a text holding that many always fails: reading stops
/// there, and what was read gives the parse's own message.
constexpr std::size_t kDecidingDataLines = kMaxDataLines + 2;

/// Reads a text file's lines as they are kept: trimmed, empty ones left out,
/// each widened with CR LF, and, when lineNumbers is given, each one's 1-based
/// line number in the file. Data lines begin at the first line without "#";
/// reading stops after maxDataLines of them. False when the text needs more
/// than kMaxTextFileBytes bytes of the file (every byte read counts, whatever
/// size the file told at its opening: it may grow, or tell 0 like /proc) or
/// its kept lines more than kMaxKeptTextCharacters, with the message in error.
bool ReadKeptLines(qel::InputFile& file, std::size_t maxDataLines, std::vector<std::wstring>& lines,
                   std::size_t& dataLines, std::wstring& error, std::vector<std::size_t>* lineNumbers = nullptr)
{
    if (file.Length() > kMaxTextFileBytes) {
        error = TextTooLargeMessage();
        return false;
    }
    std::size_t lineNumber = 0;
    std::size_t kept = 0;
    qel::TextLineReader reader(file, kMaxTextFileBytes);
    std::string_view line;
    while (reader.NextLine(line)) {
        ++lineNumber;
        // The NUL byte written after the last line ends the reading. A NUL
        // further inside a line is kept as a character; the number reader
        // stops at it like at any other character that is not part of a number.
        if (!line.empty() && line.front() == '\0')
            break;
        const std::string_view trimmed = TrimFileLine(line);
        if (trimmed.empty())
            continue;
        if (dataLines != 0 || trimmed.find('#') == std::string_view::npos)
            ++dataLines;
        kept += trimmed.size();
        if (kept > kMaxKeptTextCharacters) {
            error = LinesTooLongMessage();
            return false;
        }
        lines.push_back(WidenLine(trimmed));
        if (lineNumbers != nullptr)
            lineNumbers->push_back(lineNumber);
        if (dataLines == maxDataLines)
            break;
    }
    if (reader.BudgetExceeded()) {
        error = TextTooLargeMessage();
        return false;
    }
    return true;
}

/// The leading comment block of text lines: every line with a "#" up to the
/// first without.
struct FactorBlock {
    int factor = 0;         // 1 when no factor line holds 1 or 2
    bool found = false;     // a factor line holds 1 or 2
    std::size_t end = 0;    // the first data line
};

/// The first factor line holding 1 or 2 sets the factor and later factor
/// lines are ignored; until one does, each factor line sets it, so that the
/// message names the last number read. Without such a line the message
/// replaces any before it, and the data lines are read with factor 1.
FactorBlock ReadFactorBlock(const std::vector<std::wstring>& lines, std::wstring& error)
{
    FactorBlock block;
    for (; block.end < lines.size() && lines[block.end].find(L'#') != std::wstring::npos; ++block.end) {
        const std::wstring_view line = lines[block.end];
        if (block.found || !IsFactorLine(line))
            continue;
        block.factor = FactorOfFactorLine(line);
        block.found = IsValidFactor(block.factor);
    }
    if (!block.found) {
        error = NoValidFactorMessage(block.factor);
        block.factor = 1;
    }
    return block;
}

/// The 8-bit form of one wide line at a time, where the numbers the text form
/// writes are read quickest: in a buffer on the stack, a long line in one from
/// the heap.
class NarrowLine {
public:
    std::string_view Of(const std::wstring& line)
    {
        char* narrow = m_buffer;
        if (line.size() > sizeof m_buffer) {
            m_longLine.resize(line.size());
            narrow = m_longLine.data();
        }
        NarrowForReading(line, narrow);
        return {narrow, line.size()};
    }

private:
    char m_buffer[256];
    std::string m_longLine;
};

/// How storing the data lines went.
struct DataLinesRead {
    bool failed = false;        // a line misses a number, or there are too many
    bool tooManyLines = false;  // more than kMaxDataLines
};

/// Stores the data lines (from block.end on) in the arrays, a frequency for
/// every factor-th line. The first message stands: a later fault adds none.
DataLinesRead ReadDataLines(const std::vector<std::wstring>& lines, const FactorBlock& block,
                            std::vector<double>& stimulus, std::vector<complexFloat>& response, std::wstring& error)
{
    const auto factor = static_cast<std::size_t>(block.factor);
    const std::span<const std::wstring> dataLines(lines.data() + block.end, lines.size() - block.end);
    const std::size_t storable = std::min<std::size_t>(dataLines.size(), kMaxDataLines);
    response.reserve(storable);
    stimulus.reserve((storable + factor - 1) / factor);

    DataLinesRead read;
    NarrowLine narrow;
    for (std::size_t n = 1; n <= dataLines.size(); ++n) {
        // A frequency is read only where a stimulus value is stored.
        const bool frequencyWanted = stimulus.size() <= (n - 1) / factor;
        const DataLineNumbers data = ReadDataLine(narrow.Of(dataLines[n - 1]), frequencyWanted);
        if (data.missing >= 0) {
            read.failed = true;
            // The line that gives the message is left out; a later one
            // missing a number is stored with zeros in the failed parse.
            if (error.empty()) {
                error = MissingNumberMessage(data.missing, n);
                continue;
            }
        }

        // The counts of memTraceHeader are 16 bits wide: refuse the text rather
        // than let them wrap. Nothing later could change the outcome (the
        // message stands, the parse fails), so stop here and keep memory bounded.
        if (response.size() == kMaxDataLines) {
            read.failed = true;
            read.tooManyLines = true;
            if (error.empty())
                error = TooManyDataLinesMessage();
            break;
        }

        if (frequencyWanted)
            stimulus.push_back(data.values[0]);
        // IEEE conversion: the nearest float, beyond the float range infinity.
        response.push_back(complexFloat{static_cast<float>(data.values[1]), static_cast<float>(data.values[2])});
    }
    return read;
}

template <typename T>
void ClearAndRelease(std::vector<T>& values)
{
    values.clear();
    values.shrink_to_fit();
}

void SetCounts(memTraceHeader& header, std::size_t stimulusCount, std::size_t responseCount)
{
    header.m_uNofStimPoints = static_cast<std::uint16_t>(stimulusCount);
    header.m_uNofRespPoints = static_cast<std::uint16_t>(responseCount);
    header.m_uStimElemSize = kElementSize;
    header.m_uRespElemSize = kElementSize;
}

/// True when the header's response count divided by its stimulus count (an
/// integer division) gives the factor.
bool RelationFits(const memTraceHeader& header, int factor)
{
    return header.m_uNofStimPoints != 0 && header.m_uNofRespPoints / header.m_uNofStimPoints == factor;
}

} // namespace

std::wstring FactorLine(int factor)
{
    std::wstring line = L"# DataVersStimFactor = ";
    line += FormatDecimal(factor);
    line += kLineEnd;
    return line;
}

bool IsFactorLine(std::wstring_view line)
{
    return line.find(L"DataVersStimFactor") != std::wstring_view::npos && line.find(L'=') != std::wstring_view::npos;
}

int FactorOfFactorLine(std::wstring_view line)
{
    return ReadDecimalInteger(line.substr(line.find(L'=') + 1));
}

std::wstring NoValidFactorMessage(int lastFactor)
{
    if (lastFactor == 0)
        return ReadErrorMessage(L"DataVersStimFactor= not found");
    return InvalidDataMessage(NamedValue(L"dataVersStimFactor", lastFactor));
}

DataLineNumbers ReadDataLine(std::string_view line, bool frequencyWanted)
{
    BasicTokenCutter<char> cutter(line);
    DataLineNumbers data;
    for (int k = 0; k < 3; ++k) {
        double value = 0.0;
        const std::string_view token = (k == 0 && !frequencyWanted) ? cutter.Next() : cutter.Next(value);
        if (token.empty() || token == "\r\n") {
            data.missing = k;
            break;
        }
        data.values[k] = value;
        data.tokens[k] = token;
    }
    return data;
}

std::wstring MissingNumberMessage(int token, std::size_t dataLine)
{
    static constexpr std::wstring_view kTokenNames[3] = {L"frequency", L"realPart", L"imagPart"};
    std::wstring problem(kTokenNames[token]);
    problem += L" at line ";
    problem += FormatDecimal(static_cast<long long>(dataLine));
    return InvalidDataMessage(problem);
}

std::wstring TooManyDataLinesMessage()
{
    return InvalidDataMessage(L"more than 65535 data lines");
}

std::wstring ShortTextFileMessage(std::size_t keptLines)
{
    return keptLines < 3 ? InvalidDataMessage(L"file to short") : std::wstring();
}

std::wstring RelationMessage()
{
    return InvalidDataMessage(L"Relation between NofLines and DataVersStimFactor does not fit");
}

void BuildTextFileImage(const std::vector<std::wstring>& lines, std::vector<std::uint8_t>& image)
{
    image.clear();
    image.shrink_to_fit();
    std::size_t total = 0;
    for (const std::wstring& line : lines)
        total += line.size();
    image.reserve(total + (lines.empty() ? 0 : 1));
    for (const std::wstring& line : lines) {
        for (wchar_t c : line) {
            // A character outside 8 bits ends its line, CR LF included.
            const auto code = static_cast<std::uint32_t>(c);
            if (code > 0xFF)
                break;
            image.push_back(static_cast<std::uint8_t>(code));
        }
    }
    if (!lines.empty())
        image.push_back(0);
}

bool CMemTraceToText::BuildTextLines(const std::vector<double>& stimulus, const std::vector<complexFloat>& response,
                                     std::vector<std::wstring>& lines)
{
    const std::size_t responseCount = response.size();
    const std::size_t factor = static_cast<std::size_t>(ValuesPerStimulus(stimulus.size(), responseCount));
    if (factor == 0) {
        lines.clear();
        m_pTraceData->m_strError = NoFactorMessage(stimulus.size(), responseCount);
        return true;
    }

    // Every line is replaced. The strings already in the list are reused with
    // their storage, so that building again allocates (almost) nothing. Each
    // line is written in 8 bits and widened once; a frequency shared by a pair
    // of lines is written once.
    lines.resize(responseCount + 2);
    lines[0] = FactorLine(static_cast<int>(factor));
    lines[1].assign(kColumnLine);
    char text[3 * kNumberTextCapacity + 8];
    char* frequencyEnd = text;
    wchar_t wide[sizeof text];
    for (std::size_t i = 0; i < responseCount; ++i) {
        if (i % factor == 0) {
            frequencyEnd = WriteStimulusText(text, stimulus[i / factor]);
            *frequencyEnd++ = ';';
            *frequencyEnd++ = ' ';
        }
        char* end = WriteResponsePartText(frequencyEnd, response[i].re);
        *end++ = ';';
        *end++ = ' ';
        end = WriteResponsePartText(end, response[i].im);
        *end++ = '\r';
        *end++ = '\n';
        const auto length = static_cast<std::size_t>(end - text);
        for (std::size_t k = 0; k < length; ++k)
            wide[k] = static_cast<wchar_t>(static_cast<unsigned char>(text[k]));
        lines[i + 2].assign(wide, length);
    }
    return false;
}

bool CTextToMemTrace::ReadTextFile(const std::wstring& path, std::vector<std::wstring>& lines,
                                   memTraceHeader& traceHeader, std::vector<double>& stimulus,
                                   std::vector<complexFloat>& response)
{
    std::wstring& error = m_pTraceData->m_strError;

    qel::InputFile file;
    m_bLinesReplaced = false;
    if (!file.Open(path)) {
        lines.clear();
        m_bLinesReplaced = true;
        error = FileOpenFailedMessage(path);
        return true;
    }

    // A text that is refused for its size replaces nothing: the lines of the
    // trace shown before stay, and no part of the file can stand in for all
    // of it (saving such a part would cut the file short).
    //
    // A text holding more data lines than the parse looks at is refused
    // without being kept.
    std::vector<std::wstring> read;
    std::size_t dataLines = 0;
    if (!ReadKeptLines(file, kDecidingDataLines, read, dataLines, error))
        return true;
    file.Close();

    if (dataLines > kMaxDataLines) {
        // Only for its message: a text with too many lines fails either way.
        static_cast<void>(ParseTextLines(read, traceHeader, stimulus, response));
        return true;
    }

    lines = std::move(read);
    m_bLinesReplaced = true;
    if (std::wstring shortText = ShortTextFileMessage(lines.size()); !shortText.empty())
        error = std::move(shortText);  // recorded; not a failure by itself

    return ParseTextLines(lines, traceHeader, stimulus, response);
}

bool ReadTextFileLinesNumbered(const std::wstring& path, std::vector<std::wstring>& lines,
                               std::vector<std::size_t>& lineNumbers, std::wstring& error)
{
    lines.clear();
    lineNumbers.clear();
    qel::InputFile file;
    if (!file.Open(path)) {
        error = FileOpenFailedMessage(path);
        return false;
    }
    std::size_t dataLines = 0;
    if (!ReadKeptLines(file, kDecidingDataLines, lines, dataLines, error, &lineNumbers)) {
        lines.clear();
        lineNumbers.clear();
        return false;
    }
    return true;
}

bool CTextToMemTrace::ParseTextLines(const std::vector<std::wstring>& lines, memTraceHeader& traceHeader,
                                     std::vector<double>& stimulus, std::vector<complexFloat>& response)
{
    std::wstring& error = m_pTraceData->m_strError;

    traceHeader = memTraceHeader{};
    ClearAndRelease(stimulus);
    ClearAndRelease(response);

    const FactorBlock block = ReadFactorBlock(lines, error);
    const DataLinesRead data = ReadDataLines(lines, block, stimulus, response, error);

    SetCounts(traceHeader, stimulus.size(), response.size());

    // A text with too many lines has its message; the counts it stopped at
    // say nothing about the relation.
    if (data.tooManyLines)
        return true;
    if (!RelationFits(traceHeader, block.factor)) {
        if (error.empty())
            error = RelationMessage();
        return true;
    }
    return !block.found || data.failed;
}
