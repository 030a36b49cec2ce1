#include "core/trace_text.h"

#include "core/input_file.h"
#include "core/mem_trace_limits.h"
#include "core/mem_trace_to_text.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/text_line_reader.h"
#include "core/text_to_mem_trace.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::wstring_view kLineEnd = L"\r\n";

/// White space trimmed from both ends of a line read from a file; 0xA0 is the
/// no-break space of ISO 8859-1.
bool IsLineWhiteSpace(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case ' ': case '\t': case '\r': case '\n': case '\v': case '\f': case 0xA0:
        return true;
    default:
        return false;
    }
}

std::string_view TrimLine(std::string_view line)
{
    while (!line.empty() && IsLineWhiteSpace(line.back()))
        line.remove_suffix(1);
    while (!line.empty() && IsLineWhiteSpace(line.front()))
        line.remove_prefix(1);
    return line;
}

/// An ISO 8859-1 line as a wide line with CR LF: each byte one character.
std::wstring WidenLine(std::string_view line)
{
    std::wstring wide;
    wide.reserve(line.size() + kLineEnd.size());
    for (char c : line)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    wide.append(kLineEnd);
    return wide;
}

bool IsFactorLine(std::wstring_view line)
{
    return line.find(L"DataVersStimFactor") != std::wstring_view::npos && line.find(L'=') != std::wstring_view::npos;
}

} // namespace

