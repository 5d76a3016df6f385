/*
 * Maps linear levels and decibels to a 0-to-1 meter position, follows block peaks with an instant
 * rise and a timed release, and decays the meters from the processor's timer once audio blocks
 * stop arriving. The audio side and the timer share the peak levels, the positions and the block
 * time through relaxed atomics. The timer decays only when no block has come in the last 0.05 s.
 */
#include "processor/level_meter.h"

#include "processor/plugin_processor.h"

#include <cmath>

namespace
{
constexpr float meterFloorDb = -80.0f;
constexpr float smallestVisiblePosition = 0.0005f;
constexpr double peakReleaseSeconds = 0.1;

constexpr double audioRunningSeconds = 0.05;   // blocks this close together drive the meters
constexpr double hostStoppedSeconds = 0.2;     // no block for this long: the host is not playing
constexpr double idleDecaySeconds = 0.15;      // time constant (and largest step) of the idle decay
constexpr double firstDecayStepSeconds = 1.0 / 60.0;
constexpr float silentLevel = 1.0e-5f;         // -100 dB
} // namespace

double meterClockSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

float meterDbToPosition (float db) noexcept
{
    // Written as a negated test so a NaN level also lands at 0.
    if (! (db > meterFloorDb))
        return 0.0f;

    const auto b = std::min (db, 0.0f);
    const auto low = (b + 80.0f) / 56.0f * 0.5f;
    const auto high = (b + 24.0f) / 24.0f * 0.5f + 0.5f;
    // Worked: at -24 dB low and high are both 0.5 and t is 0.5, giving 0.5; at 0 dB t is 1 and p
    // is 1.
    const auto t = juce::jlimit (0.0f, 1.0f, (b + 30.0f) / 12.0f);
    const auto s = t * t * (3.0f - 2.0f * t);
    const auto p = low + (high - low) * s;

    if (! std::isfinite (p) || p < 0.0f)
        return 0.0f;

    if (p > 1.0f)
        return 1.0f;

    return p < smallestVisiblePosition ? 0.0f : p;
}

float meterPositionForLevel (float level) noexcept
{
    return meterDbToPosition (20.0f * std::log10 (std::max (1.0e-7f, level)));
}

void updatePeakMeter (float& peakLevel, float& position, float peak, double sampleRate, int numSamples) noexcept
{
    auto p = (std::isfinite (peak) && peak >= 0.0f) ? peak : 0.0f;
    auto release = 1.0f;

    if (sampleRate > 1.0 && numSamples > 0)
        release = static_cast<float> (std::exp (-(numSamples / sampleRate) / peakReleaseSeconds));

    if (p < peakLevel)
        p = p * (1.0f - release) + peakLevel * release;

    peakLevel = p;
    position = meterPositionForLevel (p);
}

void ZorAudioProcessor::timerCallback()
{
    // Timers run on the message thread: this keeps its token current should the
    // host move it.
    rememberMessageThread();
    runPendingDirtyRecheck();

    const auto now = meterClockSeconds();
    const auto since = now - lastBlockTimeSeconds.load (std::memory_order_relaxed);

    if (since >= hostStoppedSeconds)
        hostIsPlaying.store (false, std::memory_order_relaxed);

    if (since < audioRunningSeconds)
    {
        // Stamping the tick while audio runs makes the first idle decay step measure from the last
        // running tick.
        lastMeterTickSeconds.store (now, std::memory_order_relaxed);
        return;
    }

    const auto lastTick = lastMeterTickSeconds.load (std::memory_order_relaxed);
    auto dt = lastTick > 0.0 ? now - lastTick : firstDecayStepSeconds;
    lastMeterTickSeconds.store (now, std::memory_order_relaxed);
    // Clamping to 0.15 s caps one step at a factor of about 0.37, even after a long stall.
    dt = juce::jlimit (0.0, idleDecaySeconds, dt);

    const auto k = static_cast<float> (std::exp (-dt / idleDecaySeconds));
    const auto inputLevel = inputPeakLevel.load (std::memory_order_relaxed) * k;
    const auto outputLevel = outputPeakLevel.load (std::memory_order_relaxed) * k;

    // When both levels are below -100 dB, they snap to exact zero rather than decaying forever.
    if (inputLevel < silentLevel && outputLevel < silentLevel)
    {
        inputPeakLevel.store (0.0f, std::memory_order_relaxed);
        outputPeakLevel.store (0.0f, std::memory_order_relaxed);
        meterInPosition.store (0.0f, std::memory_order_relaxed);
        meterOutPosition.store (0.0f, std::memory_order_relaxed);
        return;
    }

    inputPeakLevel.store (inputLevel, std::memory_order_relaxed);
    outputPeakLevel.store (outputLevel, std::memory_order_relaxed);
    meterInPosition.store (meterPositionForLevel (inputLevel), std::memory_order_relaxed);
    meterOutPosition.store (meterPositionForLevel (outputLevel), std::memory_order_relaxed);
}
