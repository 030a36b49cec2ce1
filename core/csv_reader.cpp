// The CSV reader: the field's column layouts and our own, "," ";" or tab
// between the fields, detected from the first row.

#include "core/exchange_text.h"

#include "core/number_format.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

/// What a column holds, from its header.
enum class ColumnKind : std::uint8_t {
    // Other is the default, and the column search never asks for it, so a heading left as Other is
    // ignored.
    Other, Frequency, ValueIndex, Real, Imaginary, Decibels, Magnitude, Phase, UnwrappedPhase, Resistance, Reactance
};

// One heading as ClassifyColumn understood it. row and column mean something only while tagged is
// true, and radians is set only for the two phase kinds.
struct Column {
    ColumnKind kind = ColumnKind::Other;
    bool tagged = false;     // names an S parameter ("S21_Real")
    int row = 0;             // of that parameter
    int column = 0;
    bool radians = false;    // a phase in radians
};

// ASCII letters only, whatever the locale. Digits, underscores and brackets count as word
// boundaries for the heading tests.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The most columns a row may have: far beyond any layout, and a bound on
/// what one row of separators can make the reader hold.
constexpr std::size_t kMaxColumns = 4096;

/// The fields of a row: blanks and outer quotes taken off; one field more than
/// kMaxColumns at most.
std::vector<std::string_view> Fields(std::string_view row, char separator)
{
    // At least one field comes back: an empty row gives one empty field, so callers may use
    // front(). A trailing separator adds an empty last field, as "1,2," gives three. The fields
    // are views, so the characters of the row must outlive them.
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    // The limit is tested with <=, so a row that is too wide stops at 4097 fields. That one extra
    // field is how Read tells it from a row of exactly 4096.
    while (fields.size() <= kMaxColumns) {
        std::size_t end = begin;
        bool quoted = false;
        // A separator inside quotes belongs to the field.
        while (end < row.size() && (quoted || row[end] != separator)) {
            // A doubled quote flips the state twice and so stays inside the field. A quote that is
            // never closed takes the rest of the row into its field.
            if (row[end] == '"')
                quoted = !quoted;
            ++end;
        }
        std::string_view field = TrimBlanks(row.substr(begin, end - begin));
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
            field = TrimBlanks(field.substr(1, field.size() - 2));
        fields.push_back(field);
        if (end >= row.size())
            break;
        begin = end + 1;
    }
    return fields;
}

/// A field as a number; with ";" or tab between fields, "," may be the decimal mark.
bool ReadField(std::string_view field, char separator, double& value)
{
    // The field is tried as it stands first. "1,5" in a row split by ";" then becomes 1.5, while
    // "1,234.5" is refused because it holds both marks.
    if (ReadWholeNumber(field, value))
        return true;
    if (separator == ',' || field.find(',') == std::string_view::npos || field.find('.') != std::string_view::npos)
        return false;
    std::string pointed(field);
    for (char& c : pointed)
        if (c == ',')
            c = '.';
    return ReadWholeNumber(pointed, value);
}

/// The scale of a frequency heading: the largest unit it names ("Freq(GHz)"), else Hz.
double UnitScaleOfName(const std::string& name)
{
    // The table is walked from its end because "ghz" also contains "hz": meeting Hz first would
    // scale a GHz column by 1. Only the unit names are lowered here, so name must already be lower
    // case.
    for (auto unit = kFrequencyUnits.rbegin(); unit != kFrequencyUnits.rend(); ++unit)
        if (name.find(LowerCase(unit->name)) != std::string::npos)
            return unit->hertz;
    return 1.0;
}