std::wstring FactorLine(int factor)
{
    std::wstring line = L"# DataVersStimFactor = ";
    line += FormatDecimal(factor);
    line += kLineEnd;
    return line;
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
    const std::size_t stimulusCount = stimulus.size();
    const std::size_t responseCount = response.size();
    // Without stimulus values there is no ratio: that fails as factor 0. The
    // counts must match the factor exactly, which also refuses 2n + 1 response
    // values for n stimulus values, whose last value would have no frequency.
    const std::size_t factor = stimulusCount == 0 ? 0 : responseCount / stimulusCount;
    if ((factor != 1 && factor != 2) || responseCount != factor * stimulusCount) {
        lines.clear();
        m_pTraceData->m_strError =
            InvalidDataMessage(NamedValue(L"dataVersStimFactor", static_cast<long long>(factor)));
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
    if (!file.Open(path)) {
        lines.clear();
        error = FileOpenFailedMessage(path);
        return true;
    }

    // A text that is refused for its size replaces nothing: the lines of the
    // trace shown before stay, and no part of the file can stand in for all
    // of it (saving such a part would cut the file short).
    const auto tooLarge = [&error] {
        error = InvalidDataMessage(L"file larger than " + FormatDecimal(static_cast<long long>(kMaxTextFileBytes >> 20)) +
                                   L" MiB");
        return true;
    };
    if (file.Length() > kMaxTextFileBytes)
        return tooLarge();

    // ParseTextLines looks at no more than kMaxDataLines + 2 data lines (the
    // first line missing a number is skipped, and the next one past the limit
    // ends the parse), and a text holding that many always fails. Reading
    // stops there: what was read gives the parse's own message, and the text
    // is refused without being kept.
    constexpr std::size_t kDecidingDataLines = kMaxDataLines + 2;
    std::vector<std::wstring> read;
    std::size_t dataLines = 0;
    std::uint64_t bytes = 0;
    qel::TextLineReader reader(file);
    std::string_view line;
    while (reader.NextLine(line)) {
        // The NUL byte written after the last line ends the reading. A NUL
        // further inside a line is kept as a character; the number reader
        // stops at it like at any other character that is not part of a number.
        if (!line.empty() && line.front() == '\0')
            break;
        bytes += line.size() + 1;
        if (bytes > kMaxTextFileBytes) // the file grew while it was read
            return tooLarge();
        const std::string_view trimmed = TrimLine(line);
        if (trimmed.empty())
            continue;
        // Data lines begin at the first line without "#".
        if (dataLines != 0 || trimmed.find('#') == std::string_view::npos)
            ++dataLines;
        read.push_back(WidenLine(trimmed));
        if (dataLines == kDecidingDataLines)
            break;
    }
    file.Close();

    if (dataLines > kMaxDataLines) {
        // Only for its message: a text with too many lines fails either way.
        static_cast<void>(ParseTextLines(read, traceHeader, stimulus, response));
        return true;
    }

    lines = std::move(read);
    if (lines.size() < 3)
        error = InvalidDataMessage(L"file to short");  // recorded; not a failure by itself

    return ParseTextLines(lines, traceHeader, stimulus, response);
}

bool CTextToMemTrace::ParseTextLines(const std::vector<std::wstring>& lines, memTraceHeader& traceHeader,
                                     std::vector<double>& stimulus, std::vector<complexFloat>& response)
{
    std::wstring& error = m_pTraceData->m_strError;

    traceHeader = memTraceHeader{};
    stimulus.clear();
    stimulus.shrink_to_fit();
    response.clear();
    response.shrink_to_fit();
    bool failed = true;

    // The leading comment block: every line with a "#" up to the first without.
    // The first factor line holding 1 or 2 sets the factor and later factor
    // lines are ignored; until one does, each factor line sets it, so that the
    // message names the last number read.
    int factor = 0;
    bool factorFound = false;
    std::size_t first = 0;
    for (; first < lines.size() && lines[first].find(L'#') != std::wstring::npos; ++first) {
        const std::wstring_view line = lines[first];
        if (factorFound || !IsFactorLine(line))
            continue;
        factor = ReadDecimalInteger(line.substr(line.find(L'=') + 1));
        if (factor == 1 || factor == 2) {
            factorFound = true;
            failed = false;
        }
    }
    if (!factorFound) {
        if (factor == 0)
            error = ReadErrorMessage(L"DataVersStimFactor= not found");
        else
            error = InvalidDataMessage(NamedValue(L"dataVersStimFactor", factor));
        factor = 1;
    }

    const std::size_t dataLineCount = lines.size() - first;
    const std::size_t storable = std::min<std::size_t>(dataLineCount, kMaxDataLines);
    response.reserve(storable);
    stimulus.reserve((storable + static_cast<std::size_t>(factor) - 1) / static_cast<std::size_t>(factor));

    static constexpr std::wstring_view kTokenNames[3] = {L"frequency", L"realPart", L"imagPart"};
    bool tooManyLines = false;
    // Each line is read in its 8-bit form, where the numbers the text form
    // writes are read quickest; a long line takes a buffer from the heap.
    char lineBuffer[256];
    std::string longLine;
    for (std::size_t n = 1; n <= dataLineCount; ++n) {
        const std::wstring& line = lines[first + n - 1];
        char* narrow = lineBuffer;
        if (line.size() > sizeof lineBuffer) {
            longLine.resize(line.size());
            narrow = longLine.data();
        }
        NarrowForReading(line, narrow);
        BasicTokenCutter<char> cutter(std::string_view(narrow, line.size()));
        // A frequency is read only where a stimulus value is stored. A
        // missing token and those after it read as 0.
        const bool frequencyWanted = stimulus.size() <= (n - 1) / static_cast<std::size_t>(factor);
        double values[3] = {0.0, 0.0, 0.0};
        int missing = -1;
        for (int k = 0; k < 3; ++k) {
            double value = 0.0;
            const std::string_view token = (k == 0 && !frequencyWanted) ? cutter.Next() : cutter.Next(value);
            if (token.empty() || token == "\r\n") {
                missing = k;
                break;
            }
            values[k] = value;
        }

        if (missing >= 0) {
            failed = true;
            if (error.empty()) {
                std::wstring problem(kTokenNames[missing]);
                problem += L" at line ";
                problem += FormatDecimal(static_cast<long long>(n));
                error = InvalidDataMessage(problem);
                continue;
            }
        }

        // The counts of memTraceHeader are 16 bits wide: refuse the text rather
        // than let them wrap. Nothing later could change the outcome (the
        // message stands, the parse fails), so stop here and keep memory bounded.
        if (response.size() == kMaxDataLines) {
            tooManyLines = true;
            failed = true;
            if (error.empty())
                error = InvalidDataMessage(L"more than 65535 data lines");
            break;
        }

        if (frequencyWanted)
            stimulus.push_back(values[0]);
        // IEEE conversion: the nearest float, beyond the float range infinity.
        response.push_back(complexFloat{static_cast<float>(values[1]), static_cast<float>(values[2])});
    }

    traceHeader.m_uNofStimPoints = static_cast<std::uint16_t>(stimulus.size());
    traceHeader.m_uNofRespPoints = static_cast<std::uint16_t>(response.size());
    traceHeader.m_uStimElemSize = kElementSize;
    traceHeader.m_uRespElemSize = kElementSize;

    const bool relationFits = traceHeader.m_uNofStimPoints != 0 &&
                              traceHeader.m_uNofRespPoints / traceHeader.m_uNofStimPoints == factor;
    if (!relationFits && !tooManyLines) {
        failed = true;
        if (error.empty())
            error = InvalidDataMessage(L"Relation between NofLines and DataVersStimFactor does not fit");
    }
    return failed;
}
