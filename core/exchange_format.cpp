/*
 * Answers questions about exchange formats, units and layouts from constant tables, and reads
 * S-parameter names. EntryWith leads from an enum value to its entry, KeyNamed from a name to its
 * enum value, and NamesOf lists one column of names, so many public functions are a single lookup.
 * Both S-parameter readers store their result through NameParameter, so that each accepted
 * spelling ends in the same form of name.
 */
#include "core/exchange_format.h"

#include "core/exchange_text.h"
#include "core/file_kind.h"
#include "core/number_format.h"
#include "core/text_encoding.h"

#include <cmath>

namespace {

/// A format of the table: its name, the extension an export gives it, the
/// extensions an import takes it from (Touchstone's .sNp aside) and the
/// export dialog's entry.
struct FormatEntry {
    ExchangeFormat format;
    std::string_view name;
    std::wstring_view exportExtension;
    std::array<std::wstring_view, 2> extensions;  // lower case, without the dot
    std::string_view exportLabel;
};

// The order shows outside: the name list, the export dialog's entries and the extensions in
// messages follow it. An unused second extension is an empty view, which the loops over extensions
// have to skip.
constexpr std::array<FormatEntry, 4> kFormats{{
    {ExchangeFormat::Touchstone1, "touchstone", L".s1p", {L"s1p", {}}, "Touchstone 1 files"},
    {ExchangeFormat::Touchstone2, "touchstone2", L".ts", {L"ts", {}}, "Touchstone 2.0 files"},
    {ExchangeFormat::Citi, "citi", L".cti", {L"cti", L"citi"}, "CITIfiles"},
    {ExchangeFormat::Csv, "csv", L".csv", {L"csv", {}}, "CSV files"},
}};

/// The import dialog's kinds of file: Touchstone (both versions, any port
/// count), CITIfile, CSV.
struct ImportKindEntry {
    std::string_view label;
    std::array<std::string_view, 3> patterns;
};
// Kinds with fewer than three patterns are padded with empty views, which ImportDialogFilters
// leaves out.
constexpr std::array<ImportKindEntry, 3> kImportKinds{{
    {"Touchstone files", {"*.s?p", "*.s??p", "*.ts"}},
    {"CITIfiles", {"*.cti", "*.citi", {}}},
    {"CSV files", {"*.csv", {}, {}}},
}};

std::wstring ExtensionOf(const std::filesystem::path& path)
{
    // The callers compare case-exactly with lower-case text that has no dot, so they rely on
    // FileExtension giving that form.
    return FileExtension(PathBytesToWide(path.native()));
}

/// The entry of a table whose key is `key`; the first entry for none (every
/// key of an enum has its entry).
template <class Entry, std::size_t Size, class Key>
const Entry& EntryWith(const std::array<Entry, Size>& table, Key Entry::*field, Key key)
{
    for (const Entry& entry : table)
        if (entry.*field == key)
            return entry;
    return table.front();
}

/// The key of the entry whose name in `name` is `text` (any case), or nullopt.
template <class Entry, std::size_t Size, class Key>
std::optional<Key> KeyNamed(const std::array<Entry, Size>& table, Key Entry::*key, std::string_view Entry::*name,
                            std::string_view text)
{
    for (const Entry& entry : table)
        if (SameIgnoringCase(entry.*name, text))
            return entry.*key;
    return std::nullopt;
}

template <class Entry, std::size_t Size>
std::vector<std::string> NamesOf(const std::array<Entry, Size>& table, std::string_view Entry::*name)
{
    std::vector<std::string> names;
    for (const Entry& entry : table)
        names.emplace_back(entry.*name);
    return names;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// A port number of at most five digits (no overflow), at least 1, at text[at];
/// at moves past it.
bool ReadPort(std::string_view text, std::size_t& at, int& port)
{
    const std::size_t begin = at;
    port = 0;
    // Stopping after five digits keeps port at 99999 or below. The check after the loop then
    // refuses a sixth digit, so "123456" fails instead of being read as 12345. Leading zeros pass:
    // "02" gives 2, but "0" fails.
    while (at < text.size() && IsDigit(text[at]) && at - begin < 5)
        port = port * 10 + (text[at++] - '0');
    return at > begin && (at == text.size() || !IsDigit(text[at])) && port >= 1;
}

void NameParameter(SParameter& parameter, int row, int column)
{
    parameter.row = row;
    parameter.column = column;
    parameter.name = L"S" + FormatDecimal(row);
    // Without the comma, row 1 column 12 and row 11 column 2 would both be "S112"; with it they
    // are "S1,12" and "S11,2".
    if (row > 9 || column > 9)
        parameter.name += L",";
    parameter.name += FormatDecimal(column);
}

/// "[2,1]" or "(2,1)" at text[at], blanks after the comma allowed.
bool ReadBracketedPorts(std::string_view text, std::size_t& at, int& row, int& column)
{
    if (at >= text.size() || (text[at] != '[' && text[at] != '('))
        return false;
    // The closing bracket must be of the same kind as the opening one: "[2,1)" is refused.
    const char close = text[at] == '[' ? ']' : ')';
    ++at;
    if (!ReadPort(text, at, row) || at >= text.size() || text[at] != ',')
        return false;
    ++at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (!ReadPort(text, at, column) || at >= text.size() || text[at] != close)
        return false;
    ++at;
    return true;
}

} // namespace

std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name)
{
    return KeyNamed(kFormats, &FormatEntry::format, &FormatEntry::name, name);
}