// Works on the lowered heading in three steps: a frequency heading returns at once, then a tag is
// looked for and cut out, then the rest is tested for what the column holds. "S21_Real" becomes
// "_real" with row 2 and column 1 kept, which gives Real.
Column ClassifyColumn(std::string_view header)
{
    Column column;
    std::string name = LowerCase(header);
    if (name.starts_with("freq")) {
        column.kind = ColumnKind::Frequency;
        return column;
    }
    // An S parameter's tag: "s21", "s[2,1]", "s(2,1)", at the start or after a non-letter.
    for (std::size_t i = 0; i + 2 < name.size(); ++i) {
        // The letter test keeps the end of a longer word from passing as a tag, as the "s21" in
        // "abs21" would.
        if (name[i] != 's' || (i > 0 && IsLetter(name[i - 1])))
            continue;
        SParameter parameter;
        std::size_t length = 0;
        if (!ReadSParameterAt(std::string_view(name).substr(i), parameter, length))
            continue;
        column.tagged = true;
        column.row = parameter.row;
        column.column = parameter.column;
        const std::size_t p = i + length;
        // Our export's second value per frequency: "S11_2_Real".
        if (name.compare(p, 3, "_2_") == 0)
            return column;
        name.erase(i, length);
        break;
    }
    const auto has = [&name](std::string_view part) { return name.find(part) != std::string::npos; };
    // A word of its own: "re" in "Re(S11)" or "re", not in "freq" or "real".
    const auto hasWord = [&name](std::string_view word) {
        // Each occurrence is tried, because an early one inside a longer word must not hide a
        // later one that stands alone.
        for (std::size_t at = name.find(word); at != std::string::npos; at = name.find(word, at + 1))
            if ((at == 0 || !IsLetter(name[at - 1])) &&
                (at + word.size() == name.size() || !IsLetter(name[at + word.size()])))
                return true;
        return false;
    };
    // The order of these tests matters. "imag" contains "mag", so Imaginary comes before
    // Magnitude; "magnitude_db" and "LogMag" must be caught as Decibels before "mag" is tried;
    // "unwrapped phase" must not end as plain Phase. A lone "r" or "x" counts only in a tagged
    // heading.
    if (has("vswr"))
        column.kind = ColumnKind::Other;
    else if (has("unwrap"))
        column.kind = ColumnKind::UnwrappedPhase;
    else if (has("imag") || hasWord("im"))
        column.kind = ColumnKind::Imaginary;
    else if (has("real") || hasWord("re"))
        column.kind = ColumnKind::Real;
    else if (has("db") || has("log"))
        column.kind = ColumnKind::Decibels;
    else if (has("phase") || has("ang"))
        column.kind = ColumnKind::Phase;
    else if (has("mag") || has("lin"))
        column.kind = ColumnKind::Magnitude;
    else if (hasWord("value"))
        column.kind = ColumnKind::ValueIndex;
    else if (column.tagged && hasWord("r"))
        column.kind = ColumnKind::Resistance;
    else if (column.tagged && hasWord("x"))
        column.kind = ColumnKind::Reactance;
    if (column.kind == ColumnKind::Phase || column.kind == ColumnKind::UnwrappedPhase)
        column.radians = has("rad");
    return column;
}

/// Whether the headings are this program's own layout:
/// "frequency_<unit>,value,real,imag,magnitude_db,phase_deg".
bool IsOwnLayout(const std::vector<std::string_view>& header)
{
    // The size test comes first, so front() is not reached for an empty header and header[i + 1]
    // below stays in range.
    if (header.size() != 1 + kCsvStandardHeadings.size() || !StartsIgnoringCase(header.front(), "frequency_"))
        return false;
    for (std::size_t i = 0; i < kCsvStandardHeadings.size(); ++i)
        if (!SameIgnoringCase(header[i + 1], kCsvStandardHeadings[i]))
            return false;
    return true;
}

/// The columns an import reads.
struct Layout {
    // The defaults describe the plain three columns: frequency in Hz, real part, imaginary part.
    // ChooseLayout relies on this when it assigns Layout{}, so changing a default changes how such
    // files are read.
    std::size_t frequency = 0;
    double unitScale = 1.0;
    std::ptrdiff_t valueIndex = -1;  // our standard layout's "value" column
    std::size_t first = 1;
    std::size_t second = 2;
    enum class Pair : std::uint8_t { RealImaginary, MagnitudePhase, DecibelPhase, Impedance } pair = Pair::RealImaginary;
    bool radians = false;
};

