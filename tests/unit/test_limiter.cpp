/*
 * Tests for the output limiter at three levels. The first level is its free functions: the ceiling
 * and clip levels, the release coefficient, the safety clip and the gain computer. The second is
 * one sample at a time through SignalChainTestPeer::processLimiterSample. The third is whole
 * blocks through ChainHarness, with parameters set before the next process call. Three detector
 * gains (left, right and linked) each attack instantly and release on a one-pole curve. The
 * channel mode picks which gains reach the output, and smoothers glide the enable amount, the dual
 * mono blend and the release coefficient. The tests read these members directly through the peer.
 */
#include "chain_harness.h"

#include "processor/output_limiter.h"

namespace
{
// 10^-0.0005 is -0.01 dB and 10^-0.00015 is -0.003 dB (20 × exponent), matching limiterCeiling()
// and limiterClipLevel() as the first test checks.
const auto ceiling = std::pow (10.0f, -0.0005f);
const auto clip = std::pow (10.0f, -0.00015f);

// Settings for calling processLimiterSample directly, with no chain parameters involved.
LimiterBlockSettings activeSettings()
{
    LimiterBlockSettings settings;
    settings.active = true;
    settings.ceiling = limiterCeiling();
    settings.clipLevel = limiterClipLevel();
    return settings;
}

// A transparent chain with the limiter in the given mode: the limiter sees the input itself.
void prepareLimiter (ChainHarness& harness, float mode, float channelMode, double rate = 44100.0, int blockSize = 512)
{
    // Mode 0 turns the limiter off and 1 and 2 are its two release speeds; channel mode 0 is
    // linked and 1 is dual mono.
    harness.setTransparent();
    harness.set (ParamIDs::limiterButton, mode);
    harness.set (ParamIDs::channelMode, channelMode);
    harness.prepare (rate, blockSize);
}

juce::AudioBuffer<float> constantBlock (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
    return buffer;
}
} // namespace

// The coefficient is exp(-1 / (rate × seconds)), with 0.15 s for mode 1 and 0.01 s for mode 2. At
// 44100 Hz that is exp(-1/6615) ≈ 0.999849 and exp(-1/441) ≈ 0.997735. Mode 0 falls back to mode
// 1, and a rate of 0 is handled as 1 Hz.
TEST (OutputLimiter, LevelsAndReleaseCoefficients)
{
    // -0.01 dBFS and -0.003 dBFS, to within a float's precision.
    EXPECT_NEAR (20.0 * std::log10 (static_cast<double> (limiterCeiling())), -0.01, 1.0e-6);
    EXPECT_NEAR (20.0 * std::log10 (static_cast<double> (limiterClipLevel())), -0.003, 1.0e-6);
    EXPECT_NEAR (limiterCeiling(), 0.998849f, 1.0e-6f);
    EXPECT_NEAR (limiterClipLevel(), 0.999655f, 1.0e-6f);

    EXPECT_NEAR (limiterReleaseCoefficient (1, 44100.0f), 0.999849f, 1.0e-6f);
    EXPECT_NEAR (limiterReleaseCoefficient (2, 44100.0f), 0.997735f, 1.0e-6f);
    EXPECT_EQ (limiterReleaseCoefficient (0, 44100.0f), limiterReleaseCoefficient (1, 44100.0f));
    EXPECT_EQ (limiterReleaseCoefficient (1, 0.0f), std::exp (-1.0f / 0.15f));
}

// Gain above the ceiling jumps straight to ceiling / peak: 0.998849 / 2 ≈ 0.49942. Otherwise it
// moves toward 1 as (1 - r) + r × gain, so with r = 0.9 it becomes 0.1 + 0.9 × held.
TEST (OutputLimiter, SafetyClipAndGainComputer)
{
    EXPECT_EQ (limiterSafetyClip (2.0f, clip), clip);
    EXPECT_EQ (limiterSafetyClip (-2.0f, clip), -clip);
    EXPECT_EQ (limiterSafetyClip (0.3f, clip), 0.3f);

    auto gain = 1.0f;
    EXPECT_EQ (computeLimiterGain (gain, 0.5f, ceiling, 0.9f), 1.0f);
    EXPECT_NEAR (computeLimiterGain (gain, 2.0f, ceiling, 0.9f), 0.49942f, 1.0e-5f);   // instant attack
    const auto held = gain;
    EXPECT_NEAR (computeLimiterGain (gain, 0.0f, ceiling, 0.9f), 0.1f + 0.9f * held, 1.0e-6f);   // one-pole release
}

