#pragma once

#include <complex>
#include <span>

/// A circle of the Smith chart's grid in reflection-coefficient coordinates.
struct GridCircle {
    double cx = 0, cy = 0, r = 0;
    double value = 0;  // the normalised resistance or reactance it stands for
};

/// Centre (r/(1+r), 0), radius 1/(1+r).
GridCircle ConstantResistanceCircle(double r);
/// Centre (1, 1/x), radius 1/|x|: clip to the unit circle when drawing.
GridCircle ConstantReactanceCircle(double x);
/// The normalised values whose circles are labelled: 0.2, 0.5, 1, 2, 5.
std::span<const double> SmithGridValues();
/// Where a circle's label sits, in reflection-coefficient coordinates: a
/// resistance circle's on the real axis at its left end, a reactance circle's
/// where it meets the unit circle.
std::complex<double> SmithLabelPosition(bool resistance, double value);
