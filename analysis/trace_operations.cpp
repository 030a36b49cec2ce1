/*
 * Makes new traces out of given ones: arithmetic with a reference, delay, phase and gain,
 * smoothing, resampling, and the adding or removing of a two-port fixture. The input trace is left
 * as it was, since the work is done on a copy or on freshly interpolated values. A reference or
 * fixture is first brought onto the trace's frequencies, either used directly or interpolated into
 * a local that must live as long as the pointer to it. Results pass through Finished, which
 * refuses values that are not finite; only a division that DivideSeries has already found finite
 * skips it. The first failure ends an operation with its message.
 */
#include "analysis/trace_operations.h"

#include "analysis/delay_fit.h"
#include "analysis/frequency_grid.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <complex>
#include <numbers>
#include <span>

namespace {


using Complex = std::complex<double>;

/// Bits of a double, for a look at its exponent in integer arithmetic.
constexpr std::uint64_t kExponentBits = 0x7FF0'0000'0000'0000;
constexpr std::uint64_t kExponentOne = 0x0010'0000'0000'0000;

/// out = x / r, point by point: x times r's conjugate over |r|^2, in plain
/// arithmetic that the compiler runs several points at a time. True when that
/// is every quotient; false when somewhere |r|^2 left double's normal range
/// (an exponent field of all zeros or all ones: taking one from it or adding
/// one to it reaches the top bit) or a quotient is not finite: there
/// FixQuotients puts the library's scaled division, once no r is 0.
bool DivideSeries(const std::vector<Complex>& x, const std::vector<Complex>& r, std::vector<Complex>& out)
{
    // The series are read as real and imaginary parts in turn, so point i lies at 2i and 2i + 1.
    // Both r and out must already have x's size, as nothing here resizes them.
    const double* xs = PartsOf(x).data();
    const double* rs = PartsOf(r).data();
    double* q = PartsOf(out).data();
    const std::size_t count = x.size();
    // The arithmetic first, then the look at where it may not hold: short
    // loops that the compiler runs several points at a time, where one long
    // loop would not fit its registers.
    for (std::size_t i = 0; i < count; ++i) {
        const double xr = xs[2 * i], xi = xs[2 * i + 1], rr = rs[2 * i], ri = rs[2 * i + 1];
        const double power = rr * rr + ri * ri;
        // For (1 + 2j) / (3 + 4j) the power is 25, the real part (3 + 8) / 25 = 0.44 and the
        // imaginary part (6 - 4) / 25 = 0.08.
        q[2 * i] = (xr * rr + xi * ri) / power;
        q[2 * i + 1] = (xi * rr - xr * ri) / power;
    }
    // Gathers the top bits of all points and is read once after the loop, so that no point needs a
    // branch.
    std::uint64_t carries = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double power = rs[2 * i] * rs[2 * i] + rs[2 * i + 1] * rs[2 * i + 1];
        const std::uint64_t powerExponent = std::bit_cast<std::uint64_t>(power) & kExponentBits;
        // An exponent field of 0 less one borrows through to the top bit, and 0x7FF plus one
        // carries into it. Fields from 1 to 0x7FE do neither, so the top bit stays clear for them.
        carries |= (powerExponent - kExponentOne) | (powerExponent + kExponentOne);
    }
    // The exponents tell only of |r|^2. A quotient can still overflow with an ordinary divisor,
    // which the look at the output finds.
    return (carries >> 63) == 0 && AllFinite(PartsOf(out));
}

/// Where DivideSeries' plain arithmetic did not hold, the library's division.
void FixQuotients(const std::vector<Complex>& x, const std::vector<Complex>& r, std::vector<Complex>& out)
{
    constexpr double kLeast = std::numeric_limits<double>::min();
    constexpr double kMost = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double power = r[i].real() * r[i].real() + r[i].imag() * r[i].imag();
        // Redoes only the points that need it; the others keep the plain quotient. An r of 1e-170
        // is not 0, yet its square underflows to 0, so it must be divided without that square. The
        // caller has to rule out an r of 0 beforehand.
        if (!(power >= kLeast && power <= kMost) || !std::isfinite(out[i].real()) || !std::isfinite(out[i].imag()))
            out[i] = x[i] / r[i];
    }
}