// Reads one file. Read fixes the separator at the first row that is neither blank nor a comment,
// fixes the layout at the first data row, and then passes that row and the later ones to ReadRow.
// Separator, layout and result stay in the object, so each import takes a new reader.
class CsvReader : ExchangeTextReader {
public:
    CsvReader(std::string_view text, std::wstring_view fileName, const PointSelection& selection)
        : ExchangeTextReader(text, fileName, selection)
    {
    }
    ImportResult Read(const ImportOptions& options);

private:
    bool ChooseLayout(const std::vector<std::string_view>& header, std::size_t headerLine, std::size_t dataFields);
    bool ReadRow(const ExchangeLine& line, const std::vector<std::string_view>& fields);

    char m_separator = ',';
    Layout m_layout;
};

// Fills m_layout from the last heading row and the field count of the first data row. The header
// may be empty. On false the import ends with the error already recorded.
bool CsvReader::ChooseLayout(const std::vector<std::string_view>& header, std::size_t headerLine,
                             std::size_t dataFields)
{
    std::vector<Column> columns;
    for (const std::string_view name : header)
        columns.push_back(ClassifyColumn(name));
    bool anyTagged = false;
    bool frequencyFound = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        anyTagged = anyTagged || columns[i].tagged;
        // The first frequency column wins, and its heading alone sets the unit for the file.
        if (columns[i].kind == ColumnKind::Frequency && !frequencyFound) {
            frequencyFound = true;
            m_layout.frequency = i;
            m_layout.unitScale = UnitScaleOfName(LowerCase(header[i]));
        }
    }
    // Untagged columns are S11's only in this program's own layout and as the
    // plain frequency, real, imaginary of three columns (under no headings, or
    // headings naming just that); a simulator's "mag(V(V1)) [V]" is no S parameter.
    const bool pickedS11 = m_parameter.row == 1 && m_parameter.column == 1;
    const bool headings = header.size() >= 2;  // a row of one field is a title
    // The first heading is not checked here, so "f,Real,Imag" passes too. The size test guards
    // columns[1] and columns[2].
    const bool plainThree =
        dataFields == 3 && (!headings || (columns.size() == 3 && !columns[1].tagged && !columns[2].tagged &&
                                          columns[1].kind == ColumnKind::Real &&
                                          columns[2].kind == ColumnKind::Imaginary));
    // One tagged heading anywhere turns this off, so tagged and untagged columns are never mixed
    // in one import.
    const bool untaggedRead = !anyTagged && pickedS11 && (IsOwnLayout(header) || plainThree);
    // The parameter's columns: tagged with it, or untagged where untagged ones are read.
    const auto find = [&](ColumnKind kind) -> std::ptrdiff_t {
        // With duplicate headings the leftmost match is taken.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& column = columns[i];
            if (column.kind != kind)
                continue;
            if (column.tagged ? column.row == m_parameter.row && column.column == m_parameter.column : untaggedRead)
                return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    };
    const std::ptrdiff_t real = find(ColumnKind::Real), imaginary = find(ColumnKind::Imaginary);
    const std::ptrdiff_t magnitude = find(ColumnKind::Magnitude), decibels = find(ColumnKind::Decibels);
    std::ptrdiff_t phase = find(ColumnKind::Phase);
    // Unwrapped phase serves only when no plain phase column is found. It gives the same complex
    // value, since 370 and 10 degrees are the same direction.
    if (phase < 0)
        phase = find(ColumnKind::UnwrappedPhase);
    const std::ptrdiff_t resistance = find(ColumnKind::Resistance), reactance = find(ColumnKind::Reactance);
    m_layout.valueIndex = anyTagged ? -1 : find(ColumnKind::ValueIndex);
    using Pair = Layout::Pair;
    std::ptrdiff_t chosen[2] = {-1, -1};
    // The pairs are tried in order and both halves must be present. This program's own layout has
    // real, imaginary, dB and phase columns, and is read by the real and imaginary ones, which
    // need no conversion.
    if (real >= 0 && imaginary >= 0) {
        chosen[0] = real, chosen[1] = imaginary, m_layout.pair = Pair::RealImaginary;
    } else if (magnitude >= 0 && phase >= 0) {
        chosen[0] = magnitude, chosen[1] = phase, m_layout.pair = Pair::MagnitudePhase;
    } else if (decibels >= 0 && phase >= 0) {
        chosen[0] = decibels, chosen[1] = phase, m_layout.pair = Pair::DecibelPhase;
    } else if (resistance >= 0 && reactance >= 0) {
        chosen[0] = resistance, chosen[1] = reactance, m_layout.pair = Pair::Impedance;
    }
    if (frequencyFound && chosen[0] >= 0) {
        m_layout.first = static_cast<std::size_t>(chosen[0]);
        m_layout.second = static_cast<std::size_t>(chosen[1]);
        m_layout.radians = chosen[1] == phase && phase >= 0 && columns[static_cast<std::size_t>(phase)].radians;
        return true;
    }
    // Rows of frequency (Hz), real and imaginary part.
    if (plainThree && untaggedRead) {
        // Starts again from the defaults, so nothing the search above wrote into m_layout, such as
        // valueIndex, carries over.
        m_layout = Layout{};
        return true;
    }
    if (header.empty())
        return FailFile(L"no header row naming the columns, and not the three columns frequency, real, imaginary");
    // Tagged columns exist, but none gives a real part, magnitude, dB or resistance for the chosen
    // parameter. Half a pair, such as a real part without its imaginary part, falls through to the
    // last message instead.
    if (anyTagged && real < 0 && magnitude < 0 && decibels < 0 && resistance < 0)
        return Fail(headerLine, L"no columns of " + m_parameter.name);
    if (!anyTagged && headings && !untaggedRead) {
        std::wstring found;
        constexpr std::size_t kShown = 8;
        for (std::size_t i = 0; i < header.size() && i < kShown; ++i)
            found += (i == 0 ? L"" : L", ") + QuotedToken(header[i]);
        if (header.size() > kShown)
            found += L", ...";
        return Fail(headerLine, L"no columns of " + m_parameter.name + L": the headings " + found +
                                    L" name no S parameter");
    }
    return Fail(headerLine, L"no columns of a frequency and " + m_parameter.name +
                                L"'s real and imaginary parts, magnitude and phase, or dB and phase");
}

