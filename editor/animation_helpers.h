#pragma once

#include <algorithm>

/** Ease-in-out curve of the editor's short hover fades: x is clamped to 0..1,
    then (3 - 2x) * x^2. */
inline float smoothStep (float x) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    return (3.0f - 2.0f * x) * x * x;
}
