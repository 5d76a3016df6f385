/*
 * Holds the limiter's fixed levels and release coefficient, runs limitFrame on the three detector
 * gains that SignalChain keeps, and realigns those gains whenever a channel mode is applied.
 */
#include "processor/output_limiter.h"

#include "processor/parameters.h"
#include "processor/signal_chain.h"

namespace
{
// Computed once when the module loads, so the audio thread never runs a
// guarded static initialiser.
const float ceilingLevel = std::pow (10.0f, -0.0005f);
const float clipLevel = std::pow (10.0f, -0.00015f);

constexpr float aggroReleaseSeconds = 0.01f;
constexpr float safeReleaseSeconds = 0.15f;
} // namespace

float limiterCeiling() noexcept { return ceilingLevel; }
float limiterClipLevel() noexcept { return clipLevel; }

float limiterReleaseCoefficient (int mode, float sampleRate) noexcept
{
    const auto seconds = mode == static_cast<int> (LimiterMode::aggro) ? aggroReleaseSeconds : safeReleaseSeconds;
    // At 48000 Hz, Safe gives exp(-1 / 7200) ≈ 0.99986 per sample. The floor of 1 stops a zero or
    // negative rate from dividing by zero.
    return std::exp (-1.0f / (std::max (1.0f, sampleRate) * seconds));
}

void SignalChain::processLimiterSample (const LimiterBlockSettings& settings, float& left, float& right, bool hasRight,
                                              float releaseCoefficient, float dualMonoAmount, float enable) noexcept
{
    limitFrame (settings, limiterGainLeft, limiterGainRight, limiterGainLinked, left, right, hasRight,
                releaseCoefficient, dualMonoAmount, enable);
}

void SignalChain::handOverLimiterChannels (int dual) noexcept
{
    // A non-finite gain would carry through the release blend forever, so it restarts at unity
    // before any copy.
    for (auto* gain : { &limiterGainLeft, &limiterGainRight, &limiterGainLinked })
        if (! std::isfinite (*gain))
            *gain = 1.0f;

    // Dual mono starts both channels from the linked gain. Stereo starts the linked gain from the
    // lower channel gain, which is the deeper reduction.
    if (dual == static_cast<int> (ChannelMode::dualMono))
        limiterGainLeft = limiterGainRight = limiterGainLinked;
    else
        limiterGainLinked = std::min (limiterGainLeft, limiterGainRight);

    appliedChannelMode = dual;
}
