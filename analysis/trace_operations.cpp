#include "analysis/trace_operations.h"

#include "analysis/delay_fit.h"
#include "analysis/frequency_grid.h"
#include "analysis/quantity_text.h"
#include "analysis/trace_check.h"

#include "core/number_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <complex>
#include <numbers>
#include <span>

namespace {


using Complex = std::complex<double>;

/// x / r: x times r's conjugate over |r|^2 where |r|^2 is in double's normal
/// range (the quotient the library's own division gives, at a fraction of its
/// cost), the library's scaled division elsewhere.
Complex Quotient(Complex x, Complex r)
{
    const double power = std::norm(r);
    if (power >= std::numeric_limits<double>::min() && power <= std::numeric_limits<double>::max()) {
        const Complex product = x * std::conj(r);
        const Complex quotient(product.real() / power, product.imag() / power);
        if (std::isfinite(quotient.real()) && std::isfinite(quotient.imag()))
            return quotient;
    }
    return x / r;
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
    double turned = std::fmod(degrees, 360.0);
    if (turned < 0.0)
        turned += 360.0;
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
    const Verdict usable = CheckSeries(fixture.frequencies, fixture.parameters, L"the fixture", true);
    if (!usable)
        return Refusal{usable.error()};
    if (rule == ReferenceFrequencies::MustMatch) {
        const Verdict same = CheckSameFrequencies(frequencies, fixture.frequencies, L"the fixture");
        if (!same)
            return Refusal{same.error()};
        return &fixture.parameters;
    }
    Outcome<std::vector<std::vector<Complex>>> onGrid =
        InterpolateSeriesKeepingPhase(fixture.frequencies, std::span(fixture.parameters), frequencies, L"the fixture");
    if (!onGrid)
        return Refusal{onGrid.error()};
    for (std::size_t p = 0; p < interpolated.size(); ++p)
        interpolated[p] = std::move((*onGrid)[p]);
    return &interpolated;
}

enum class FixtureDirection : std::uint8_t { Remove, Add };

Outcome<ExchangeTrace> ThroughFixture(const ExchangeTrace& trace, const TwoPortFixture& fixture,
                                      ReferenceFrequencies rule, FixtureDirection direction)
{
    Outcome<ExchangeTrace> result = CheckedCopy(trace);
    if (!result)
        return result;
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
            const Complex denominator =
                direction == FixtureDirection::Remove ? s22 * (x - s11) + s21 * s12 : 1.0 - s22 * x;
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
    ExchangeTrace interpolated;
    const Outcome<const ExchangeTrace*> aligned = ReferenceForTrace(trace, reference, rule, interpolated);
    if (!aligned)
        return Refusal{aligned.error()};
    const ExchangeTrace& onGrid = **aligned;
    for (std::size_t i = 0; i < trace.frequencies.size(); ++i) {
        for (int k = 0; k < trace.valuesPerFrequency; ++k) {
            Complex& x = result->values[k][i];
            const Complex r = onGrid.values[ReferenceValueFor(onGrid, k)][i];
            switch (arithmetic) {
            case ReferenceArithmetic::Divide:
                if (r == 0.0)
                    return Refusal{L"the reference is 0 at " + FrequencyText(trace.frequencies[i]) +
                                   L": nothing can be divided by it"};
                x = Quotient(x, r);
                break;
            case ReferenceArithmetic::Subtract:
                x -= r;
                break;
            case ReferenceArithmetic::Add:
                x += r;
                break;
            case ReferenceArithmetic::Multiply:
                x *= r;
                break;
            }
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
    DelayRemoval removal{trace, {}};
    for (int k = 0; k < trace.valuesPerFrequency; ++k) {
        const Outcome<double> fitted = FitDelay(trace.frequencies, trace.values[k]);
        if (!fitted)
            return Refusal{fitted.error()};
        removal.seconds[static_cast<std::size_t>(k)] = fitted.value();
        AddDelay(removal.trace.frequencies, -fitted.value(), removal.trace.values[k]);
    }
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
    return Scaled(trace, std::pow(10.0, decibels / 20.0));
}

Verdict CheckSmoothingPercent(double percent)
{
    if (!(percent > 0.0 && percent <= 25.0))
        return Refusal{L"the smoothing must be above 0 % and at most 25 %, not " + FormatShortest(percent) + L" %"};
    return Passed{};
}

std::size_t SmoothingWidth(double percent, std::size_t count)
{
    const double width = std::round(percent / 100.0 * static_cast<double>(count));
    std::size_t points = width < 1.0 ? 1 : static_cast<std::size_t>(width);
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
        std::size_t low = 0;
        std::size_t high = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t reach = std::min({half, i, count - 1 - i});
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
    const Outcome<std::vector<double>> grid =
        EquallySpacedGrid(trace.frequencies.front(), trace.frequencies.back(), points);
    if (!grid)
        return Refusal{grid.error()};
    return ResampledOnto(trace, grid.value());
}

Outcome<ExchangeTrace> ResampledOnto(const ExchangeTrace& trace, const std::vector<double>& frequencies)
{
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
    const auto picoseconds = [](double delay) { return FormatFixed(delay * 1e12, 3) + L" ps"; };
    if (valuesPerFrequency != 2)
        return picoseconds(seconds[0]);
    return picoseconds(seconds[0]) + L" (first value) and " + picoseconds(seconds[1]) + L" (second value)";
}
