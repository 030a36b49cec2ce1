#pragma once

#include <complex>
#include <span>
#include <vector>

// The factor by which a delay turns a value at a frequency.

/// exp(-j 2 pi f T): the factor AddDelay multiplies by.
std::complex<double> DelayFactor(double frequency, double seconds);

/// a times b, written out: the product of finite numbers as std::complex
/// gives it, without its look for infinities after every product.
inline std::complex<double> Times(std::complex<double> a, std::complex<double> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

/// DelayFactor at each of the frequencies, without a sine and a cosine for
/// each: each factor is the one before turned by the step between their
/// frequencies, whose turn is worked out again only when the step changes by
/// more than a hair (a grid's steps differ in their last digits); every 64th
/// factor is worked out afresh, so that the rounding of no more than 64 turns
/// adds up (some 1e-14 of the angles turned through); each factor's size is
/// brought back to 1. Frequencies in any order give the right factors, only
/// slower.
std::vector<std::complex<double>> DelayFactorsAt(std::span<const double> frequencies, double seconds);