bool CsvReader::ReadRow(const ExchangeLine& line, const std::vector<std::string_view>& fields)
{
    // Fetches one field by its zero-based index; messages count columns from 1. The length is
    // checked for each row, because only the first data row helped to choose the layout.
    const auto number = [&](std::size_t index, double& value) {
        if (index >= fields.size())
            return Fail(line.number, L"expected a field in column " + FormatDecimal(static_cast<long long>(index + 1)) +
                                         L", found " + FormatDecimal(static_cast<long long>(fields.size())) +
                                         L" fields");
        if (!ReadField(fields[index], m_separator, value))
            return Fail(line.number, QuotedToken(fields[index]) + L" in column " +
                                         FormatDecimal(static_cast<long long>(index + 1)) + L" is not a number");
        return true;
    };
    double values[3] = {0.0, 0.0, 0.0};
    if (m_layout.valueIndex >= 0) {
        double index = 0.0;
        if (!number(static_cast<std::size_t>(m_layout.valueIndex), index))
            return false;
        // Such a row is skipped as a success, before its frequency is read, so each frequency is
        // added once.
        if (index != 1.0)
            return true;  // the second value of a frequency
    }
    if (!number(m_layout.frequency, values[0]) || !number(m_layout.first, values[1]) ||
        !number(m_layout.second, values[2]))
        return false;
    const double frequency = values[0] * m_layout.unitScale;
    // Scaling can overflow even when the field itself is finite: 1e300 under a GHz heading becomes
    // infinite and is refused here.
    if (!std::isfinite(frequency))
        return Fail(line.number, L"the frequency " + QuotedToken(fields[m_layout.frequency]) + L" is not a finite number");
    if (!AddFrequency(line.number, values[0], m_layout.unitScale))
        return false;
    std::complex<double> value;
    using Pair = Layout::Pair;
    // PairValue is given degrees, so a phase column in radians is converted first: 1.5708 becomes
    // about 90.
    const double angle = m_layout.radians ? values[2] * 180.0 / 3.14159265358979323846 : values[2];
    switch (m_layout.pair) {
    case Pair::RealImaginary: value = {values[1], values[2]}; break;
    case Pair::MagnitudePhase: value = PairValue(values[1], angle, PairFormat::MagnitudeAngle); break;
    case Pair::DecibelPhase: value = PairValue(values[1], angle, PairFormat::DecibelAngle); break;
    case Pair::Impedance: {
        const std::complex<double> z(values[1], values[2]);
        // Turns an impedance into a reflection coefficient against 50 ohms: 50 gives 0, and 100
        // gives 50/150, about 0.333.
        value = (z - 50.0) / (z + 50.0);
        break;
    }
    }
    return AddValue(line.number, value);
}

