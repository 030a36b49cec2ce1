#pragma once

#include "analysis/two_port_fixture.h"
#include "analysis/tests/analysis_test_traces.h"

#include <charconv>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

// A fixture of known values: a lossy line of 60 ohms, 1.2 ns long, its loss
// growing with the root of frequency, worked out from its chain matrix, an
// independent way to the S parameters.

struct ChainMatrix {
    Complex a, b, c, d;
};

inline ChainMatrix LossyLine(double f)
{
    const double zc = 60.0;
    const Complex gammaLength(0.05 * std::sqrt(f / 1e9), 2.0 * std::numbers::pi * f * 1.2e-9);
    return {std::cosh(gammaLength), zc * std::sinh(gammaLength), std::sinh(gammaLength) / zc, std::cosh(gammaLength)};
}

/// The S matrix of a chain matrix with both ports at z0.
inline TwoPortMatrix SFromChain(const ChainMatrix& m, double z0)
{
    const Complex delta = m.a + m.b / z0 + m.c * z0 + m.d;
    TwoPortMatrix s;
    s[kS11] = (m.a + m.b / z0 - m.c * z0 - m.d) / delta;
    s[kS21] = 2.0 / delta;
    s[kS12] = 2.0 * (m.a * m.d - m.b * m.c) / delta;
    s[kS22] = (-m.a + m.b / z0 - m.c * z0 + m.d) / delta;
    return s;
}

/// The reflection at port 1 of the chain with `load` (a reflection at 50 ohms) at port 2.
inline Complex ReflectionThrough(const ChainMatrix& m, Complex load)
{
    const Complex zLoad = 50.0 * (1.0 + load) / (1.0 - load);
    const Complex zIn = (m.a * zLoad + m.b) / (m.c * zLoad + m.d);
    return (zIn - 50.0) / (zIn + 50.0);
}

/// The line as a fixture at 50 ohms.
inline TwoPortFixture LineFixture(const std::vector<double>& frequencies)
{
    TwoPortFixture fixture;
    fixture.frequencies = frequencies;
    for (const double f : frequencies) {
        const TwoPortMatrix s = SFromChain(LossyLine(f), 50.0);
        for (std::size_t p = 0; p < s.size(); ++p)
            fixture.parameters[p].push_back(s[p]);
    }
    return fixture;
}

/// A number as text that reads back exactly.
inline std::string Exact(double value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

/// The line as a Touchstone 1 two-port file at z0 ohms.
inline std::string LineTouchstone(const std::vector<double>& frequencies, double z0)
{
    std::string text = "! a lossy line\n# Hz S RI R " + Exact(z0) + "\n";
    for (const double f : frequencies) {
        const TwoPortMatrix s = SFromChain(LossyLine(f), z0);
        text += Exact(f);
        for (const Complex& value : s)
            text += " " + Exact(value.real()) + " " + Exact(value.imag());
        text += "\n";
    }
    return text;
}
