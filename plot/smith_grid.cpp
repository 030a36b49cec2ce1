/*
 * Gives the circles, values and label places of a Smith chart's grid by closed formulas.
 */
#include "plot/smith_grid.h"

#include <cmath>

namespace {
constexpr double kGridValues[] = {0.2, 0.5, 1.0, 2.0, 5.0};
}

GridCircle ConstantResistanceCircle(double r)
{
    return {r / (1.0 + r), 0.0, 1.0 / (1.0 + r), r};
}

GridCircle ConstantReactanceCircle(double x)
{
    // The sign of x puts the centre above or below the real axis; x must not be 0.
    return {1.0, 1.0 / x, 1.0 / std::abs(x), x};
}

std::span<const double> SmithGridValues()
{
    return kGridValues;
}

std::complex<double> SmithLabelPosition(bool resistance, double value)
{
    if (resistance)
        return {(value - 1.0) / (value + 1.0), 0.0};
    // z = j x on the rim: gamma = (jx - 1) / (jx + 1).
    const std::complex<double> z(0.0, value);
    // A value of 1 gives j, the top of the circle.
    return (z - 1.0) / (z + 1.0);
}