std::string_view ExchangeFormatName(ExchangeFormat format)
{
    return EntryWith(kFormats, &FormatEntry::format, format).name;
}

std::vector<std::string> ExchangeFormatNames()
{
    return NamesOf(kFormats, &FormatEntry::name);
}

std::wstring_view ExportExtension(ExchangeFormat format)
{
    return EntryWith(kFormats, &FormatEntry::format, format).exportExtension;
}

std::string ExportExtensionsText()
{
    std::string text;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        // No separator before the first entry, " or " before the last and ", " before those
        // between.
        text += i == 0 ? "" : i + 1 == kFormats.size() ? " or " : ", ";
        // The narrowing cast loses nothing as long as the table's extensions are plain ASCII.
        for (const wchar_t c : kFormats[i].exportExtension)
            text += static_cast<char>(c);
    }
    return text;
}

std::optional<ExchangeFormat> ExportFormatForPath(const std::filesystem::path& path)
{
    const std::wstring extension = ExtensionOf(path);
    if (extension.empty())
        return std::nullopt;
    for (const FormatEntry& entry : kFormats)
        for (const std::wstring_view known : entry.extensions)
            if (!known.empty() && extension == known)
                return entry.format;
    return std::nullopt;
}

int PortsFromExtension(const std::filesystem::path& path)
{
    const std::wstring extension = ExtensionOf(path);
    // "s" digits "p", the digits not starting with 0 and at most four of them.
    if (extension.size() < 3 || extension.size() > 6 || extension.front() != L's' || extension.back() != L'p' ||
        extension[1] == L'0')
        return 0;
    int ports = 0;
    // Walks the characters between "s" and "p": "s12p" gives 1, then 12. Another character there,
    // as in "stop", makes it no port count.
    for (std::size_t i = 1; i + 1 < extension.size(); ++i) {
        if (extension[i] < L'0' || extension[i] > L'9')
            return 0;
        ports = ports * 10 + (extension[i] - L'0');
    }
    return ports;
}

std::optional<ExchangeFormat> ImportFormatForPath(const std::filesystem::path& path)
{
    // Asked first because the table knows only "s1p" of the .sNp names; ".s2p" would otherwise
    // have no format.
    if (PortsFromExtension(path) > 0)
        return ExchangeFormat::Touchstone1;
    return ExportFormatForPath(path);
}