// Sample 1 (2.0) is pulled to the ceiling, and sample 2 uses the gain after one release step.
// steps equals one time constant (6615 or 441 samples), after which the remaining reduction has
// shrunk by a factor of e.
TEST (OutputLimiter, SingleLoudSampleHitsTheCeilingThenReleases)
{
    struct Case { float mode; float seconds; };

    for (const auto& c : { Case { 1.0f, 0.15f }, Case { 2.0f, 0.01f } })
    {
        ChainHarness harness;
        prepareLimiter (harness, c.mode, 0.0f);

        const auto release = std::exp (-1.0f / (44100.0f * c.seconds));
        const auto steps = static_cast<int> (44100.0f * c.seconds);
        auto input = constantBlock (1, steps + 2, 0.5f);
        input.setSample (0, 1, 2.0f);
        const auto output = [&] { auto b = input; harness.process (b); return b; }();

        EXPECT_EQ (output.getSample (0, 0), 0.5f);   // at or below the ceiling: untouched
        EXPECT_NEAR (output.getSample (0, 1), ceiling, 1.0e-6f);

        const auto attacked = ceiling / 2.0f;
        const auto next = (1.0f - release) + release * attacked;
        EXPECT_NEAR (output.getSample (0, 2), 0.5f * next, 1.0e-6f);

        // One time constant later the gain has made up 1 - 1/e of the way back.
        const auto expectedGain = 1.0f - (1.0f - attacked) * std::exp (-1.0f);
        EXPECT_NEAR (harness.peer.limiterGainLeft, expectedGain, 2.0e-3f) << "mode " << c.mode;
        EXPECT_EQ (harness.peer.limiterGainRight, 1.0f);   // one channel: only the left detector moves
        EXPECT_EQ (harness.peer.limiterGainLinked, 1.0f);
    }
}

// Both modes update all three detectors; only the right channel's output differs. Linked mode
// applies the gain set by the left's 2.0 (0.5 × 0.49942). Dual mono applies the right detector's
// own gain, which stays at 1 for 0.5.
TEST (OutputLimiter, LinkedAndDualMonoDetection)
{
    for (const auto channelMode : { 0.0f, 1.0f })
    {
        ChainHarness harness;
        prepareLimiter (harness, 1.0f, channelMode);

        auto buffer = constantBlock (2, 4, 0.0f);
        buffer.setSample (0, 0, 2.0f);
        buffer.setSample (1, 0, 0.5f);
        harness.process (buffer);

        EXPECT_NEAR (buffer.getSample (0, 0), ceiling, 1.0e-6f);

        if (channelMode == 0.0f)
            EXPECT_NEAR (buffer.getSample (1, 0), 0.5f * ceiling / 2.0f, 1.0e-6f);   // linked gain ≈ 0.49942
        else
            EXPECT_EQ (buffer.getSample (1, 0), 0.5f);

        // All three detectors follow the signal in either mode.
        EXPECT_NEAR (harness.peer.limiterGainLinked, 0.49942f, 1.0e-3f);
        EXPECT_NEAR (harness.peer.limiterGainLeft, 0.49942f, 1.0e-3f);
        EXPECT_NEAR (harness.peer.limiterGainRight, 1.0f, 1.0e-6f);
    }
}

// Worked with amount 0.25: right = 0.25 × 0.5 + 0.75 × 0.2497 ≈ 0.3123, while left reaches the
// ceiling either way.
TEST (OutputLimiter, DualMonoAmountBlendsLinkedAndPerChannelOutputs)
{
    SignalChain chain;
    SignalChainTestPeer limiter (chain);
    const auto settings = activeSettings();

    auto left = 2.0f, right = 0.5f;
    limiter.processLimiterSample (settings, left, right, true, 0.999f, 0.25f, 1.0f);

    const auto linkedRight = 0.5f * (ceiling / 2.0f);
    EXPECT_NEAR (right, 0.25f * 0.5f + 0.75f * linkedRight, 1.0e-6f);
    EXPECT_NEAR (left, ceiling, 1.0e-6f);

    // Half enabled: half way between input and limited output (may pass the ceiling).
    limiter.limiterGainLeft = limiter.limiterGainRight = limiter.limiterGainLinked = 1.0f;
    left = 2.0f;
    right = 0.0f;
    limiter.processLimiterSample (settings, left, right, true, 0.999f, 0.0f, 0.5f);
    // An enable of 0.5 gives 2 + (0.998849 - 2) × 0.5 ≈ 1.4994, which sits above the ceiling.
    EXPECT_NEAR (left, 2.0f + (ceiling - 2.0f) * 0.5f, 1.0e-6f);

    // Inactive: nothing moves.
    LimiterBlockSettings inactive = settings;
    inactive.active = false;
    limiter.limiterGainLeft = 0.3f;
    left = 5.0f;
    limiter.processLimiterSample (inactive, left, right, true, 0.999f, 0.0f, 1.0f);
    EXPECT_EQ (left, 5.0f);
    EXPECT_EQ (limiter.limiterGainLeft, 0.3f);
}

