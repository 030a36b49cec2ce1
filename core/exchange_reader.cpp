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
    m_position = end + 1;
    line.text = text;
    line.number = ++m_number;
    return true;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

char LowerAsciiLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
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
    const double magnitude = format == PairFormat::MagnitudeAngle ? first : std::pow(10.0, first / 20.0);
    const double radians = second * std::numbers::pi / 180.0;
    return {magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

std::wstring NotIncreasingMessage(double frequency, double previous)
{
    return L"frequencies must increase: " + NumberText(frequency) + L" follows " + NumberText(previous);
}

ImportResult ReadExchangeText(std::string_view text, std::optional<ExchangeFormat> format,
                              std::wstring_view fileName, int portsFromExtension, const ImportOptions& options)
{
    if (!format) {
        // The first line with something on it tells the format; "#" lines
        // are a Touchstone option line, or comments above CITIFILE.
        ExchangeLineCursor cursor(text);
        ExchangeLine line;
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
            if (StartsIgnoringCase(trimmed, "citifile"))
                format = ExchangeFormat::Citi;
            else if (hashLine || StartsIgnoringCase(trimmed, "[version]"))
                format = ExchangeFormat::Touchstone1;
            break;
        }
        if (hashLine && format == ExchangeFormat::Csv)
            format = ExchangeFormat::Touchstone1;
    }
    ImportResult result;
    switch (*format) {
    case ExchangeFormat::Touchstone1:
    case ExchangeFormat::Touchstone2:
        result = ReadTouchstone(text, fileName, portsFromExtension, options);
        break;
    case ExchangeFormat::Citi:
        result = ReadCiti(text, fileName, options);
        break;
    case ExchangeFormat::Csv:
        result = ReadCsv(text, fileName, options);
        break;
    }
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
        if (length > kMaxTextFileBytes) {
            result.error = FileMessage(fileName, L"larger than 16 MiB, too large to import");
            return result;
        }
        std::string text(static_cast<std::size_t>(length), '\0');
        text.resize(file.Read(text.data(), text.size()));
        return ReadExchangeText(text, ImportFormatForPath(path), fileName, PortsFromExtension(path), options);
    } catch (const qel::FileError& failure) {
        result.error = failure.message();
        return result;
    }
}