std::vector<FileDialogFilter> ImportDialogFilters()
{
    // This entry starts without patterns and collects those of each kind in the loop, so it has to
    // stay at the front.
    std::vector<FileDialogFilter> filters{{"Exchange files", {}}};
    for (const ImportKindEntry& kind : kImportKinds) {
        FileDialogFilter filter{std::string(kind.label), {}};
        for (const std::string_view pattern : kind.patterns)
            if (!pattern.empty())
                filter.patterns.emplace_back(pattern);
        // The patterns are copied before the move below empties filter. front() is called anew in
        // each round because push_back can relocate the entries.
        filters.front().patterns.insert(filters.front().patterns.end(), filter.patterns.begin(), filter.patterns.end());
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::vector<FileDialogFilter> ExportDialogFilters()
{
    std::vector<FileDialogFilter> filters;
    for (const FormatEntry& entry : kFormats) {
        FileDialogFilter filter{std::string(entry.exportLabel), {}};
        for (const std::wstring_view extension : entry.extensions)
            if (!extension.empty())
                filter.patterns.push_back("*." + WideToUtf8(extension));
        filters.push_back(std::move(filter));
    }
    return filters;
}

const FrequencyUnitEntry& FrequencyUnitOf(FrequencyUnit unit)
{
    return EntryWith(kFrequencyUnits, &FrequencyUnitEntry::unit, unit);
}

std::optional<FrequencyUnit> FrequencyUnitNamed(std::string_view name)
{
    return KeyNamed(kFrequencyUnits, &FrequencyUnitEntry::unit, &FrequencyUnitEntry::name, name);
}

const FrequencyUnitEntry& FrequencyUnitFor(double hertz)
{
    // Goes from GHz down and takes the first unit not above the value: 2.5e6 is below 1e9 and
    // stops at MHz. Zero, fractions of a hertz, infinities and NaN match no unit and reach the Hz
    // entry after the loop.
    for (auto entry = kFrequencyUnits.rbegin(); entry != kFrequencyUnits.rend(); ++entry)
        if (std::isfinite(hertz) && std::fabs(hertz) >= entry->hertz)
            return *entry;
    return kFrequencyUnits.front();
}

std::vector<std::string> FrequencyUnitNames()
{
    return NamesOf(kFrequencyUnits, &FrequencyUnitEntry::name);
}

const PairFormatEntry& PairFormatOf(PairFormat format)
{
    return EntryWith(kPairFormats, &PairFormatEntry::format, format);
}

std::optional<PairFormat> TouchstonePairFormatNamed(std::string_view name)
{
    return KeyNamed(kPairFormats, &PairFormatEntry::format, &PairFormatEntry::touchstoneName, name);
}

std::optional<PairFormat> CitiPairFormatNamed(std::string_view name)
{
    // Searches the CITIfile column only: "MAGANGLE" is found here but "MA" is not, and the other
    // way round in TouchstonePairFormatNamed.
    return KeyNamed(kPairFormats, &PairFormatEntry::format, &PairFormatEntry::citiName, name);
}

std::vector<std::string> TouchstonePairFormatNames()
{
    return NamesOf(kPairFormats, &PairFormatEntry::touchstoneName);
}

const CsvColumnsEntry& CsvColumnsOf(CsvColumns columns)
{
    return EntryWith(kCsvColumns, &CsvColumnsEntry::columns, columns);
}

std::optional<CsvColumns> CsvColumnsNamed(std::string_view name)
{
    return KeyNamed(kCsvColumns, &CsvColumnsEntry::columns, &CsvColumnsEntry::name, name);
}

std::vector<std::string> CsvColumnsNames()
{
    return NamesOf(kCsvColumns, &CsvColumnsEntry::name);
}

const CsvSeparatorEntry& CsvSeparatorOf(CsvSeparator separator)
{
    return EntryWith(kCsvSeparators, &CsvSeparatorEntry::separator, separator);
}

std::optional<CsvSeparator> CsvSeparatorNamed(std::string_view name)
{
    // Takes the word, not the character: "semicolon" is found, ";" is not.
    return KeyNamed(kCsvSeparators, &CsvSeparatorEntry::separator, &CsvSeparatorEntry::name, name);
}

std::vector<std::string> CsvSeparatorNames()
{
    return NamesOf(kCsvSeparators, &CsvSeparatorEntry::name);
}

// Writes parameter and length only on success. For "S[10,2]_Real" the length is 7, so the caller
// can go on at "_Real".
bool ReadSParameterAt(std::string_view text, SParameter& parameter, std::size_t& length)
{
    if (text.empty() || LowerAsciiLetter(text.front()) != 's')
        return false;
    std::size_t at = 1;
    int row = 0;
    int column = 0;
    if (at < text.size() && (text[at] == '[' || text[at] == '(')) {
        if (!ReadBracketedPorts(text, at, row, column))
            return false;
    } else {
        // Two single digits and no third: "S21", not "S210".
        if (text.size() < 3 || !IsDigit(text[1]) || !IsDigit(text[2]) || text[1] == '0' || text[2] == '0' ||
            (text.size() > 3 && IsDigit(text[3])))
            return false;
        row = text[1] - '0';
        column = text[2] - '0';
        at = 3;
    }
    NameParameter(parameter, row, column);
    length = at;
    return true;
}

bool ParseSParameter(std::string_view text, SParameter& parameter, std::wstring& error)
{
    const std::string_view trimmed = TrimBlanks(text);
    // The first letter alone decides the refusal of other parameter kinds, before any port is
    // read. Blank text gives '\0' and falls through to the general message.
    const char kind = trimmed.empty() ? '\0' : LowerAsciiLetter(trimmed.front());
    if (kind == 'y' || kind == 'z' || kind == 'g' || kind == 'h') {
        error = OnlySParametersMessage(trimmed.front());
        return false;
    }
    std::size_t length = 0;
    // The name must fill the whole text: "S21x" reads as S21 with length 3 of 4 and is refused. In
    // that case parameter has been overwritten although the result is false.
    bool read = ReadSParameterAt(trimmed, parameter, length) && length == trimmed.size();
    if (!read && kind == 's') {
        // S then two numbers with "," or "_" between: "S10,2", "S1_2".
        std::size_t at = 1;
        int row = 0;
        int column = 0;
        // Also reached when the first reader stopped early: "S21_2" was read as S21 with length 3
        // of 5, and is now read again as row 21, column 2, replacing that result with "S21,2".
        read = ReadPort(trimmed, at, row) && at < trimmed.size() && (trimmed[at] == ',' || trimmed[at] == '_');
        if (read) {
            ++at;
            read = ReadPort(trimmed, at, column) && at == trimmed.size();
        }
        if (read)
            NameParameter(parameter, row, column);
    }
    if (!read) {
        // Quotes the text as given, with its blanks, not the trimmed view.
        error = L"the parameter " + QuotedToken(text) + L" is not an S parameter such as S11 or S21";
        return false;
    }
    return true;
}

std::wstring OnlySParametersMessage(char kind)
{
    // Accepts either case, since ParseSParameter passes the letter as it was typed.
    const wchar_t upper = static_cast<wchar_t>(kind >= 'a' && kind <= 'z' ? kind - 'a' + 'A' : kind);
    return std::wstring(1, upper) + L" parameters cannot be imported: a memory trace holds S parameters only";
}
