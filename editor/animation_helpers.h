#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/** Ease-in-out curve of the editor's short hover fades: x is clamped to 0..1,
    then (3 - 2x) * x^2. */
inline float smoothStep (float x) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    return (3.0f - 2.0f * x) * x * x;
}

/** Alpha byte of an opacity: 0 at or below 0, 255 at or above 1, otherwise
    opacity x 255 to the nearest integer (halves to even, like juce::roundToInt). */
inline std::uint8_t alphaByte (float opacity) noexcept
{
    if (opacity <= 0.0f)
        return 0;
    if (opacity >= 1.0f)
        return 255;
    return static_cast<std::uint8_t> (std::lrint (opacity * 255.0f));
}