ImportResult CsvReader::Read(const ImportOptions& options)
{
    if (!ParseSParameter(options.parameter, m_parameter, m_result.error)) {
        m_result.error = FileMessage(m_fileName, m_result.error);
        return m_result;
    }
    ExchangeLineCursor cursor(m_text);
    ExchangeLine line;
    bool separatorKnown = false;
    bool layoutKnown = false;
    std::vector<std::string_view> header;
    std::size_t headerLine = 0;
    while (cursor.Next(line)) {
        const std::string_view text = TrimBlanks(line.text);
        // Skipped before the separator is chosen, so a ";" inside a comment row has no effect on
        // it.
        if (text.empty() || text.front() == '!' || text.front() == '#')
            continue;
        if (!separatorKnown) {
            separatorKnown = true;
            // The comma comes last because it may be a decimal mark: "1,5;2,5" must split at ";"
            // into two numbers. A row with none of the three also settles on the comma.
            m_separator = text.find(';') != std::string_view::npos    ? ';'
                          : text.find('\t') != std::string_view::npos ? '\t'
                                                                      : ',';
        }
        const std::vector<std::string_view> fields = Fields(text, m_separator);
        if (fields.size() > kMaxColumns) {
            Fail(line.number, L"more than 4096 columns");
            return m_result;
        }
        double first = 0.0;
        if (!layoutKnown) {
            // A row is data once its first field is a number. Until then each row replaces the
            // header, so title rows above the headings drop out. After the layout is known, text
            // in a column that is read is an error, not a new heading.
            if (!ReadField(fields.front(), m_separator, first)) {
                header = fields;  // the last row before the data names the columns
                headerLine = line.number;
                continue;
            }
            if (!ChooseLayout(header, headerLine, fields.size()))
                return m_result;
            layoutKnown = true;
        }
        if (!ReadRow(line, fields))
            return m_result;
    }
    // Reached, for example, by a file of headings alone, for which ChooseLayout never ran.
    if (PointCount() == 0)
        FailFile(L"no data");
    return m_result;
}

} // namespace

ImportResult ReadCsv(std::string_view text, std::wstring_view fileName, const ImportOptions& options,
                     const PointSelection& selection)
{
    CsvReader reader(text, fileName, selection);
    return reader.Read(options);
}
