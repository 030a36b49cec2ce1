#pragma once

#include "analysis/outcome.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Frequency grids: whether two traces stand on the same frequencies, and
// grids of equally spaced frequencies.

/// The largest relative difference of two frequencies that count as the same.
inline constexpr double kSameFrequencyTolerance = 1e-9;

/// Whether a and b differ by at most kSameFrequencyTolerance of the larger.
bool SameFrequency(double a, double b);

/// Whether `others` holds the same frequencies as `frequencies`, each within
/// kSameFrequencyTolerance. A refusal names the first that differs; `other`
/// names the other trace (L"the reference", L"the fixture"):
///   "the frequency 1.235 GHz differs from the reference's 1.236 GHz (point 12)"
///   "the reference has no frequency 3.1 GHz: it ends at 3 GHz"
///   "the reference's frequency 3.1 GHz is not in the trace: it ends at 3 GHz"
Verdict CheckSameFrequencies(const std::vector<double>& frequencies, const std::vector<double>& others,
                             std::wstring_view other);

/// The most points a grid may have: the most data lines a text holds.
std::size_t MaxGridPoints();

/// Whether a grid may have this many points: 2 to MaxGridPoints().
/// "a grid needs 2 to 65535 points, not 1"
Verdict CheckGridPoints(std::size_t points);

/// Whether frequencies make a grid to resample onto: CheckGridPoints, finite,
/// increasing.
Verdict CheckGrid(const std::vector<double>& frequencies);

/// `points` frequencies equally spaced from first to last, both kept exactly.
/// Refused: a count CheckGridPoints refuses, ends that are
/// not finite or not increasing, and a span that holds fewer distinct doubles
/// than points (the grid would repeat frequencies), which the message names:
/// "the span from 1e+09 to 1000000000.0000002 Hz holds fewer than 2001 distinct frequencies".
Outcome<std::vector<double>> EquallySpacedGrid(double first, double last, std::size_t points);
