/*
 * Supplies starting scales for the chart kinds, judges whether a manual scale can be used, and
 * turns a usable one into an axis. ManualValueAxis asks ValueScaleProblem first, so a scale gets
 * an axis just when it is manual and has no message against it.
 */
#include "plot/value_scale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

/// Past this a range shows nothing a double resolves.
bool Resolvable(double low, double high)
{
    // The strict comparison also turns down equal and reversed ends. Around 1e9 a range must be
    // wider than 1 to pass.
    return high - low > 1e-9 * std::max(std::abs(low), std::abs(high));
}

/// The divisions below the reference level.
double DivisionsBelow(ValueScale::Position position)
{
    switch (position) {
    case ValueScale::Position::Top: return kScaleDivisions;
    case ValueScale::Position::Centre: return kScaleDivisions / 2.0;
    case ValueScale::Position::Bottom: return 0.0;
    }
    // Reached only by a value outside the enumeration.
    return 0.0;
}

} // namespace

ValueScale DefaultValueScale(ChartKind kind)
{
    struct Usual {
        double top, bottom, reference, perDivision;
        ValueScale::Position position;
    };
    // In the order of the kinds: dB, phase, group delay, real/imaginary,
    // VSWR, the Smith chart (which has no value axis).
    static constexpr Usual kUsual[] = {
        {0, -50, 0, 5, ValueScale::Position::Top},      {180, -180, 0, 45, ValueScale::Position::Centre},
        {10, 0, 0, 1, ValueScale::Position::Bottom},    {1, -1, 0, 0.2, ValueScale::Position::Centre},
        {6, 1, 1, 0.5, ValueScale::Position::Bottom},   {1, -1, 0, 0.2, ValueScale::Position::Centre},
    };
    // The table is indexed by the kind, so a new kind without a row stops the build. The order of
    // the rows is not checked.
    static_assert(std::size(kUsual) == std::size(kAllChartKinds));
    const Usual& usual = kUsual[static_cast<std::size_t>(kind)];
    // The mode is left at Automatic, so these numbers have no effect on the axis until a manual
    // mode is chosen.
    ValueScale scale;
    scale.top = usual.top;
    scale.bottom = usual.bottom;
    scale.reference = usual.reference;
    scale.perDivision = usual.perDivision;
    scale.position = usual.position;
    return scale;
}

std::optional<ScaledAxis> ManualValueAxis(const ValueScale& scale)
{
    if (scale.mode == ValueScale::Mode::Automatic || !ValueScaleProblem(scale).empty())
        return std::nullopt;
    if (scale.mode == ValueScale::Mode::TopAndBottom)
        return ScaledAxis{{scale.bottom, scale.top}, 0.0, 0.0};
    // With the reference 0 at the top and 5 per division, low is 0 - 10 * 5 = -50 and the axis
    // runs -50..0. With 45 per division and the reference in the centre it runs -225..225.
    const double low = scale.reference - DivisionsBelow(scale.position) * scale.perDivision;
    return ScaledAxis{{low, low + kScaleDivisions * scale.perDivision}, scale.perDivision, scale.reference};
}

std::wstring ValueScaleProblem(const ValueScale& scale)
{
    switch (scale.mode) {
    case ValueScale::Mode::Automatic:
        return {};
    case ValueScale::Mode::TopAndBottom:
        if (!std::isfinite(scale.top) || !std::isfinite(scale.bottom))
            return L"The values must be numbers.";
        if (!Resolvable(scale.bottom, scale.top))
            return L"The top must be above the bottom.";
        return {};
    case ValueScale::Mode::ReferenceLevel: {
        if (!std::isfinite(scale.reference) || !std::isfinite(scale.perDivision))
            return L"The values must be numbers.";
        // Ten divisions are taken to both sides, more than any position uses, so the verdict does
        // not change when only the position does.
        const double low = scale.reference - kScaleDivisions * scale.perDivision;
        const double high = scale.reference + kScaleDivisions * scale.perDivision;
        // Tested before the span, so that a zero or negative size gets its own message and not the
        // one about being too small.
        if (!(scale.perDivision > 0.0))
            return L"The units per division must be more than 0.";
        // For a reference of 1e9 and 0.01 per division the span is 0.2, less than the 1 needed
        // there, so the scale is refused.
        if (!std::isfinite(high - low) || !Resolvable(low, high))
            return L"The units per division are too small for the reference level.";
        return {};
    }
    }
    return {};
}
