#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// There are two slots, A (0) and B (1); any other index means the nearer one.
inline int clampSlot (int slot) noexcept
{
    return slot < 0 ? 0 : (slot > 1 ? 1 : slot);
}

// A normalised parameter value as stored in a baseline: within 0..1, and 0 for
// NaN or infinity.
inline float clampUnit (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}
