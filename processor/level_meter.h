#pragma once

#include <cmath>
#include <limits>

// The meters' fixed scale: 0 at -80 dB and below, 0.5 at -24 dB, 1 at 0 dB and
// above; a straight line up to -30 dB, another from -18 dB, blended in between.
float meterDbToPosition (float db) noexcept;

// Meter position of a linear level (floored at 1e-7 before the logarithm).
float meterPositionForLevel (float level) noexcept;

// Peak follower with instant rise and a 0.1 s release measured in samples; also
// stores the level's meter position.
void updatePeakMeter (float& peakLevel, float& position, float peak, double sampleRate, int numSamples) noexcept;

// Raises peak to |sample| when that is larger; non-finite samples are skipped.
inline void trackPeak (float& peak, float sample) noexcept
{
    const auto level = std::abs (sample);

    if (level > peak && level <= std::numeric_limits<float>::max())
        peak = level;
}

// The meter clock: the framework's high-resolution counter in seconds.
double meterClockSeconds() noexcept;
