#pragma once

#include "plot/axis_ticks.h"
#include "plot/chart_kind.h"

#include <cstdint>
#include <optional>
#include <string>

/// The divisions of a value axis scaled by a reference level.
inline constexpr int kScaleDivisions = 10;

/// A range of values and the step of its ticks (0: a step chosen for the
/// axis's length) from the origin where they start counting.
struct ScaledAxis {
    AxisRange range;
    double step = 0.0;
    double origin = 0.0;
};

/// How a chart kind's value axis is scaled: to the values (automatic), from
/// a bottom to a top, or in kScaleDivisions divisions of a size around a
/// reference level that stands at the top, the centre or the bottom.
struct ValueScale {
    enum class Mode : std::uint8_t { Automatic, TopAndBottom, ReferenceLevel };
    enum class Position : std::uint8_t { Top, Centre, Bottom };

    Mode mode = Mode::Automatic;
    double top = 0.0;
    double bottom = -50.0;
    double reference = 0.0;
    double perDivision = 5.0;
    Position position = Position::Top;

    bool operator==(const ValueScale&) const = default;
};

/// A manual scale to start from for a kind (automatic, with top, bottom,
/// reference and division as an engineer would set them first).
ValueScale DefaultValueScale(ChartKind kind);
/// The value axis of a manual scale; nullopt when automatic or not usable.
std::optional<ScaledAxis> ManualValueAxis(const ValueScale& scale);
/// What makes a manual scale unusable, or empty: "The top must be above the
/// bottom.", "The units per division must be more than 0.", "The units per
/// division are too small for the reference level.", "The values must be
/// numbers." An automatic scale is always usable.
std::wstring ValueScaleProblem(const ValueScale& scale);
