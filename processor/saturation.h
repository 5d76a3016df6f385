#pragma once

#include <cmath>

// tanh of a float, computed through the double-precision exponential: the
// result is the float nearest the true tanh (the double intermediate is far
// more precise than the float result needs) at a fraction of the cost of the
// float library call. Near zero an odd series avoids the cancellation in
// e^2x - 1; beyond |x| = 20 the result is +-1 in float anyway.
inline float saturate (float x) noexcept
{
    const auto d = static_cast<double> (x);
    const auto magnitude = std::abs (d);

    if (magnitude < 1.0e-3)
    {
        const auto d2 = d * d;
        return static_cast<float> (d - d * d2 * (1.0 / 3.0 - d2 * (2.0 / 15.0)));
    }

    if (magnitude > 20.0)
        return x > 0.0f ? 1.0f : -1.0f;

    const auto e = std::exp (2.0 * d);
    return static_cast<float> ((e - 1.0) / (e + 1.0));
}
