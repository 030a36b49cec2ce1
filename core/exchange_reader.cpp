/*
 * Turns the text of a measurement file into one trace, or into an error message that names the
 * file. ReadExchangeFile loads the bytes and passes them to ReadExchangeText, which settles the
 * format and runs the matching reader, once for a plain import and up to twice for a resampled
 * one. The readers share the small text helpers here and deliver each point through
 * ExchangeTextReader, AddFrequency first and AddValue after it. FrequencyOrder keeps the
 * frequencies rising, and Hold decides which points stay in memory.
 */
#include "core/exchange_reader.h"

#include "core/exchange_text.h"
#include "core/file_error.h"
#include "core/input_file.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/path_parts.h"
#include "core/text_encoding.h"
#include "core/trace_text.h"

#include <cmath>
#include <numbers>

// The cursor and the lines it hands out are views into the caller's text, which must outlive them.
// A byte order mark left in place would hide a leading "!", "#" or keyword from the tests on the
// first line.
ExchangeLineCursor::ExchangeLineCursor(std::string_view text)
    : m_text(text)
{
    if (m_text.starts_with("\xEF\xBB\xBF"))
        m_position = 3;
}

bool ExchangeLineCursor::Next(ExchangeLine& line)
{
    if (m_position >= m_text.size())
        return false;
    std::size_t end = m_text.find('\n', m_position);
    if (end == std::string_view::npos)
        end = m_text.size();
    std::string_view text = m_text.substr(m_position, end - m_position);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    // Steps past the line feed. For a last line without one this lands beyond the size, which the
    // test at the top takes as the end. So "a\n" gives one line, and "a\n\nb" gives three, the
    // second empty but still numbered.
    m_position = end + 1;
    line.text = text;
    line.number = ++m_number;
    return true;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A carriage return is dropped at the end as well, such as the one left over from "\r\r\n"
    // after the cursor has removed its own.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Works on plain byte ranges, independent of the locale, so the bytes of UTF-8 characters pass
// unchanged.
char LowerAsciiLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // With equal sizes, the prefix test covers the whole of both texts.
    return a.size() == b.size() && StartsIgnoringCase(a, b);
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAsciiLetter(text[i]) != LowerAsciiLetter(prefix[i]))
            return false;
    return true;
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAsciiLetter(c);
    return lower;
}

// Tries the quick reader first and lets its answer stand if it gives one; otherwise the extent is
// measured before the value is read. Either way the number must span the whole token, so "1.5x" is
// refused rather than read as 1.5.
bool ReadWholeNumber(std::string_view token, double& value)
{
    if (token.empty())
        return false;
    std::size_t length = 0;
    if (ReadFloatingPointQuickly(token, value, length))
        return length == token.size();
    // White space is never part of a token, but the careful reader skips it.
    if (token.front() == ' ' || token.front() == '\t')
        return false;
    const NumberExtent extent = MeasureFloatingPoint(token);
    if (extent.length != token.size())
        return false;
    value = ReadFloatingPoint(token);
    return true;
}

std::wstring QuotedToken(std::string_view token)
{
    constexpr std::size_t kShown = 40;
    std::wstring shown = L"'";
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        // Works byte by byte, so a character of two UTF-8 bytes shows as two question marks.
        shown += c < 0x20 || c >= 0x7F ? L'?' : static_cast<wchar_t>(c);
    }
    if (token.size() > kShown)
        shown += L"...";
    return shown + L"'";
}

std::wstring LineMessage(std::wstring_view fileName, std::size_t line, std::wstring_view message)
{
    return std::wstring(fileName) + L":" + FormatDecimal(static_cast<long long>(line)) + L": " +
           std::wstring(message);
}

std::wstring FileMessage(std::wstring_view fileName, std::wstring_view message)
{
    return std::wstring(fileName) + L": " + std::wstring(message);
}

std::wstring NumberText(double value)
{
    return FormatShortest(value);
}