/// x = x op r, point by point, for the arithmetic that cannot fail on the way.
template <class Op>
void CombineSeries(std::vector<Complex>& x, const std::vector<Complex>& r, Op op)
{
    // Each call of op changes x's two parts in place through references. r must have at least as
    // many values as x.
    double* xs = PartsOf(x).data();
    const double* rs = PartsOf(r).data();
    for (std::size_t i = 0; i < x.size(); ++i)
        op(xs[2 * i], xs[2 * i + 1], rs[2 * i], rs[2 * i + 1]);
}

/// The trace, checked, and a copy to change: the operations' first step.
Outcome<ExchangeTrace> CheckedCopy(const ExchangeTrace& trace)
{
    const Verdict check = CheckTrace(trace, L"the trace");
    if (!check)
        return Refusal{check.error()};
    return trace;
}

/// The operations' last step: a result with a value that is not finite is refused.
Outcome<ExchangeTrace> Finished(ExchangeTrace&& result)
{
    const Verdict check = CheckResultFinite(result);
    if (!check)
        return Refusal{check.error()};
    return std::move(result);
}

/// Every value times one factor.
Outcome<ExchangeTrace> Scaled(const ExchangeTrace& trace, Complex factor)
{
    Outcome<ExchangeTrace> result = CheckedCopy(trace);
    if (!result)
        return result;
    for (int k = 0; k < result->valuesPerFrequency; ++k)
        for (Complex& value : result->values[k])
            value *= factor;
    return Finished(std::move(result).value());
}

/// exp(j degrees pi/180), exact at whole quarter turns.
Complex UnitPhasor(double degrees)
{
    // fmod keeps the sign of its argument, so negative angles need a turn added: -90 becomes 270,
    // and 450 becomes 90.
    double turned = std::fmod(degrees, 360.0);
    if (turned < 0.0)
        turned += 360.0;
    // Comparing exactly works because fmod does not round. Through std::polar a quarter turn would
    // leave a real part of about 6e-17 instead of 0.
    if (turned == 0.0)
        return {1.0, 0.0};
    if (turned == 90.0)
        return {0.0, 1.0};
    if (turned == 180.0)
        return {-1.0, 0.0};
    if (turned == 270.0)
        return {0.0, -1.0};
    return std::polar(1.0, turned * std::numbers::pi / 180.0);
}

/// The fixture's parameters on the trace's frequencies, as `rule` says: the
/// fixture's own, or interpolated ones kept in `interpolated`.
Outcome<const std::array<std::vector<Complex>, 4>*>
FixtureOnFrequencies(const TwoPortFixture& fixture, const std::vector<double>& frequencies, ReferenceFrequencies rule,
                     std::array<std::vector<Complex>, 4>& interpolated)
{
    // The fixture's frequencies must increase under either rule, even where they are only compared
    // with the trace's.
    const Verdict usable = CheckSeries(fixture.frequencies, fixture.parameters, L"the fixture", true);
    if (!usable)
        return Refusal{usable.error()};
    if (rule == ReferenceFrequencies::MustMatch) {
        const Verdict same = CheckSameFrequencies(frequencies, fixture.frequencies, L"the fixture");
        if (!same)
            return Refusal{same.error()};
        // Points into the caller's fixture, so nothing is copied; the fixture must outlive the use
        // of the pointer.
        return &fixture.parameters;
    }
    Outcome<std::vector<std::vector<Complex>>> onGrid =
        InterpolateSeriesKeepingPhase(fixture.frequencies, std::span(fixture.parameters), frequencies, L"the fixture");
    if (!onGrid)
        return Refusal{onGrid.error()};
    // Each parameter keeps its position in the array, so that the kS11 to kS22 indices serve both
    // sources alike.
    for (std::size_t p = 0; p < interpolated.size(); ++p)
        interpolated[p] = std::move((*onGrid)[p]);
    return &interpolated;
}

// The two directions undo each other: Add gives what is seen through the fixture, Remove gives
// what lies behind it.
enum class FixtureDirection : std::uint8_t { Remove, Add };