TEST (OutputLimiter, ChannelHandOverCarriesTheGainReduction)
{
    SignalChain chain;
    SignalChainTestPeer limiter (chain);

    limiter.appliedChannelMode = 0;
    limiter.limiterGainLinked = 0.4f;
    limiter.limiterGainLeft = 0.9f;
    limiter.limiterGainRight = 0.8f;
    limiter.handOverLimiterChannels (1);
    EXPECT_EQ (limiter.limiterGainLeft, 0.4f);
    EXPECT_EQ (limiter.limiterGainRight, 0.4f);
    EXPECT_EQ (limiter.appliedChannelMode, 1);

    limiter.limiterGainLeft = 0.7f;
    limiter.limiterGainRight = 0.3f;
    limiter.handOverLimiterChannels (0);
    EXPECT_EQ (limiter.limiterGainLinked, 0.3f);
    EXPECT_EQ (limiter.appliedChannelMode, 0);

    limiter.limiterGainLeft = std::numeric_limits<float>::quiet_NaN();
    limiter.limiterGainRight = std::numeric_limits<float>::infinity();
    limiter.handOverLimiterChannels (0);
    EXPECT_EQ (limiter.limiterGainLinked, 1.0f);
}

// The 4.0 peak leaves the linked gain near 0.25. On the switch both channels start from that gain,
// so equal input gives equal output, and the dual mono blend ramps rather than jumping.
TEST (OutputLimiter, SwitchingToDualMonoDuringReductionDoesNotStep)
{
    ChainHarness harness;
    prepareLimiter (harness, 1.0f, 0.0f);

    auto loud = constantBlock (2, 64, 0.0f);
    loud.setSample (0, 0, 4.0f);
    harness.process (loud);
    const auto linked = harness.peer.limiterGainLinked;
    ASSERT_LT (linked, 0.3f);

    harness.set (ParamIDs::channelMode, 1.0f);
    auto quiet = constantBlock (2, 1, 0.5f);
    harness.process (quiet);

    // Both channels were handed the linked gain, then released one step from it.
    EXPECT_EQ (harness.peer.appliedChannelMode, 1);
    EXPECT_EQ (harness.peer.limiterGainLeft, harness.peer.limiterGainRight);
    EXPECT_NEAR (quiet.getSample (0, 0), quiet.getSample (1, 0), 1.0e-7f);
    EXPECT_TRUE (harness.peer.dualMonoSmoother.isSmoothing());
}

// Two 512-sample blocks (1024 steps) cover the 1014-step fade. During the fade, noise at 4.0 can
// exceed the ceiling and the gains are not yet reset. Afterwards the output is bit-identical to
// the input and all gains are 1.
TEST (OutputLimiter, TurningOffFadesOutOver23msThenResetsTheGains)
{
    ChainHarness harness;
    prepareLimiter (harness, 1.0f, 0.0f, 44100.0, 512);

    auto loud = makeNoise (2, 512, 1, 4.0f);
    harness.process (loud);
    EXPECT_LE (loud.getMagnitude (0, 512), clip);

    harness.set (ParamIDs::limiterButton, 0.0f);

    // 23 ms at 44.1 kHz is 1014 steps: the fade ends inside the second block.
    auto exceeded = false;
    for (int block = 0; block < 2; ++block)
    {
        auto fading = makeNoise (2, 512, 2 + block, 4.0f);
        harness.process (fading);
        exceeded = exceeded || fading.getMagnitude (0, 512) > ceiling;
        EXPECT_NE (harness.peer.limiterGainLinked, 1.0f);
    }

    EXPECT_TRUE (exceeded);
    EXPECT_EQ (harness.peer.limiterEnableSmoother.getCurrentValue(), 0.0f);

    const auto input = makeNoise (2, 512, 9, 4.0f);
    auto output = input;
    harness.process (output);
    EXPECT_EQ (firstDifference (output, input), -1);
    EXPECT_EQ (harness.peer.limiterGainLeft, 1.0f);
    EXPECT_EQ (harness.peer.limiterGainRight, 1.0f);
    EXPECT_EQ (harness.peer.limiterGainLinked, 1.0f);
}

// 23 ms at 48 kHz is 1104 steps; one block of 256 plus four more gives 1280, enough for the glide
// to land exactly on the mode 2 coefficient.
TEST (OutputLimiter, AggroSwitchGlidesTheReleaseCoefficient)
{
    ChainHarness harness;
    prepareLimiter (harness, 1.0f, 0.0f, 48000.0, 256);
    EXPECT_EQ (harness.peer.limiterMode, 1);

    harness.set (ParamIDs::limiterButton, 2.0f);
    auto buffer = constantBlock (2, 256, 0.1f);
    harness.process (buffer);

    EXPECT_EQ (harness.peer.limiterMode, 2);
    EXPECT_EQ (harness.peer.limiterReleaseSmoother.getTargetValue(), limiterReleaseCoefficient (2, 48000.0f));
    EXPECT_TRUE (harness.peer.limiterReleaseSmoother.isSmoothing());   // 23 ms = 1104 steps

    for (int block = 0; block < 4; ++block)
        harness.process (buffer);

    EXPECT_EQ (harness.peer.limiterReleaseSmoother.getCurrentValue(), limiterReleaseCoefficient (2, 48000.0f));
}
