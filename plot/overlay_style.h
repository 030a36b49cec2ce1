#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// How the plot tells overlaid traces apart: each has a hue and a dash of its
// own, so that a reader who cannot tell the hues apart still tells the
// dashes. The edited trace keeps its solid lines in the plot's own colours.

/// The most traces the plot draws beside the edited one.
inline constexpr std::size_t kMaxOverlays = 8;

struct OverlayStyle {
    std::uint32_t lightRgb = 0;  // 0xRRGGBB on a light background
    std::uint32_t darkRgb = 0;   // on a dark one: lighter, as bright as the edited trace's
    /// The dash pattern in pen widths, dash and gap by turns; the pairs after
    /// the last non-zero one are unused.
    std::array<double, 6> dashes{};
};

/// The style of the overlay at index: a palette for colour-blind readers
/// (after Okabe and Ito), none of its hues the edited trace's blue; past
/// kMaxOverlays the styles come round again.
const OverlayStyle& OverlayStyleOf(std::size_t index);
/// The count of entries in a style's dash pattern (even, at least 2).
std::size_t DashCount(const OverlayStyle& style);
