#include "plot/value_scale.h"

#include <algorithm>
#include <cmath>

namespace {

/// Past this a range shows nothing a double resolves.
bool Resolvable(double low, double high)
{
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
    return 0.0;
}

} // namespace

ValueScale DefaultValueScale(ChartKind kind)
{
    ValueScale scale;
    switch (kind) {
    case ChartKind::LogMagnitude:
        scale.top = 0, scale.bottom = -50, scale.reference = 0, scale.perDivision = 5;
        scale.position = ValueScale::Position::Top;
        break;
    case ChartKind::Phase:
        scale.top = 180, scale.bottom = -180, scale.reference = 0, scale.perDivision = 45;
        scale.position = ValueScale::Position::Centre;
        break;
    case ChartKind::GroupDelay:
        scale.top = 10, scale.bottom = 0, scale.reference = 0, scale.perDivision = 1;
        scale.position = ValueScale::Position::Bottom;
        break;
    case ChartKind::RealImaginary:
    case ChartKind::Smith:
        scale.top = 1, scale.bottom = -1, scale.reference = 0, scale.perDivision = 0.2;
        scale.position = ValueScale::Position::Centre;
        break;
    case ChartKind::Vswr:
        scale.top = 6, scale.bottom = 1, scale.reference = 1, scale.perDivision = 0.5;
        scale.position = ValueScale::Position::Bottom;
        break;
    }
    return scale;
}

std::optional<ScaledAxis> ManualValueAxis(const ValueScale& scale)
{
    if (scale.mode == ValueScale::Mode::Automatic || !ValueScaleProblem(scale).empty())
        return std::nullopt;
    if (scale.mode == ValueScale::Mode::TopAndBottom)
        return ScaledAxis{{scale.bottom, scale.top}, 0.0, 0.0};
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
        const double low = scale.reference - kScaleDivisions * scale.perDivision;
        const double high = scale.reference + kScaleDivisions * scale.perDivision;
        if (!(scale.perDivision > 0.0))
            return L"The units per division must be more than 0.";
        if (!std::isfinite(high - low) || !Resolvable(low, high))
            return L"The units per division are too small for the reference level.";
        return {};
    }
    }
    return {};
}
