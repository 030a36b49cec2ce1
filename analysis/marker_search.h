#pragma once

#include "analysis/decibel_curve.h"

#include <cstddef>
#include <optional>

// The window's marker searches on a curve in dB. Each gives an index into the
// curve, or nothing where there is none.

/// The first point of the largest value; nothing for an empty curve.
std::optional<std::size_t> MaximumIndex(const DecibelCurve& curve);
/// The first point of the smallest value (a 0, at -inf dB, is the smallest).
std::optional<std::size_t> MinimumIndex(const DecibelCurve& curve);

/// A peak is a local maximum: a run of one or more equal values with a lower
/// value on each side. The ends of the curve are never peaks (a side without a
/// neighbour is not lower), and a plateau is one peak, found at its middle
/// point (the left one of two middles).
///
/// The nearest peak whose run lies wholly right of `index`: a marker on a
/// plateau moves past it.
std::optional<std::size_t> NextPeakRight(const DecibelCurve& curve, std::size_t index);
/// The nearest peak whose run lies wholly left of `index`.
std::optional<std::size_t> NextPeakLeft(const DecibelCurve& curve, std::size_t index);
