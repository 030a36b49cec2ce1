/*
 * Reads a limit mask from CSV text and answers what limits hold at a frequency. The reader takes
 * the text line by line, wants the header first, and stops at the first bad line with a refusal
 * that names it. What it lets through is sorted by frequency, with no row's upper limit below its
 * lower one. LimitsAt needs that order for its binary search, and LimitLineRuns joins neighbouring
 * rows in the same order for drawing.
 */
#include "analysis/limit_mask.h"

#include "analysis/quantity_text.h"

#include "core/exchange_text.h"
#include "core/file_error.h"
#include "core/input_file.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/path_parts.h"
#include "core/text_encoding.h"
#include "core/trace_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

constexpr std::array<std::string_view, 3> kHeader = {"frequency_hz", "upper_db", "lower_db"};

/// The cells of a line cut at its commas, blanks around each trimmed; false
/// when there are more than `cells`, with the count found.
bool CutCells(std::string_view line, std::array<std::string_view, 3>& cells, std::size_t& found)
{
    found = 0;
    // For "1e9,-10," the cuts fall at both commas, and the empty rest after the last one is still
    // a cell, so found is 3.
    for (std::size_t start = 0;; ++found) {
        const std::size_t comma = line.find(',', start);
        const std::string_view cell = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
        // Cells past the third are counted but not stored, so that the message can give the true
        // count.
        if (found < cells.size())
            cells[found] = TrimBlanks(cell);
        if (comma == std::string_view::npos) {
            // The return skips the loop's own increment, so the last cell is counted here.
            ++found;
            // Too few cells give false just as too many do.
            return found == cells.size();
        }
        start = comma + 1;
    }
}

std::wstring CellCountMessage(std::size_t found)
{
    return L"expected 3 cells (frequency_hz,upper_db,lower_db), found " + FormatDecimal(static_cast<long long>(found));
}

/// A limit cell: blank for none, else a finite number.
bool ReadLimit(std::string_view cell, std::optional<double>& limit)
{
    // A blank cell succeeds and leaves limit untouched, which for a fresh row means absent.
    if (cell.empty())
        return true;
    double value = 0.0;
    if (!ReadWholeNumber(cell, value) || !std::isfinite(value))
        return false;
    limit = value;
    return true;
}

/// The stricter of two limits: the smaller upper one (`upper`), the larger lower one.
void Stricter(std::optional<double>& kept, double limit, bool upper)
{
    // The first limit is taken as it is. After an upper -10, a -20 replaces it; after a lower -40,
    // a -30 does.
    if (!kept || (upper ? limit < *kept : limit > *kept))
        kept = limit;
}

}  // namespace

std::size_t MaxLimitRows()
{
    return kMaxDataLines;
}

Outcome<LimitMask> ReadLimitMaskText(std::string_view text, std::wstring_view fileName)
{
    ExchangeLineCursor cursor(text);
    ExchangeLine line;
    LimitMask mask;
    bool headerRead = false;
    while (cursor.Next(line)) {
        if (TrimBlanks(line.text).empty())
            continue;
        std::array<std::string_view, 3> cells;
        std::size_t found = 0;
        const bool three = CutCells(line.text, cells, found);
        if (!headerRead) {
            // Starts from the cell count, so the names are compared only when all three cells were
            // filled.
            bool header = three;
            for (std::size_t i = 0; header && i < kHeader.size(); ++i)
                header = SameIgnoringCase(cells[i], kHeader[i]);
            if (!header)
                return Refusal{LineMessage(fileName, line.number,
                                           L"the first line must be the header frequency_hz,upper_db,lower_db, not " +
                                               QuotedToken(TrimBlanks(line.text)))};
            headerRead = true;
            continue;
        }
        if (!three)
            return Refusal{LineMessage(fileName, line.number, CellCountMessage(found))};
        // Tested before the row is added, so a mask of exactly MaxLimitRows() rows passes and the
        // next row is refused.
        if (mask.rows.size() == MaxLimitRows())
            return Refusal{LineMessage(fileName, line.number,
                                       L"more than " + FormatDecimal(static_cast<long long>(MaxLimitRows())) +
                                           L" rows of limits")};
        LimitRow row;
        if (!ReadWholeNumber(cells[0], row.frequency) || !std::isfinite(row.frequency))
            return Refusal{LineMessage(fileName, line.number,
                                       L"the frequency " + QuotedToken(cells[0]) + L" is not a finite number of Hz")};
        if (!ReadLimit(cells[1], row.upperDb))
            return Refusal{LineMessage(fileName, line.number,
                                       L"the upper limit " + QuotedToken(cells[1]) +
                                           L" is neither blank nor a finite number of dB")};
        if (!ReadLimit(cells[2], row.lowerDb))
            return Refusal{LineMessage(fileName, line.number,
                                       L"the lower limit " + QuotedToken(cells[2]) +
                                           L" is neither blank nor a finite number of dB")};
        // Equal frequencies pass, since they make a step; a smaller one would break the sorted
        // order that LimitsAt searches by.
        if (!mask.rows.empty() && row.frequency < mask.rows.back().frequency)
            return Refusal{LineMessage(fileName, line.number,
                                       L"the frequencies must not decrease: " + FrequencyText(row.frequency) +
                                           L" follows " + FrequencyText(mask.rows.back().frequency))};
        // Equal limits are allowed and leave a single permitted level.
        if (row.upperDb && row.lowerDb && *row.upperDb < *row.lowerDb)
            return Refusal{LineMessage(fileName, line.number,
                                       L"the upper limit " + FormatShortest(*row.upperDb) +
                                           L" dB is below the lower limit " + FormatShortest(*row.lowerDb) + L" dB")};
        mask.rows.push_back(row);
    }
    // Reached with no rows in two ways: the text held only the header, or nothing but blank lines.
    if (mask.rows.empty())
        return Refusal{FileMessage(fileName,
                                   headerRead ? L"no rows of limits after the header"
                                              : L"no header frequency_hz,upper_db,lower_db and no rows")};
    return mask;
}

