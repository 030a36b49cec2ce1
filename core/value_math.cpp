#include "core/value_math.h"

#include <cmath>
#include <limits>

double MagnitudeDecibels(std::complex<double> value)
{
    // 10 log10 |x|^2 spares the square root; where the square leaves the
    // normal range of double, |x| itself is taken. log10(0) is -inf.
    const double power = std::norm(value);
    if (power >= std::numeric_limits<double>::min() && power <= std::numeric_limits<double>::max())
        return 10.0 * std::log10(power);
    return 20.0 * std::log10(std::abs(value));
}