std::complex<double> PairValue(double first, double second, PairFormat format)
{
    if (format == PairFormat::RealImaginary)
        return {first, second};
    // A format that is neither real/imaginary nor magnitude/angle is taken as decibels of
    // amplitude, hence the 20: -20 dB at 90 degrees gives magnitude 0.1 and a value of about (0,
    // 0.1).
    const double magnitude = format == PairFormat::MagnitudeAngle ? first : std::pow(10.0, first / 20.0);
    const double radians = second * std::numbers::pi / 180.0;
    return {magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

std::wstring NotIncreasingMessage(double frequency, double previous)
{
    return L"frequencies must increase: " + NumberText(frequency) + L" follows " + NumberText(previous);
}

std::wstring TooManyPointsMessage(std::size_t limit)
{
    return L"more than " + FormatDecimal(static_cast<long long>(limit)) +
           L" points: a memory-trace file holds at most " + FormatDecimal(static_cast<long long>(limit));
}

bool FrequencyOrder::Next(double shown, double scale, double& hertz, std::wstring& refusal)
{
    hertz = shown * scale;
    // Tested after scaling, since a finite number in the file's unit can overflow once multiplied
    // into Hz.
    if (!std::isfinite(hertz)) {
        refusal = L"the frequency " + NumberText(shown) + L" is not a finite number";
        return false;
    }
    // Compares in Hz, and an equal frequency is refused too. The message divides the last one by
    // the scale to show both in the same unit: with a scale of 1e9, a repeated 2 reads "2 follows
    // 2". A refused frequency leaves the stored order untouched.
    if (m_any && !(hertz > m_last)) {
        refusal = NotIncreasingMessage(shown, m_last / scale);
        return false;
    }
    m_any = true;
    m_last = hertz;
    return true;
}

bool ExchangeTextReader::AddFrequency(std::size_t line, double shown, double scale)
{
    std::wstring refusal;
    // The frequency waits in m_pendingFrequency until AddValue pairs it with its value; the point
    // is not counted before then.
    if (!m_order.Next(shown, scale, m_pendingFrequency, refusal))
        return Fail(line, refusal);
    return true;
}

bool ExchangeTextReader::AddValue(std::size_t line, std::complex<double> value)
{
    const double real = value.real();
    const double imaginary = value.imag();
    // Must come before the float test, which looks for infinities and would let a NaN through. A
    // value of 1e39 passes here and is refused there, as it becomes infinite as a float.
    if (!std::isfinite(real) || !std::isfinite(imaginary))
        return Fail(line, L"the value (" + NumberText(real) + L", " + NumberText(imaginary) +
                              L") is not a finite number");
    // A memory trace holds each part as a float.
    if (std::isinf(static_cast<float>(real)) || std::isinf(static_cast<float>(imaginary)))
        return Fail(line, L"the value (" + NumberText(real) + L", " + NumberText(imaginary) +
                              L") is beyond the float range a memory trace holds");
    // Runs before the point is counted: with a limit of 3, the fourth value finds a count of 3 and
    // fails. The other modes ignore the limit.
    if (m_selection.mode == PointSelection::Mode::All && m_selection.limit != 0 && m_pointCount == m_selection.limit)
        return Fail(line, TooManyPointsMessage(m_selection.limit));
    const double frequency = m_pendingFrequency;
    if (m_pointCount == 0)
        m_firstFrequency = m_result.firstFrequency = frequency;
    m_lastFrequency = m_result.lastFrequency = frequency;
    // Counted before Hold, which expects the count to include the current point.
    m_result.pointsRead = ++m_pointCount;
    Hold(frequency, value);
    return true;
}

// For a file at 0, 1, 2 ... 10 Hz and a grid of 0, 5 and 10, this holds 0 and 1 as the first two,
// then 4 and 5, then 9 and 10.
void ExchangeTextReader::Hold(double frequency, std::complex<double> value)
{
    ExchangeTrace& trace = m_result.trace;
    switch (m_selection.mode) {
    case PointSelection::Mode::All:
        trace.frequencies.push_back(frequency);
        trace.values[0].push_back(value);
        return;
    case PointSelection::Mode::CountOnly:
        return;
    case PointSelection::Mode::GridNeighbours:
        break;
    }
    // ResampleLinear interpolates a grid frequency t between the points
    // around it (f_i < t <= f_i+1, the first two for the first): holding
    // those, and the first two, gives the same result as holding them all.
    bool needed = m_pointCount <= 2;
    // Passes all grid frequencies up to this point, as several may fall between two points of the
    // file. The last one equals the file's last frequency exactly, so the final point is held and
    // ResampleLinear rebuilds the same grid from the ends of the trace.
    while (m_nextGridPoint < m_selection.points &&
           EquallySpacedFrequency(m_selection.first, m_selection.last, m_nextGridPoint, m_selection.points) <=
               frequency) {
        needed = true;
        ++m_nextGridPoint;
    }
    if (needed) {
        // The point before is the lower neighbour of the grid frequency just reached. It is added
        // late, ahead of the current one to keep the order, and not twice if already held.
        if (m_pointCount > 1 && !m_previousHeld) {
            trace.frequencies.push_back(m_previousFrequency);
            trace.values[0].push_back(m_previousValue);
        }
        trace.frequencies.push_back(frequency);
        trace.values[0].push_back(value);
    }
    m_previousFrequency = frequency;
    m_previousValue = value;
    m_previousHeld = needed;
}

ImportResult ReadExchangeText(std::string_view text, std::optional<ExchangeFormat> format,
                              std::wstring_view fileName, int portsFromExtension, const ImportOptions& options)
{
    if (!format) {
        // The first line with something on it tells the format; "#" lines
        // are a Touchstone option line, or comments above CITIFILE.
        ExchangeLineCursor cursor(text);
        ExchangeLine line;
        // The fallback, which also stands for a text with nothing but blank lines and "!"
        // comments.
        format = ExchangeFormat::Csv;
        bool hashLine = false;
        while (cursor.Next(line)) {
            const std::string_view trimmed = TrimBlanks(line.text);
            if (trimmed.empty() || trimmed.front() == '!')
                continue;
            if (trimmed.front() == '#') {
                hashLine = true;
                continue;
            }
            // Tested before the "#" flag, so that "#" comments above a CITIFILE line do not make
            // it Touchstone.
            if (StartsIgnoringCase(trimmed, "citifile"))
                format = ExchangeFormat::Citi;
            else if (hashLine || StartsIgnoringCase(trimmed, "[version]"))
                format = ExchangeFormat::Touchstone1;
            break;
        }
        // Reached with "#" lines and nothing after them, where the loop ends without a deciding
        // line.
        if (hashLine && format == ExchangeFormat::Csv)
            format = ExchangeFormat::Touchstone1;
    }
    // Each call reads the text again from its start, which makes two passes possible.
    const auto read = [&](const PointSelection& selection) {
        switch (*format) {
        case ExchangeFormat::Touchstone1:
        case ExchangeFormat::Touchstone2:
            return ReadTouchstone(text, fileName, portsFromExtension, options, selection);
        case ExchangeFormat::Citi:
            return ReadCiti(text, fileName, options, selection);
        case ExchangeFormat::Csv:
            break;
        }
        return ReadCsv(text, fileName, options, selection);
    };
    ImportResult result;
    if (options.resampledPoints == 0) {
        result = read({PointSelection::Mode::All, options.pointLimit});
    } else {
        // The first reading finds the range; the second holds only the points
        // that the grid over it needs.
        result = read({PointSelection::Mode::CountOnly});
        if (result.error.empty()) {
            const PointSelection neighbours{PointSelection::Mode::GridNeighbours, 0, result.firstFrequency,
                                            result.lastFrequency, options.resampledPoints};
            result = read(neighbours);
        }
        // A single point has no neighbour to interpolate with and is returned as read.
        if (result.error.empty() && result.trace.frequencies.size() >= 2) {
            std::wstring error;
            result.trace = ResampleLinear(result.trace, options.resampledPoints, error);
            if (!error.empty())
                result.error = FileMessage(fileName, error);
        }
    }
    // Points held before the failure are dropped, so an error never comes with a partial trace.
    if (!result.error.empty())
        result.trace = ExchangeTrace{};
    return result;
}

ImportResult ReadExchangeFile(const std::filesystem::path& path, const ImportOptions& options)
{
    const std::wstring widePath = PathBytesToWide(path.native());
    const std::wstring fileName(FileNamePart(widePath));
    ImportResult result;
    try {
        qel::InputFile file;
        if (!file.Open(widePath)) {
            result.error = FileOpenFailedMessage(widePath);
            return result;
        }
        const std::uint64_t length = file.Length();
        // Checked before the buffer is allocated, so an oversized file costs no memory.
        if (length > kMaxTextFileBytes) {
            result.error = FileMessage(fileName, L"larger than 16 MiB, too large to import");
            return result;
        }
        std::string text(static_cast<std::size_t>(length), '\0');
        // Cuts the buffer to the bytes really read, so that a short read leaves no zero bytes at
        // the end of the text.
        text.resize(file.Read(text.data(), text.size()));
        return ReadExchangeText(text, ImportFormatForPath(path), fileName, PortsFromExtension(path), options);
    } catch (const qel::FileError& failure) {
        result.error = failure.message();
        return result;
    }
}