Outcome<ExchangeTrace> ThroughFixture(const ExchangeTrace& trace, const TwoPortFixture& fixture,
                                      ReferenceFrequencies rule, FixtureDirection direction)
{
    Outcome<ExchangeTrace> result = CheckedCopy(trace);
    if (!result)
        return result;
    // Has to stand outside FixtureOnFrequencies, because the pointer that it returns may lead
    // here.
    std::array<std::vector<Complex>, 4> interpolated;
    const Outcome<const std::array<std::vector<Complex>, 4>*> onGrid =
        FixtureOnFrequencies(fixture, trace.frequencies, rule, interpolated);
    if (!onGrid)
        return Refusal{onGrid.error()};
    const std::array<std::vector<Complex>, 4>& s = **onGrid;
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        const Complex s11 = s[kS11][i];
        const Complex s21 = s[kS21][i];
        const Complex s12 = s[kS12][i];
        const Complex s22 = s[kS22][i];
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            Complex& x = result->values[k][i];
            // Add computes s11 + s21 s12 x / (1 - s22 x), and Remove is that equation solved for
            // x. With s11 = 0.1, s21 = s12 = 0.9, s22 = 0.2 and x = 0.5, Add gives 0.1 + 0.405 /
            // 0.9 = 0.55, and Remove turns 0.55 back into 0.45 / (0.09 + 0.81) = 0.5.
            const Complex denominator =
                direction == FixtureDirection::Remove ? s22 * (x - s11) + s21 * s12 : 1.0 - s22 * x;
            // Only an exact 0 is told apart here, to name the operation and the frequency. A tiny
            // denominator that makes the quotient overflow is left to Finished. Removing meets a
            // 0, for example, where s21 or s12 is 0 and x equals s11.
            if (denominator == 0.0)
                return Refusal{std::wstring(direction == FixtureDirection::Remove ? L"de-embedding" : L"embedding") +
                               L" divides by 0 at " + FrequencyText(trace.frequencies[i])};
            x = direction == FixtureDirection::Remove ? (x - s11) / denominator : s11 + s21 * s12 * x / denominator;
        }
    }
    return Finished(std::move(result).value());
}

}  // namespace

Outcome<ExchangeTrace> CombinedWithReference(const ExchangeTrace& trace, const ExchangeTrace& reference,
                                             ReferenceArithmetic arithmetic, ReferenceFrequencies rule)
{
    Outcome<ExchangeTrace> result = CheckedCopy(trace);
    if (!result)
        return result;
    // Storage for an interpolated reference, declared here because onGrid may refer to it until
    // the function ends.
    ExchangeTrace interpolated;
    const Outcome<const ExchangeTrace*> aligned = ReferenceForTrace(trace, reference, rule, interpolated);
    if (!aligned)
        return Refusal{aligned.error()};
    const ExchangeTrace& onGrid = **aligned;
    // The return type is spelled out so that a reference comes back; a deduced one would copy the
    // whole series at each call. A reference with one value per frequency gives the same series
    // for each k.
    const auto referenceFor = [&onGrid](int k) -> const std::vector<Complex>& {
        return onGrid.values[ReferenceValueFor(onGrid, k)];
    };
    if (arithmetic == ReferenceArithmetic::Divide) {
        bool plain = true;
        // DivideSeries stands to the left of && so that it runs for each value, even after an
        // earlier one returned false. Skipped, a series would still hold the undivided trace, and
        // FixQuotients would keep its finite numbers as if they were quotients.
        for (int k = 0; k < trace.valuesPerFrequency; ++k)
            plain = DivideSeries(trace.values[k], referenceFor(k), result->values[k]) && plain;
        if (plain)
            return result;  // every quotient finite, as DivideSeries found
        // A reference value of 0 makes |r|^2 zero and so always leads here, which spares the plain
        // path this search. Frequencies form the outer loop, so the message names the first point
        // where any value's divisor is 0.
        for (std::size_t i = 0; i < trace.frequencies.size(); ++i)
            for (int k = 0; k < trace.valuesPerFrequency; ++k)
                if (referenceFor(k)[i] == 0.0)
                    return Refusal{L"the reference is 0 at " + FrequencyText(trace.frequencies[i]) +
                                   L": nothing can be divided by it"};
        // Divides the input's values again, not the result's, which hold quotients by now.
        for (int k = 0; k < trace.valuesPerFrequency; ++k)
            FixQuotients(trace.values[k], referenceFor(k), result->values[k]);
        return Finished(std::move(result).value());
    }
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        const std::vector<Complex>& r = referenceFor(k);
        std::vector<Complex>& x = result->values[k];
        switch (arithmetic) {
        // Division has returned above, so this case is not reached.
        case ReferenceArithmetic::Divide:
            break;
        case ReferenceArithmetic::Subtract:
            CombineSeries(x, r, [](double& xr, double& xi, double rr, double ri) {
                xr -= rr;
                xi -= ri;
            });
            break;
        case ReferenceArithmetic::Add:
            CombineSeries(x, r, [](double& xr, double& xi, double rr, double ri) {
                xr += rr;
                xi += ri;
            });
            break;
        case ReferenceArithmetic::Multiply:
            CombineSeries(x, r, [](double& xr, double& xi, double rr, double ri) {
                // The real part is held back because the imaginary part still needs the old xr: (1
                // + 2j)(3 + 4j) gives 3 - 8 = -5 and 4 + 6 = 10.
                const double real = xr * rr - xi * ri;
                xi = xr * ri + xi * rr;
                xr = real;
            });
            break;
        }
    }
    return Finished(std::move(result).value());
}

