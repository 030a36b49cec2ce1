#pragma once

#include "core/value_math.h"

#include <complex>
#include <vector>

// The radio-frequency arithmetic of the charts (the magnitude in dB is the
// core's MagnitudeDecibels, shared with the comparisons).

/// The phase in degrees, wrapped to (-180, 180].
double PhaseDegrees(std::complex<double> value);
/// Unwraps phases in degrees in place: a step of more than 180 degrees between
/// neighbours is folded by whole turns. Non-finite values are left as they are
/// and do not break the run of the finite ones.
void UnwrapDegrees(std::vector<double>& phases);
/// The phase (degrees) moved by whole turns to within 180 degrees of the
/// unwrapped phase before it: one step of UnwrapDegrees.
double UnwrapNext(double previousUnwrapped, double phase);
/// z0 (1 + gamma) / (1 - gamma); infinite for gamma == 1.
std::complex<double> ImpedanceFromReflection(std::complex<double> gamma, double z0);
/// (z - z0) / (z + z0).
std::complex<double> ReflectionFromImpedance(std::complex<double> z, double z0);
/// (1 + |gamma|) / (1 - |gamma|); +inf at |gamma| >= 1.
double Vswr(std::complex<double> gamma);
/// -20 log10 |gamma|.
double ReturnLossDb(std::complex<double> gamma);
