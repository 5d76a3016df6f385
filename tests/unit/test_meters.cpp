/*
 * Tests the processor's level meters: the dB-to-position scale, the peak follower that runs per
 * block, metering inside processBlock, and the timer that decays idle meters and watches whether
 * the host still sends blocks. Tests reach the meter state through testPeer, and setMeterState
 * back-dates the last block and last tick against meterClockSeconds so that the timer sees chosen
 * elapsed times. processBlock runs through a prepared ProcessorHarness, while the timer tests call
 * timerCallback directly on a bare processor.
 */
#include "chain_harness.h"
#include "processor_test_peer.h"

#include "processor/level_meter.h"

#include <limits>

namespace
{
// Both channels hold the same constant, so the block's peak equals the absolute value.
juce::AudioBuffer<float> constantBlock (int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
    return buffer;
}

// A processor whose meters hold the given levels and whose last block and
// last meter tick lie the given number of seconds in the past.
void setMeterState (ZorAudioProcessor& processor, float inputLevel, float outputLevel, double sinceBlock, double sinceTick)
{
    // A single clock reading serves both stamps, so they stay consistent with each other.
    const auto now = meterClockSeconds();
    testPeer (processor).inputPeakLevel.store (inputLevel);
    testPeer (processor).outputPeakLevel.store (outputLevel);
    // Positions are derived from the levels, matching what real metering would leave.
    processor.meterInPosition.store (meterPositionForLevel (inputLevel));
    processor.meterOutPosition.store (meterPositionForLevel (outputLevel));
    testPeer (processor).lastBlockTimeSeconds.store (now - sinceBlock);
    // A negative sinceTick stores 0, which the timer reads as no earlier tick; the first timer
    // test passes -1 for that.
    testPeer (processor).lastMeterTickSeconds.store (sinceTick < 0.0 ? 0.0 : now - sinceTick);
}
} // namespace