Outcome<ExchangeTrace> WithDelay(const ExchangeTrace& trace, double seconds)
{
    const Verdict finite = CheckFiniteNumber(seconds, L"the delay");
    if (!finite)
        return Refusal{finite.error()};
    Outcome<ExchangeTrace> result = CheckedCopy(trace);
    if (!result)
        return result;
    for (int k = 0; k < result->valuesPerFrequency; ++k)
        AddDelay(result->frequencies, seconds, result->values[k]);
    return Finished(std::move(result).value());
}

Outcome<DelayRemoval> WithoutFittedDelay(const ExchangeTrace& trace)
{
    const Verdict check = CheckIncreasingTrace(trace, L"the trace");
    if (!check)
        return Refusal{check.error()};
    // Starts from a copy of the trace and zero delays, so a trace with one value per frequency
    // leaves the second delay at 0.
    DelayRemoval removal{trace, {}};
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        const Outcome<double> fitted = FitDelay(trace.frequencies, trace.values[k]);
        if (!fitted)
            return Refusal{fitted.error()};
        // Each value gets a fit of its own, made on the untouched input, and the delay is kept as
        // fitted, while its negative is applied to the copy.
        removal.seconds[static_cast<std::size_t>(k)] = fitted.value();
        AddDelay(removal.trace.frequencies, -fitted.value(), removal.trace.values[k]);
    }
    // The trace is moved out for the check and must be put back below before removal is returned.
    Outcome<ExchangeTrace> finished = Finished(std::move(removal.trace));
    if (!finished)
        return Refusal{finished.error()};
    removal.trace = std::move(finished).value();
    return removal;
}

Outcome<ExchangeTrace> WithPhaseOffset(const ExchangeTrace& trace, double degrees)
{
    const Verdict finite = CheckFiniteNumber(degrees, L"the phase offset");
    if (!finite)
        return Refusal{finite.error()};
    return Scaled(trace, UnitPhasor(degrees));
}

Outcome<ExchangeTrace> WithGain(const ExchangeTrace& trace, double decibels)
{
    const Verdict finite = CheckFiniteNumber(decibels, L"the gain");
    if (!finite)
        return Refusal{finite.error()};
    // The factor acts on amplitude, hence the 20: 20 dB is a factor of 10. A gain such as 7000 dB
    // overflows to infinity here, and Finished then refuses the result.
    return Scaled(trace, std::pow(10.0, decibels / 20.0));
}

Verdict CheckSmoothingPercent(double percent)
{
    // The negation refuses NaN along with numbers out of range.
    if (!(percent > 0.0 && percent <= 25.0))
        return Refusal{L"the smoothing must be above 0 % and at most 25 %, not " + FormatShortest(percent) + L" %"};
    return Passed{};
}

