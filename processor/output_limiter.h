#pragma once

#include <algorithm>
#include <cmath>

// Settings the output limiter takes from processBlock once per block.
struct LimiterBlockSettings
{
    bool active = false;     // the limiter runs in this block (enable value or target above 1e-6)
    float ceiling = 1.0f;    // level the gain computer aims at
    float clipLevel = 1.0f;  // hard clip after the gain
};

// -0.01 dBFS and -0.003 dBFS.
float limiterCeiling() noexcept;
float limiterClipLevel() noexcept;

// One-pole release coefficient: 10 ms for Aggro, 150 ms otherwise (Off fades out
// with the Safe value).
float limiterReleaseCoefficient (int mode, float sampleRate) noexcept;

// Instant attack, one-pole release towards ceiling / level; updates gain and returns it.
inline float computeLimiterGain (float& gain, float level, float ceiling, float releaseCoefficient) noexcept
{
    const auto target = level > ceiling ? ceiling / level : 1.0f;
    gain = gain > target ? target : (1.0f - releaseCoefficient) * target + releaseCoefficient * gain;
    return gain;
}

inline float limiterSafetyClip (float value, float clipLevel) noexcept
{
    return value < -clipLevel ? -clipLevel : std::min (value, clipLevel);
}

// Limits one frame in place with the given detector gain states: one detector
// on a one-channel frame; on a two-channel frame linked and per-channel
// detection (all three states move on every frame), blended by dualMonoAmount
// (0 linked, 1 per channel), then faded against the input by enable.
inline void limitFrame (const LimiterBlockSettings& settings, float& gainLeft, float& gainRight, float& gainLinked,
                        float& left, float& right, bool hasRight, float releaseCoefficient, float dualMonoAmount,
                        float enable) noexcept
{
    if (! settings.active)
        return;

    const auto x = left;

    if (! hasRight)
    {
        const auto gain = computeLimiterGain (gainLeft, std::abs (x), settings.ceiling, releaseCoefficient);
        const auto limited = limiterSafetyClip (x * gain, settings.clipLevel);
        left = x + (limited - x) * enable;
        return;
    }

    const auto y = right;

    const auto linkedGain = computeLimiterGain (gainLinked, std::max (std::abs (x), std::abs (y)), settings.ceiling, releaseCoefficient);
    const auto linkedLeft = limiterSafetyClip (x * linkedGain, settings.clipLevel);
    const auto linkedRight = limiterSafetyClip (y * linkedGain, settings.clipLevel);

    const auto leftGain = computeLimiterGain (gainLeft, std::abs (x), settings.ceiling, releaseCoefficient);
    const auto rightGain = computeLimiterGain (gainRight, std::abs (y), settings.ceiling, releaseCoefficient);
    const auto ownLeft = limiterSafetyClip (x * leftGain, settings.clipLevel);
    const auto ownRight = limiterSafetyClip (y * rightGain, settings.clipLevel);

    const auto mixLeft = ownLeft * dualMonoAmount + linkedLeft * (1.0f - dualMonoAmount);
    const auto mixRight = ownRight * dualMonoAmount + linkedRight * (1.0f - dualMonoAmount);

    left = x + (mixLeft - x) * enable;
    right = y + (mixRight - y) * enable;
}