TEST (LevelMeter, DbToPositionFollowsTheMeterScale)
{
    struct Case { float db; float position; };

    // Below -30 dB the position rises linearly from -80 at 0.5/56 per dB (-60 gives 0.1786), from
    // -18 dB up it adds 0.125 per 6 dB (-12 gives 0.75), and -30..-18 joins the two through 0.5 at
    // -24 on a curve, as -27 and -21 show.
    for (const auto& c : { Case { -80.0f, 0.0f }, Case { -79.9f, 0.0009f }, Case { -60.0f, 0.1786f }, Case { -40.0f, 0.3571f },
                           Case { -30.0f, 0.4464f }, Case { -27.0f, 0.4676f }, Case { -24.0f, 0.5f }, Case { -21.0f, 0.5569f },
                           Case { -18.0f, 0.625f }, Case { -12.0f, 0.75f }, Case { -6.0f, 0.875f }, Case { 0.0f, 1.0f },
                           Case { 6.0f, 1.0f } })
        EXPECT_NEAR (meterDbToPosition (c.db), c.position, 1.0e-4f) << c.db << " dB";

    EXPECT_EQ (meterDbToPosition (-79.95f), 0.0f);   // below the smallest visible position
    EXPECT_EQ (meterDbToPosition (-200.0f), 0.0f);
    // NaN and minus infinity rest at 0, and plus infinity pins to 1.
    EXPECT_EQ (meterDbToPosition (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (meterDbToPosition (-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (meterDbToPosition (std::numeric_limits<float>::infinity()), 1.0f);

    // 10^(-24/20) ≈ 0.063 is -24 dBFS, so levels go through dB onto the same scale; a level of 1
    // or more gives 1 and silence gives 0.
    EXPECT_NEAR (meterPositionForLevel (std::pow (10.0f, -24.0f / 20.0f)), 0.5f, 1.0e-5f);
    EXPECT_EQ (meterPositionForLevel (1.0f), 1.0f);
    EXPECT_EQ (meterPositionForLevel (3.0f), 1.0f);
    EXPECT_EQ (meterPositionForLevel (0.0f), 0.0f);
}

TEST (LevelMeter, PeakFollowerRisesAtOnceAndReleasesPerBlock)
{
    auto level = 1.0f;
    auto position = 0.0f;

    // Silence over 512 samples at 48 kHz multiplies the level by exp(-(512/48000)/0.1) =
    // exp(-0.1067) ≈ 0.8988, a 0.1 s release, and the position follows the new level.
    updatePeakMeter (level, position, 0.0f, 48000.0, 512);
    EXPECT_NEAR (level, 0.8988f, 1.0e-4f);
    EXPECT_FLOAT_EQ (level, static_cast<float> (std::exp (-(512.0 / 48000.0) / 0.1)));
    EXPECT_EQ (position, meterPositionForLevel (level));

    updatePeakMeter (level, position, 0.95f, 48000.0, 4096);   // louder: at once, whatever the length
    EXPECT_EQ (level, 0.95f);

    // NaN, infinity and negative input are each treated as silence, so the held level just
    // releases.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f })
    {
        auto held = 0.5f;
        updatePeakMeter (held, position, bad, 48000.0, 512);
        EXPECT_NEAR (held, 0.5f * 0.8988f, 1.0e-4f);   // counts as silence
    }

    // No rate or no samples: the release factor stays 1.
    auto held = 0.5f;
    // A rate of 1 Hz would give a factor of exp(-5120); the level holding at 0.5 shows that such a
    // rate counts as no rate.
    updatePeakMeter (held, position, 0.0f, 1.0, 512);
    EXPECT_EQ (held, 0.5f);
    updatePeakMeter (held, position, 0.0f, 48000.0, 0);
    EXPECT_EQ (held, 0.5f);
}

TEST (LevelMeter, ProcessBlockMetersInputAfterTrimAndOutputAfterMix)
{
    ProcessorHarness harness;
    harness.setTransparent();
    // The -24 dB trim brings full scale to -24 dBFS (position 0.5), and the +24 dB output gain
    // restores 1.0, so the output meter reads after the output gain.
    harness.set (ParamIDs::inputGain, -24.0f);
    harness.set (ParamIDs::outputGain, 24.0f);
    harness.prepare (48000.0, 512);

    auto fullScale = constantBlock (512, 1.0f);
    harness.process (fullScale);
    EXPECT_NEAR (harness.processor.meterInPosition.load(), 0.5f, 1.0e-4f);   // -24 dBFS after the trim
    EXPECT_NEAR (testPeer (harness.processor).outputPeakLevel.load(), 1.0f, 1.0e-5f);
    EXPECT_NEAR (harness.processor.meterOutPosition.load(), 1.0f, 1.0e-4f);

    auto silence = constantBlock (512, 0.0f);
    const auto before = testPeer (harness.processor).outputPeakLevel.load();
    harness.process (silence);
    // A silent 512-sample block at 48 kHz releases the output peak by the same 0.8988 factor that
    // updatePeakMeter applies.
    EXPECT_NEAR (testPeer (harness.processor).outputPeakLevel.load(), before * 0.8988f, 1.0e-4f);
    EXPECT_TRUE (harness.processor.hostIsPlaying.load());   // no play head counts as playing
}

TEST (LevelMeter, TimerDecaysIdleMetersByRealElapsedTime)
{
    ZorAudioProcessor processor;

    // No earlier stamp: one 1/60 s step.
    setMeterState (processor, 1.0f, 0.5f, 1.0, -1.0);
    processor.timerCallback();
    const auto k = static_cast<float> (std::exp (-(1.0 / 60.0) / 0.15));
    EXPECT_FLOAT_EQ (testPeer (processor).inputPeakLevel.load(), k);
    EXPECT_FLOAT_EQ (testPeer (processor).outputPeakLevel.load(), 0.5f * k);
    EXPECT_EQ (processor.meterInPosition.load(), meterPositionForLevel (k));
    EXPECT_GT (testPeer (processor).lastMeterTickSeconds.load(), 0.0);

    // 16 ms since the last step.
    setMeterState (processor, 1.0f, 1.0f, 0.06, 0.016);
    processor.timerCallback();
    // 16 ms gives exp(-0.016/0.15) ≈ 0.8988, which matches the per-block factor.
    EXPECT_NEAR (testPeer (processor).inputPeakLevel.load(), 0.8988f, 2.0e-3f);

    // A long pause decays by at most exp(-1).
    setMeterState (processor, 1.0f, 1.0f, 5.0, 2.0);
    processor.timerCallback();
    EXPECT_NEAR (testPeer (processor).inputPeakLevel.load(), std::exp (-1.0f), 1.0e-6f);
}

TEST (LevelMeter, TimerLeavesMetersToRunningAudio)
{
    ZorAudioProcessor processor;
    setMeterState (processor, 0.7f, 0.6f, 0.0, 1.0);
    processor.hostIsPlaying.store (true);
    processor.timerCallback();

    // While audio runs the levels are left as the blocks set them, but the tick is still stamped.
    EXPECT_EQ (testPeer (processor).inputPeakLevel.load(), 0.7f);
    EXPECT_EQ (testPeer (processor).outputPeakLevel.load(), 0.6f);
    EXPECT_TRUE (processor.hostIsPlaying.load());
    EXPECT_NEAR (testPeer (processor).lastMeterTickSeconds.load(), meterClockSeconds(), 0.05);
}

TEST (LevelMeter, SilentMetersRestAtExactlyZero)
{
    ZorAudioProcessor processor;
    // 1.1e-5 is about -99.2 dB and 5e-6 about -106 dB; one 16 ms step takes the input to about
    // 9.9e-6, under -100 dB, and both levels and positions end at exactly 0.
    setMeterState (processor, 1.1e-5f, 5.0e-6f, 1.0, 0.016);
    processor.timerCallback();

    EXPECT_EQ (testPeer (processor).inputPeakLevel.load(), 0.0f);
    EXPECT_EQ (testPeer (processor).outputPeakLevel.load(), 0.0f);
    EXPECT_EQ (processor.meterInPosition.load(), 0.0f);
    EXPECT_EQ (processor.meterOutPosition.load(), 0.0f);

    // One meter still above -100 dB keeps both decaying instead.
    setMeterState (processor, 0.5f, 5.0e-6f, 1.0, 0.016);
    processor.timerCallback();
    EXPECT_GT (testPeer (processor).inputPeakLevel.load(), 0.0f);
    EXPECT_GT (testPeer (processor).outputPeakLevel.load(), 0.0f);
}

TEST (LevelMeter, HostPlayingWatchdog)
{
    struct Case { double sinceBlock; bool stillPlaying; };

    // Blocks up to 0.19 s old keep hostIsPlaying set and blocks 0.25 s or older clear it, so the
    // cut-off lies between those ages.
    for (const auto& c : { Case { 0.0, true }, Case { 0.1, true }, Case { 0.19, true }, Case { 0.25, false }, Case { 3.0, false } })
    {
        ZorAudioProcessor processor;
        setMeterState (processor, 0.0f, 0.0f, c.sinceBlock, 0.016);
        processor.hostIsPlaying.store (true);
        processor.timerCallback();
        EXPECT_EQ (processor.hostIsPlaying.load(), c.stillPlaying) << c.sinceBlock << " s since the last block";
    }

    // The next block sets it again.
    ProcessorHarness harness;
    harness.prepare (48000.0, 64);
    harness.processor.hostIsPlaying.store (false);
    auto block = constantBlock (64, 0.1f);
    harness.process (block);
    EXPECT_TRUE (harness.processor.hostIsPlaying.load());
}

TEST (LevelMeter, PrepareToPlayClearsTheMeters)
{
    ProcessorHarness harness;
    testPeer (harness.processor).inputPeakLevel.store (0.8f);
    harness.processor.meterOutPosition.store (0.9f);
    // A zero stamp makes any reset by prepare visible.
    testPeer (harness.processor).lastBlockTimeSeconds.store (0.0);
    harness.prepare (44100.0, 128);

    EXPECT_EQ (testPeer (harness.processor).inputPeakLevel.load(), 0.0f);
    EXPECT_EQ (harness.processor.meterOutPosition.load(), 0.0f);
    EXPECT_NEAR (testPeer (harness.processor).lastBlockTimeSeconds.load(), meterClockSeconds(), 0.05);
    // Prepare stamps both times from one clock reading, so they are equal.
    EXPECT_EQ (testPeer (harness.processor).lastBlockTimeSeconds.load(), testPeer (harness.processor).lastMeterTickSeconds.load());
}