std::size_t SmoothingWidth(double percent, std::size_t count)
{
    // For 5 % of 201 points, 10.05 rounds to 10 and the next step makes it 11. For 1 % of 20
    // points, 0.2 rounds to 0 and the width becomes 1, which changes nothing.
    const double width = std::round(percent / 100.0 * static_cast<double>(count));
    std::size_t points = width < 1.0 ? 1 : static_cast<std::size_t>(width);
    // An odd width gives the window a middle point with equally many neighbours on each side.
    if (points % 2 == 0)
        ++points;
    return points;
}

Outcome<ExchangeTrace> Smoothed(const ExchangeTrace& trace, double percent)
{
    const Verdict valid = CheckSmoothingPercent(percent);
    if (!valid)
        return Refusal{valid.error()};
    Outcome<ExchangeTrace> result = CheckedCopy(trace);
    if (!result)
        return result;
    const std::size_t count = trace.frequencies.size();
    const std::size_t half = (SmoothingWidth(percent, count) - 1) / 2;
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        const std::vector<Complex>& values = trace.values[k];
        // The sum over the window [low, high] moves with it: at most two
        // values join or leave it per step. Kept in long double, so that what
        // the values that left took with them in rounding stays far below the
        // result's digits.
        std::complex<long double> sum(values[0]);
        // Both ends are inclusive, so the sum starts as the window of point 0 alone. They start
        // afresh for each value of the trace.
        std::size_t low = 0;
        std::size_t high = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Near the ends the window shrinks on both sides alike, so it stays centred and the
            // end points keep their values. With 5 points and a half of 2 the reach is 0, 1, 2, 1,
            // 0. It is at most i, so i - reach cannot wrap below 0.
            const std::size_t reach = std::min({half, i, count - 1 - i});
            // From one point to the next the reach changes by at most 1, so neither edge ever
            // moves back and these two loops are enough to follow the window.
            for (; high < i + reach; ++high)
                sum += std::complex<long double>(values[high + 1]);
            for (; low < i - reach; ++low)
                sum -= std::complex<long double>(values[low]);
            result->values[k][i] = Complex(sum / static_cast<long double>(2 * reach + 1));
        }
    }
    return Finished(std::move(result).value());
}

Outcome<ExchangeTrace> ResampledToPoints(const ExchangeTrace& trace, std::size_t points)
{
    const Verdict check = CheckIncreasingTrace(trace, L"the trace");
    if (!check)
        return Refusal{check.error()};
    // The check above assures that front and back exist and are the lowest and highest frequency,
    // so the new grid spans the same range.
    const Outcome<std::vector<double>> grid =
        EquallySpacedGrid(trace.frequencies.front(), trace.frequencies.back(), points);
    if (!grid)
        return Refusal{grid.error()};
    return ResampledOnto(trace, grid.value());
}

Outcome<ExchangeTrace> ResampledOnto(const ExchangeTrace& trace, const std::vector<double>& frequencies)
{
    // The trace is not checked separately here; a refusal from the interpolation goes to the
    // caller as it is.
    Outcome<ExchangeTrace> result = InterpolateKeepingPhase(trace, frequencies);
    if (!result)
        return result;
    return Finished(std::move(result).value());
}

Outcome<ExchangeTrace> Deembedded(const ExchangeTrace& trace, const TwoPortFixture& fixture, ReferenceFrequencies rule)
{
    return ThroughFixture(trace, fixture, rule, FixtureDirection::Remove);
}

Outcome<ExchangeTrace> Embedded(const ExchangeTrace& trace, const TwoPortFixture& fixture, ReferenceFrequencies rule)
{
    return ThroughFixture(trace, fixture, rule, FixtureDirection::Add);
}

std::wstring RemovedDelayText(const std::array<double, 2>& seconds, int valuesPerFrequency)
{
    // Seconds times 1e12 are picoseconds: 1.25e-10 s is 125 ps.
    const auto picoseconds = [](double delay) { return FormatFixed(delay * 1e12, 3) + L" ps"; };
    // The second delay is told only for two values per frequency; otherwise its entry belongs to
    // no value.
    if (valuesPerFrequency != 2)
        return picoseconds(seconds[0]);
    return picoseconds(seconds[0]) + L" (first value) and " + picoseconds(seconds[1]) + L" (second value)";
}
