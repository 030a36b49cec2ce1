#pragma once

#include "analysis/outcome.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// A limit mask: upper and lower limits of |x| in dB over frequency, read from
// a CSV file:
//
//     frequency_hz,upper_db,lower_db
//     1e9,-10,
//     2e9,-10,-40
//     2e9,-20,-40
//
// The first line is that header; each row a frequency in Hz and the limits
// there, a blank cell for no limit. Between two rows that both give a limit it
// runs linear in dB over frequency; a row whose neighbour gives none holds at
// its own frequency only. Rows at one frequency make a step; at the step's
// frequency the stricter limit holds. Outside the first and last rows'
// frequencies there are no limits.

/// One row of a mask.
struct LimitRow {
    double frequency = 0.0;         // Hz
    std::optional<double> upperDb;  // absent: no upper limit at this row
    std::optional<double> lowerDb;  // absent: no lower limit at this row
};

/// The rows of a mask, frequencies not decreasing, at least one row.
struct LimitMask {
    std::vector<LimitRow> rows;
};

/// The most rows a mask may have: as many as a text's data lines.
std::size_t MaxLimitRows();

/// The mask in a CSV text. Blank lines are skipped; lines end in LF or CR LF.
/// Refused with "name:line: message" (fileName first, as core's readers do): a
/// first line that is not the header, a row of other than 3 cells, a
/// frequency or limit that is not a finite number, a frequency below the one
/// before, an upper limit below the lower one, no rows, more than MaxLimitRows().
Outcome<LimitMask> ReadLimitMaskText(std::string_view text, std::wstring_view fileName);

/// ReadLimitMaskText of a file (at most 16 MiB, as a text trace), its messages
/// starting with the file's name; one that cannot be opened gives
/// "File open failed: <path> !", a read that fails its message.
Outcome<LimitMask> ReadLimitMaskFile(const std::filesystem::path& path);

/// The limits at one frequency.
struct LimitsHere {
    std::optional<double> upperDb;
    std::optional<double> lowerDb;
};

/// The limits the mask sets at a frequency (none outside its range).
LimitsHere LimitsAt(const LimitMask& mask, double frequency);

/// A point of a drawn limit line.
struct LimitPoint {
    double frequency = 0.0;  // Hz
    double decibels = 0.0;
};

/// The upper (upper = true) or lower limit as lines to draw: a run of points
/// joined where rows next to each other both give the limit (a step's rows
/// joined by an upright), a run of one point where a row gives it alone.
std::vector<std::vector<LimitPoint>> LimitLineRuns(const LimitMask& mask, bool upper);