Outcome<LimitMask> ReadLimitMaskFile(const std::filesystem::path& path)
{
    const std::wstring widePath = PathBytesToWide(path.native());
    const std::wstring fileName(FileNamePart(widePath));
    try {
        qel::InputFile file;
        if (!file.Open(widePath))
            return Refusal{FileOpenFailedMessage(widePath)};
        const std::uint64_t length = file.Length();
        // The length is checked before the buffer is allocated, so an oversized file costs no
        // memory.
        if (length > kMaxTextFileBytes)
            return Refusal{FileMessage(fileName, L"larger than 16 MiB, too large for a limit mask")};
        std::string text(static_cast<std::size_t>(length), '\0');
        // Cut to the count that Read returns, so no padding zeros reach the parser if fewer bytes
        // came than the length promised.
        text.resize(file.Read(text.data(), text.size()));
        return ReadLimitMaskText(text, fileName);
    } catch (const qel::FileError& failure) {
        // A FileError thrown in the block above ends as a refusal, so callers have one way of
        // failure to handle.
        return Refusal{failure.message()};
    }
}

LimitsHere LimitsAt(const LimitMask& mask, double frequency)
{
    LimitsHere limits;
    const std::vector<LimitRow>& rows = mask.rows;
    const auto byFrequency = [](const LimitRow& row, double f) { return row.frequency < f; };
    // Finds the first row not below the frequency, which at a step is the first of its rows.
    const auto first = std::lower_bound(rows.begin(), rows.end(), frequency, byFrequency);
    if (first != rows.end() && first->frequency == frequency) {
        // At the frequency of rows: theirs, the stricter where they step.
        for (auto row = first; row != rows.end() && row->frequency == frequency; ++row) {
            if (row->upperDb)
                Stricter(limits.upperDb, *row->upperDb, true);
            if (row->lowerDb)
                Stricter(limits.lowerDb, *row->lowerDb, false);
        }
        return limits;
    }
    // Before the first row or after the last there are no limits. An empty mask ends here too, and
    // first - 1 below is sure to exist.
    if (first == rows.begin() || first == rows.end())
        return limits;
    // Between two rows: the line between their limits, where both give one.
    const LimitRow& below = *(first - 1);
    const LimitRow& above = *first;
    // The frequency lies strictly between the two rows, so the divisor is above 0. With -10 dB at
    // 1e9 and -20 dB at 2e9, 1.5e9 gives a fraction of 0.5 and a limit of -15 dB. Next to a step,
    // the neighbour is the step's row on this side.
    const double fraction = (frequency - below.frequency) / (above.frequency - below.frequency);
    if (below.upperDb && above.upperDb)
        limits.upperDb = *below.upperDb + fraction * (*above.upperDb - *below.upperDb);
    if (below.lowerDb && above.lowerDb)
        limits.lowerDb = *below.lowerDb + fraction * (*above.lowerDb - *below.lowerDb);
    return limits;
}

std::vector<std::vector<LimitPoint>> LimitLineRuns(const LimitMask& mask, bool upper)
{
    std::vector<std::vector<LimitPoint>> runs;
    bool joined = false;  // the row before gave the limit: its run goes on
    for (const LimitRow& row : mask.rows) {
        const std::optional<double>& limit = upper ? row.upperDb : row.lowerDb;
        // A row without the limit ends the run. Limits of -10, -10, blank and -20 give a run of
        // two points and a run of one.
        if (!limit) {
            joined = false;
            continue;
        }
        if (!joined)
            runs.emplace_back();
        runs.back().push_back({row.frequency, *limit});
        joined = true;
    }
    return runs;
}
