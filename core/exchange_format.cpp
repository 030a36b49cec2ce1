#include "core/exchange_format.h"

#include <array>
#include <cctype>

namespace {

struct FormatEntry {
    ExchangeFormat format;
    std::string_view name;
    std::wstring_view extension;
};

constexpr std::array<FormatEntry, 4> kFormats{{
    {ExchangeFormat::Touchstone1, "touchstone", L".s1p"},
    {ExchangeFormat::Touchstone2, "touchstone2", L".ts"},
    {ExchangeFormat::Citi, "citi", L".cti"},
    {ExchangeFormat::Csv, "csv", L".csv"},
}};

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

/// The extension in lower case, ASCII only ("" when it holds anything else).
std::string LowerExtension(const std::filesystem::path& path)
{
    const std::filesystem::path::string_type native = path.extension().native();
    std::string extension;
    for (const auto c : native) {
        if (c < 0x20 || c > 0x7E)
            return {};
        extension += Lower(static_cast<char>(c));
    }
    return extension;
}

} // namespace

std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name)
{
    for (const FormatEntry& entry : kFormats)
        if (SameIgnoringCase(name, entry.name))
            return entry.format;
    return std::nullopt;
}

std::string_view ExchangeFormatName(ExchangeFormat format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format)
            return entry.name;
    return {};
}

std::wstring_view ExportExtension(ExchangeFormat format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format)
            return entry.extension;
    return {};
}

std::optional<ExchangeFormat> ExportFormatForPath(const std::filesystem::path& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".s1p")
        return ExchangeFormat::Touchstone1;
    if (extension == ".ts")
        return ExchangeFormat::Touchstone2;
    if (extension == ".cti" || extension == ".citi")
        return ExchangeFormat::Citi;
    if (extension == ".csv")
        return ExchangeFormat::Csv;
    return std::nullopt;
}

int PortsFromExtension(const std::filesystem::path& path)
{
    const std::string extension = LowerExtension(path);
    // ".s" digits "p", the digits not starting with 0 and at most four of them.
    if (extension.size() < 4 || extension.size() > 7 || extension.compare(0, 2, ".s") != 0 ||
        extension.back() != 'p' || extension[2] == '0')
        return 0;
    int ports = 0;
    for (std::size_t i = 2; i + 1 < extension.size(); ++i) {
        if (extension[i] < '0' || extension[i] > '9')
            return 0;
        ports = ports * 10 + (extension[i] - '0');
    }
    return ports;
}

std::optional<ExchangeFormat> ImportFormatForPath(const std::filesystem::path& path)
{
    if (PortsFromExtension(path) > 0)
        return ExchangeFormat::Touchstone1;
    return ExportFormatForPath(path);
}
