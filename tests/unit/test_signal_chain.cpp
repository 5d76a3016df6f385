/*
 * Checks the audio signal chain from the outside. It covers exact transparency at dry settings,
 * bit-identical results between the settled and per-sample ramp paths, long host blocks matching
 * prepared-size pieces, non-finite input and parameter values, how controls map onto filter
 * coefficients, smoothers and delay lengths, and behaviour at extreme sample rates. Each test
 * calls set on a ChainHarness or ProcessorHarness, then prepare with a rate and block size, then
 * process on buffers (usually through run). It compares results with firstDifference and allFinite
 * and reads internal state through peer or testPeer. Values set before prepare are current at
 * once; values set after prepare only become targets that the next blocks ramp towards.
 */
#include "chain_harness.h"
#include "processor_test_peer.h"

#include "processor/level_meter.h"
#include "processor/saturation.h"

#include <limits>

namespace
{
// Used both as planted input samples and as parameter values, to check that non-finite values are
// absorbed rather than spread.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Runs a copy of input through the harness and returns it.
template <typename Harness>
juce::AudioBuffer<float> run (Harness& harness, const juce::AudioBuffer<float>& input)
{
    // Processing works in place, so the copy leaves the caller's input untouched and available to
    // compare with the returned output.
    juce::AudioBuffer<float> buffer (input);
    harness.process (buffer);
    return buffer;
}

// The distorted path alone: with amount 1, trims 0 dB, mix 100 % and the
// limiter Off the output is the input plus the delayed distortion.
juce::AudioBuffer<float> wetDifference (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input)
{
    // Starts from the output and adds the input scaled by -1, channel by channel, so each sample
    // becomes output minus input. Both buffers are assumed to have the same channel count and
    // length.
    juce::AudioBuffer<float> difference (output);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        difference.addFrom (channel, 0, input, channel, 0, input.getNumSamples(), -1.0f);

    return difference;
}

// Pairs with wetDifference: starting from the transparent settings, it turns only amount and drive
// up, so whatever wetDifference leaves is the distorted path alone.
void setDistortingWet (ChainHarness& harness)
{
    harness.setTransparent();
    harness.set (ParamIDs::zorAmount, 1.0f);
    harness.set (ParamIDs::zorDriveDb, 24.0f);
}

// Index of the first non-finite sample of either channel, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& buffer)
{
    // Samples are the outer loop, so the index returned is the earliest moment at which any
    // channel goes bad, not the first bad channel.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return i;

    // An empty buffer also gives -1.
    return -1;
}

// From the lowest rate the chain takes as it is to beyond the highest an
// interface offers: nothing caps the rate a host may set.
constexpr double hostRates[] = { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0, 1536000.0 };

// A 100 Hz sine at -20 dBFS. Every rate above is a multiple of 100 Hz, so a
// second holds whole periods and its mean is zero.
float lowSineSample (juce::int64 index, double sampleRate)
{
    // Samples per period, e.g. 441 at 44.1 kHz or 80 at 8 kHz. Because every host rate is a
    // multiple of 100, this division is exact.
    const auto period = static_cast<juce::int64> (sampleRate / 100.0);
    // Reducing the index modulo the period keeps the phase in [0, 1) for runs of millions of
    // samples, so the sine argument never grows and loses precision. For example, index 500 at
    // 44.1 kHz gives phase 59/441.
    const auto phase = static_cast<double> (index % period) / static_cast<double> (period);
    // An amplitude of 0.1 is -20 dBFS.
    return 0.1f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * phase));
}
} // namespace

//==============================================================================
TEST (SignalChainTransparency, AmountZeroMixFullTrimsZeroLimiterOffGivesTheInputExactly)
{
    // Both mono and stereo are checked, since the chain may treat a single channel differently.
    for (const auto channels : { 1, 2 })
    {
        ChainHarness harness;
        harness.setTransparent();
        // These settings would audibly change the wet path. The test requires that none of them
        // leaves a trace once the transparent settings are in place.
        harness.set (ParamIDs::zorDriveDb, 36.0f);
        harness.set (ParamIDs::hpfHz, 300.0f);
        harness.set (ParamIDs::lpfHz, 3000.0f);
        harness.set (ParamIDs::msDelayForPhase, 2.5f);
        harness.prepare (44100.0, 512);

        // Several blocks with different seeds, so any state carried from one block into the next
        // would show up as a difference.
        for (int block = 0; block < 4; ++block)
        {
            const auto input = makeNoise (channels, 512, 10 + block, 0.9f);
            // firstDifference returns -1 only when the two buffers match exactly; no tolerance is
            // allowed.
            EXPECT_EQ (firstDifference (run (harness, input), input), -1) << channels << " channel(s), block " << block;
        }
    }
}

TEST (SignalChainTransparency, GlobalMixZeroGivesTheInputExactlyWhateverTheSettings)
{
    ChainHarness harness;
    // With the global mix at 0, every extreme setting below must still give the input back bit for
    // bit.
    harness.set (ParamIDs::globalMix, 0.0f);
    harness.set (ParamIDs::zorDriveDb, 36.0f);
    harness.set (ParamIDs::zorAmount, 1.0f);
    harness.set (ParamIDs::limiterButton, 2.0f);
    harness.set (ParamIDs::inputGain, 30.0f);
    harness.set (ParamIDs::outputGain, 30.0f);
    harness.set (ParamIDs::hpfHz, 500.0f);
    harness.set (ParamIDs::filterButton, 1.0f);
    // The settings are made before prepare, so they apply at once and no ramp blurs the first
    // block.
    harness.prepare (48000.0, 256);

    for (int block = 0; block < 4; ++block)
    {
        const auto input = makeNoise (2, 256, 20 + block, 1.0f);
        EXPECT_EQ (firstDifference (run (harness, input), input), -1) << "block " << block;
    }
}

TEST (SignalChainTransparency, BypassFadesToTheExactInputAfterItsRamp)
{
    ChainHarness harness;
    harness.set (ParamIDs::zorDriveDb, 36.0f);
    harness.set (ParamIDs::zorAmount, 1.0f);
    harness.prepare (44100.0, 2048);
    // A distorting block first, so that bypass later has a wet signal to fade away from.
    run (harness, makeNoise (2, 2048, 1));

    // Bypass is switched on after prepare, so the next block carries its ramp.
    harness.set (ParamIDs::bypassOn, 1.0f);
    const auto input = makeNoise (2, 2048, 2);
    const auto output = run (harness, input);

    // 20 ms at 44.1 kHz is 882 steps: sample 881 is the first fully dry one.
    EXPECT_EQ (firstDifference (output, input, 881), -1);
    // Sample 880 is still inside the ramp and must differ, which shows that the fade really
    // happens rather than switching at once.
    EXPECT_NE (output.getSample (0, 880), input.getSample (0, 880));

    const auto next = makeNoise (2, 2048, 3);
    // From the following block on, the output is the dry input from its first sample.
    EXPECT_EQ (firstDifference (run (harness, next), next), -1);
    // The active smoother has reached 0 and stays settled there.
    EXPECT_FLOAT_EQ (harness.peer.activeSmoother.getCurrentValue(), 0.0f);
}

TEST (SignalChainTransparency, DistortionIsAudibleWithDriveAndAmount)
{
    ChainHarness harness;
    harness.prepare (48000.0, 512);
    const auto input = makeSine (2, 512, 220.0, 48000.0);
    // Only the second block's output is checked, so the result does not depend on the state the
    // chain starts from.
    run (harness, input);
    const auto output = run (harness, input);

    EXPECT_NE (firstDifference (output, input), -1);
    // Differing from the input is not enough on its own; the distorted result must also be finite.
    EXPECT_TRUE (allFinite (output));
}

//==============================================================================
TEST (SignalChainPaths, SettledAndRampPathsGiveTheSameAudioForConstantControls)
{
    // "Dual Mono" on a one-channel buffer leaves a dual-mono ramp pending for
    // good, so every block takes the ramp path; "Stereo" runs settled.
    ChainHarness settled, ramping;

    // Both harnesses get identical settings. The only difference between them is the channel mode
    // set on the ramping one below.
    for (auto* harness : { &settled, &ramping })
    {
        harness->set (ParamIDs::zorDriveDb, 21.0f);
        harness->set (ParamIDs::zorFreq, 700.0f);
        harness->set (ParamIDs::hpfHz, 150.0f);
        harness->set (ParamIDs::lpfHz, 6000.0f);
        harness->set (ParamIDs::msDelayForPhase, 1.37f);
        harness->set (ParamIDs::wetPolarity, 1.0f);
        harness->set (ParamIDs::limiterButton, 1.0f);
        harness->set (ParamIDs::outputGain, 12.0f);
        harness->set (ParamIDs::globalMix, 80.0f);
    }

    ramping.set (ParamIDs::channelMode, 1.0f);

    // Both filter placements are covered. Each harness is prepared again after the change, so both
    // start the placement from the same fresh state.
    for (const auto placement : { 0.0f, 1.0f })
    {
        for (auto* harness : { &settled, &ramping })
        {
            harness->set (ParamIDs::filterButton, placement);
            harness->prepare (44100.0, 512);
        }

        for (int block = 0; block < 3; ++block)
        {
            const auto input = makeNoise (1, 512, 40 + block, 1.0f);
            // Both harnesses receive the same input and must agree bit for bit, not just within a
            // tolerance.
            EXPECT_EQ (firstDifference (run (settled, input), run (ramping, input)), -1) << "block " << block;
            // Confirms on every block that the ramping harness really stayed on the ramp path.
            EXPECT_TRUE (ramping.peer.dualMonoSmoother.isSmoothing());
        }
    }
}

// Settled blocks run in short runs; blocks of every length, mono and stereo,
// give exactly what the sample-by-sample ramp path gives. With the limiter Off
// the dual-mono smoother changes nothing audible: "Dual Mono" on one channel
// leaves its ramp pending for good, and toggling it on two channels restarts
// the ramp every block, so the ramping harness never leaves the ramp path.
TEST (SignalChainPaths, SettledBlocksOfAnyLengthMatchTheRampPath)
{
    for (const auto channels : { 1, 2 })
    {
        ChainHarness settled, ramping;

        for (auto* harness : { &settled, &ramping })
        {
            harness->set (ParamIDs::zorDriveDb, 27.0f);
            harness->set (ParamIDs::hpfHz, 90.0f);
            harness->set (ParamIDs::lpfHz, 9000.0f);
            harness->set (ParamIDs::msDelayForPhase, 2.71f);
            // The filter placement follows the channel count, so each placement is exercised once
            // across the two passes.
            harness->set (ParamIDs::filterButton, channels == 2 ? 1.0f : 0.0f);
        }

        ramping.set (ParamIDs::channelMode, 1.0f);

        for (auto* harness : { &settled, &ramping })
            harness->prepare (48000.0, 600);

        int block = 0;

        // Lengths of 1, just below, at and just above 8 and 16, and longer odd sizes up to the
        // prepared 600. These expose any error at the edges of the short runs or in the remainder
        // after the last full run.
        for (const auto length : { 1, 7, 8, 9, 15, 16, 17, 100, 513, 600 })
        {
            if (channels == 2)
                ramping.set (ParamIDs::channelMode, block % 2 == 0 ? 0.0f : 1.0f);

            const auto input = makeNoise (channels, length, 60 + block++, 1.0f);
            EXPECT_EQ (firstDifference (run (settled, input), run (ramping, input)), -1) << channels << " channel(s), " << length;
            // The settled harness must never start a dual-mono ramp, or it would be comparing the
            // ramp path with itself.
            EXPECT_FALSE (settled.peer.dualMonoSmoother.isSmoothing());
            EXPECT_TRUE (ramping.peer.dualMonoSmoother.isSmoothing());
        }
    }
}

TEST (SignalChainPaths, LongHostBlocksAreSplitIntoPreparedPieces)
{
    // Whole processors, not just the chain, so metering and block handling are part of the
    // comparison.
    ProcessorHarness whole, pieces;

    for (auto* harness : { &whole, &pieces })
    {
        harness->set (ParamIDs::limiterButton, 1.0f);
        harness->set (ParamIDs::outputGain, 20.0f);
        harness->prepare (44100.0, 256);
        // A parameter change in the first block puts ramps across the pieces.
        harness->set (ParamIDs::zorDriveDb, 30.0f);
        harness->set (ParamIDs::zorFreq, 300.0f);
    }

    const auto input = makeNoise (2, 1000, 7);
    const auto wholeOutput = run (whole, input);

    juce::AudioBuffer<float> pieceOutput (input);
    // The 1000 samples are cut into prepared-size pieces of 256, 256, 256 and 232.
    for (int start = 0; start < 1000; start += 256)
    {
        // This buffer refers to pieceOutput's own channel data starting at start, so processing
        // the piece in place writes straight into pieceOutput.
        juce::AudioBuffer<float> piece (pieceOutput.getArrayOfWritePointers(), 2, start, std::min (256, 1000 - start));
        pieces.process (piece);
    }

    // The single 1000-sample block, larger than the prepared 256, must give exactly the same
    // audio, input peak and meter position as the prepared-size pieces.
    EXPECT_EQ (firstDifference (wholeOutput, pieceOutput), -1);
    EXPECT_EQ (testPeer (whole.processor).inputPeakLevel.load(), testPeer (pieces.processor).inputPeakLevel.load());
    EXPECT_EQ (whole.processor.meterOutPosition.load(), pieces.processor.meterOutPosition.load());
}

TEST (SignalChainPaths, NonFiniteInputSamplesBehaveExactlyLikeZeros)
{
    for (const auto bad : { notANumber, infinity, -infinity })
    {
        ChainHarness withBad, withZeros;

        for (auto* harness : { &withBad, &withZeros })
        {
            harness->set (ParamIDs::globalMix, 60.0f);
            harness->set (ParamIDs::limiterButton, 2.0f);
            harness->set (ParamIDs::msDelayForPhase, 3.0f);
            harness->prepare (48000.0, 512);
        }

        // zeros is the same noise with only the planted positions set to 0; it is not silence.
        auto input = makeNoise (2, 512, 3);
        auto zeros = input;

        for (const auto index : { 0, 17, 18, 300, 511 })
        {
            // index % 2 alternates the channel: 0, 18 and 300 go on the left, 17 and 511 on the
            // right, so 17 and 18 are neighbours in time on different channels.
            input.setSample (index % 2, index, bad);
            zeros.setSample (index % 2, index, 0.0f);
        }

        for (int block = 0; block < 2; ++block)
        {
            // In the second block both harnesses get the clean buffer. Any NaN or infinity left
            // inside the filters, delay or limiter from the first block would show here.
            const auto output = run (withBad, block == 0 ? input : zeros);
            EXPECT_EQ (firstDifference (output, run (withZeros, zeros)), -1);
            EXPECT_TRUE (allFinite (output));
        }
    }
}

TEST (SignalChainPaths, WhileAStateLoadsAudioPassesThroughSanitisedAndMetered)
{
    ProcessorHarness harness;
    // A handle on the chain inside the processor, used below to watch its amount smoother.
    SignalChainTestPeer chain (testPeer (harness.processor).signalChain);
    harness.set (ParamIDs::zorAmount, 1.0f);
    harness.prepare (48000.0, 512);
    // The flag is set after prepare, so these blocks run as if a state were being loaded.
    testPeer (harness.processor).isLoadingState.store (true);

    auto input = makeNoise (2, 512, 5, 0.25f);
    input.setSample (1, 10, notANumber);
    input.setSample (0, 20, 0.5f);
    auto expected = input;
    // Only the NaN becomes 0. Every other sample, including the planted 0.5, must come through
    // unchanged even though the amount is 1.
    expected.setSample (1, 10, 0.0f);

    EXPECT_EQ (firstDifference (run (harness, input), expected), -1);
    // The planted 0.5 is the peak that both meters must report, which shows that metering keeps
    // running during the load.
    EXPECT_FLOAT_EQ (testPeer (harness.processor).inputPeakLevel.load(), 0.5f);
    EXPECT_FLOAT_EQ (testPeer (harness.processor).outputPeakLevel.load(), 0.5f);
    EXPECT_FLOAT_EQ (harness.processor.meterOutPosition.load(), meterPositionForLevel (0.5f));
    EXPECT_TRUE (harness.processor.hostIsPlaying.load());

    // Smoothers are left alone: the amount change ramps only once the load is over.
    harness.set (ParamIDs::zorAmount, 0.0f);
    run (harness, input);
    // The amount change stays pending while loading, so no ramp has started.
    EXPECT_FALSE (chain.amountSmoother.isSmoothing());
    testPeer (harness.processor).isLoadingState.store (false);
    run (harness, input);
    // The first block after the load clears picks up the pending change and starts the ramp.
    EXPECT_TRUE (chain.amountSmoother.isSmoothing());
}

TEST (SignalChainPaths, EmptyBlocksOnlyStampTheTime)
{
    ProcessorHarness harness;
    harness.prepare (48000.0, 512);
    // The time is reset to 0 and hostIsPlaying to false, so any change made by the empty block can
    // be seen.
    testPeer (harness.processor).lastBlockTimeSeconds.store (0.0);
    harness.processor.hostIsPlaying.store (false);

    juce::AudioBuffer<float> empty (2, 0);
    harness.process (empty);

    EXPECT_GT (testPeer (harness.processor).lastBlockTimeSeconds.load(), 0.0);
    // A zero-length block stamps the time but does not mark the host as playing.
    EXPECT_FALSE (harness.processor.hostIsPlaying.load());
}

//==============================================================================
TEST (SignalChainControls, DriveSetsTheBandPassQ)
{
    struct Case { float driveDb; float q; };

    // The cases fit a Q held at 0.4 up to 12 dB and at 1.0 from 24 dB, with 18 dB at the midpoint
    // 0.7.
    for (const auto& c : { Case { 0.0f, 0.4f }, Case { 12.0f, 0.4f }, Case { 18.0f, 0.7f }, Case { 24.0f, 1.0f }, Case { 36.0f, 1.0f } })
    {
        ChainHarness harness;
        harness.set (ParamIDs::zorDriveDb, c.driveDb);
        harness.set (ParamIDs::zorFreq, 1234.0f);
        harness.prepare (48000.0, 64);
        auto buffer = makeNoise (2, 64, 1);
        harness.process (buffer);

        // The reference is JUCE's own band-pass design at the same rate and centre, with the Q
        // expected for this drive.
        const auto expected = juce::dsp::IIR::Coefficients<float> (
            juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (48000.0, 1234.0f, c.q));
        const auto& actual = harness.peer.driveBandPassCoefficients().coefficients;

        // ASSERT, not EXPECT: on a size mismatch the loop below would index past the shorter
        // array.
        ASSERT_EQ (actual.size(), expected.coefficients.size());
        for (int i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected.coefficients[i], 1.0e-6f) << "drive " << c.driveDb << " coefficient " << i;
    }
}

TEST (SignalChainControls, HighPassTurnsOnWithA40msFadeAndA20msCutoffGlide)
{
    ChainHarness harness;
    // Blocks of 441 samples are 10 ms at 44.1 kHz, so each process call advances the smoothers by
    // 10 ms. Before any change, the filter is fully off with its cutoff resting at 10 Hz.
    harness.prepare (44100.0, 441);
    EXPECT_EQ (harness.peer.hpfEnableSmoother.getCurrentValue(), 0.0f);
    EXPECT_EQ (harness.peer.hpfCutoffSmoother.getCurrentValue(), 10.0f);

    harness.set (ParamIDs::hpfHz, 100.0f);
    auto buffer = makeNoise (2, 441, 1);
    harness.process (buffer);   // 10 ms

    EXPECT_EQ (harness.peer.hpfCutoffSmoother.getTargetValue(), 100.0f);
    // The cutoff glides linearly over 882 samples (20 ms). After 441 samples it is halfway: 10 +
    // 90 × 0.5 = 55 Hz.
    EXPECT_NEAR (harness.peer.hpfCutoffSmoother.getCurrentValue(), 10.0f + 90.0f * 441.0f / 882.0f, 1.0e-3f);
    // The enable ramp takes 1764 samples (40 ms), so after 441 samples it is at 0.25.
    EXPECT_NEAR (harness.peer.hpfEnableSmoother.getCurrentValue(), 441.0f / 1764.0f, 1.0e-5f);

    // Three more 10 ms blocks bring the total to 40 ms, which ends both the glide and the fade.
    for (int block = 0; block < 3; ++block)
        harness.process (buffer);

    EXPECT_EQ (harness.peer.hpfCutoffSmoother.getCurrentValue(), 100.0f);
    EXPECT_EQ (harness.peer.hpfEnableSmoother.getCurrentValue(), 1.0f);

    // Off again: the cutoff stays where it was while the filter fades out.
    harness.set (ParamIDs::hpfHz, 0.0f);
    harness.process (buffer);
    EXPECT_EQ (harness.peer.hpfCutoffSmoother.getTargetValue(), 100.0f);
    EXPECT_EQ (harness.peer.hpfEnableSmoother.getTargetValue(), 0.0f);
}

TEST (SignalChainControls, LowPassCutoffIsCappedBelowNyquist)
{
    struct Case { double rate; float lpfHz; float cutoff; float enable; };

    // At 44.1 kHz, 20000 stays because the cap 0.49 × 44100 = 21609 is higher. At 32 kHz it drops
    // to 0.49 × 32000 = 15680. 20001 at 48 kHz counts as Off, with the cutoff kept at 20000. 5 Hz
    // is raised to the 10 Hz floor and stays on.
    for (const auto& c : { Case { 44100.0, 20000.0f, 20000.0f, 1.0f }, Case { 32000.0, 20000.0f, 15680.0f, 1.0f },
                           Case { 48000.0, 20001.0f, 20000.0f, 0.0f }, Case { 48000.0, 5.0f, 10.0f, 1.0f } })
    {
        ChainHarness harness;
        harness.set (ParamIDs::lpfHz, c.lpfHz);
        harness.prepare (c.rate, 512);
        EXPECT_EQ (harness.peer.lpfCutoffSmoother.getCurrentValue(), c.cutoff) << c.rate << " Hz, LPF " << c.lpfHz;
        EXPECT_EQ (harness.peer.lpfEnableSmoother.getCurrentValue(), c.enable);
    }
}

TEST (SignalChainControls, DelayLineIsSizedForSixMilliseconds)
{
    struct Case { double rate; int maxSamples; float sixMs; };

    // Six milliseconds is rate × 0.006 samples, rounded up for the maximum: 264.6 becomes 265 at
    // 44.1 kHz, while 288 and 576 are already whole.
    for (const auto& c : { Case { 44100.0, 265, 264.6f }, Case { 48000.0, 288, 288.0f }, Case { 96000.0, 576, 576.0f } })
    {
        ChainHarness harness;
        harness.set (ParamIDs::msDelayForPhase, 6.0f);
        harness.prepare (c.rate, 512);
        EXPECT_EQ (harness.peer.maxDelaySamples, c.maxSamples);
        EXPECT_FLOAT_EQ (harness.peer.delaySmoother.getCurrentValue(), c.sixMs);
        // The delay line holds at least 8 samples beyond that maximum.
        EXPECT_GE (harness.peer.phaseDelayLine.getMaximumDelayInSamples(), c.maxSamples + 8);
    }
}

//==============================================================================
TEST (SignalChainDelay, OneMillisecondAt48kShiftsTheWetPathBy48Samples)
{
    ChainHarness harness;
    setDistortingWet (harness);
    const auto input = makeNoise (2, 1024, 9);

    harness.prepare (48000.0, 1024);
    const auto undelayed = wetDifference (run (harness, input), input);

    harness.set (ParamIDs::msDelayForPhase, 1.0f);
    // Preparing again makes the 1 ms delay current at once, so no glide from 0 spoils the
    // sample-exact shift.
    harness.prepare (48000.0, 1024);
    EXPECT_EQ (harness.peer.delaySmoother.getCurrentValue(), 48.0f);
    const auto delayed = wetDifference (run (harness, input), input);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Nothing has reached the end of the delay yet, so the first 48 wet samples must be
        // silent.
        for (int i = 0; i < 48; ++i)
            EXPECT_NEAR (delayed.getSample (channel, i), 0.0f, 1.0e-6f);

        // After that, the wet path is the undelayed one shifted by exactly 48 samples.
        for (int i = 48; i < 1024; ++i)
            ASSERT_NEAR (delayed.getSample (channel, i), undelayed.getSample (channel, i - 48), 1.0e-6f) << i;
    }
}

TEST (SignalChainDelay, FractionalDelaysInterpolateLinearly)
{
    ChainHarness harness;
    setDistortingWet (harness);
    const auto input = makeNoise (1, 512, 11);

    harness.prepare (48000.0, 512);
    const auto undelayed = wetDifference (run (harness, input), input);

    // 0.03125 ms at 48 kHz is 1.5 samples.
    harness.set (ParamIDs::msDelayForPhase, 0.03125f);
    harness.prepare (48000.0, 512);
    EXPECT_EQ (harness.peer.delaySmoother.getCurrentValue(), 1.5f);
    const auto delayed = wetDifference (run (harness, input), input);

    // Starts at 2 so that both samples read back from the undelayed path exist.
    for (int i = 2; i < 512; ++i)
    {
        // A delay of 1.5 samples lies halfway between delays of 1 and 2, so linear interpolation
        // averages those two past wet samples.
        const auto expected = 0.5f * (undelayed.getSample (0, i - 1) + undelayed.getSample (0, i - 2));
        ASSERT_NEAR (delayed.getSample (0, i), expected, 1.0e-6f) << i;
    }
}

TEST (SignalChainDelay, PolarityFlipsTheWetPath)
{
    ChainHarness harness;
    setDistortingWet (harness);
    const auto input = makeNoise (1, 512, 12);

    harness.prepare (48000.0, 512);
    const auto normal = wetDifference (run (harness, input), input);

    harness.set (ParamIDs::wetPolarity, 1.0f);
    harness.prepare (48000.0, 512);
    const auto flipped = wetDifference (run (harness, input), input);

    // Inverting polarity negates every wet sample and leaves the dry part alone.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (flipped.getSample (0, i), -normal.getSample (0, i), 1.0e-6f);
}

//==============================================================================
// Rates at which a high HPF setting once drove the filters past Nyquist.
TEST (SignalChainRobustness, HighFilterSettingsStayFiniteAtLowSampleRates)
{
    // At all three rates a 20000 Hz setting is above Nyquist (11025, 16000 and 4000 Hz).
    for (const auto rate : { 22050.0, 32000.0, 8000.0 })
    {
        for (const auto placement : { 0.0f, 1.0f })
        {
            ChainHarness harness;
            harness.set (ParamIDs::filterButton, placement);
            harness.set (ParamIDs::hpfHz, 20000.0f);
            harness.set (ParamIDs::lpfHz, 20000.0f);
            harness.set (ParamIDs::zorFreq, 5000.0f);
            harness.prepare (rate, 512);

            // The HPF cutoff must already be capped below Nyquist right after prepare.
            EXPECT_LT (harness.peer.hpfCutoffSmoother.getCurrentValue(), 0.5f * rate);

            for (int block = 0; block < 4; ++block)
            {
                // Switching the HPF off halfway also sends the fade-out through the capped
                // filters.
                if (block == 2)
                    harness.set (ParamIDs::hpfHz, 0.0f);

                const auto output = run (harness, makeNoise (2, 512, block));
                EXPECT_TRUE (allFinite (output)) << rate << " Hz, placement " << placement << ", block " << block;
                // Finite is not enough: the output must not have collapsed to silence either.
                EXPECT_GT (output.getMagnitude (0, 512), 0.0f);
            }
        }
    }
}

TEST (SignalChainRobustness, EightKilohertzIsUsedAsIsEverywhere)
{
    ChainHarness harness;
    setDistortingWet (harness);
    const auto input = makeNoise (1, 256, 13);

    harness.prepare (8000.0, 256);
    // 6 ms at 8 kHz is 48 samples, so 8 kHz is taken as it is and not replaced by a fallback rate.
    EXPECT_EQ (harness.peer.maxDelaySamples, 48);
    const auto undelayed = wetDifference (run (harness, input), input);

    // 1 ms at 8 kHz is 8 samples in processBlock too (not 44.1).
    harness.set (ParamIDs::msDelayForPhase, 1.0f);
    harness.prepare (8000.0, 256);
    const auto delayed = wetDifference (run (harness, input), input);
    EXPECT_EQ (harness.peer.delaySmoother.getTargetValue(), 8.0f);

    for (int i = 8; i < 256; ++i)
        ASSERT_NEAR (delayed.getSample (0, i), undelayed.getSample (0, i - 8), 1.0e-6f) << i;

    // The release coefficient is exp(-1 / (rate × 0.15)), a one-pole with a 0.15 s time constant
    // at the actual 8 kHz rate.
    EXPECT_FLOAT_EQ (harness.peer.limiterReleaseSmoother.getTargetValue(), std::exp (-1.0f / (8000.0f * 0.15f)));
}

TEST (SignalChainRobustness, UnusableSampleRatesFallBackTo44100)
{
    // Zero, a rate just under 8 kHz, a negative rate and non-finite rates are all treated as
    // unusable.
    for (const auto rate : { 0.0, 7999.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        ChainHarness harness;
        harness.prepare (rate, 0);
        // 265 is the 6 ms maximum at 44.1 kHz, so every unusable rate is replaced by 44100.
        EXPECT_EQ (harness.peer.maxDelaySamples, 265) << rate;
        // A block size of 0 is replaced by 64.
        EXPECT_EQ (harness.peer.maxBlockSize, 64);

        // The 100-sample block is longer than the fallback 64, yet the output must stay finite.
        auto buffer = makeNoise (2, 100, 1);
        harness.process (buffer);
        EXPECT_TRUE (allFinite (buffer));
        EXPECT_FLOAT_EQ (harness.peer.limiterReleaseSmoother.getTargetValue(), std::exp (-1.0f / (44100.0f * 0.15f)));
    }
}

TEST (SignalChainRobustness, HugeFiniteInputLeavesNoNaNBehind)
{
    for (const auto limiter : { 0.0f, 1.0f })
    {
        for (const auto bypass : { 0.0f, 1.0f })
        {
            ChainHarness harness, reference;

            // The reference harness gets the same settings but never sees the burst, so it shows
            // how the chain should sound afterwards.
            for (auto* h : { &harness, &reference })
            {
                h->set (ParamIDs::zorDriveDb, 36.0f);
                h->set (ParamIDs::inputGain, 30.0f);
                h->set (ParamIDs::outputGain, 30.0f);
                h->set (ParamIDs::zorAmount, 1.0f);
                h->set (ParamIDs::limiterButton, limiter);
                h->set (ParamIDs::bypassOn, bypass);
                h->set (ParamIDs::hpfHz, 40.0f);
                h->set (ParamIDs::filterButton, 1.0f);
                h->prepare (48000.0, 512);
            }

            // Noise at 1e37 with ±FLT_MAX samples; the 30 dB of input gain and drive push these
            // far beyond the float range inside the chain.
            auto burst = makeNoise (2, 512, 3, 1.0e37f);
            burst.setSample (0, 5, std::numeric_limits<float>::max());
            burst.setSample (1, 6, -std::numeric_limits<float>::max());
            const auto burstOutput = run (harness, burst);
            EXPECT_TRUE (allFinite (burstOutput)) << "limiter " << limiter << ", bypass " << bypass;

            // After the burst has rung out of the filters, music sounds as usual
            // (up to the limiter, whose gain is still recovering).
            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            // 200 blocks of 512 samples at 48 kHz is about 2.1 s of silence in both harnesses, so
            // the two can converge.
            for (int block = 0; block < 200; ++block)
            {
                run (harness, silence);
                run (reference, silence);
            }

            const auto sine = makeSine (2, 512, 440.0, 48000.0);
            const auto output = run (harness, sine);
            const auto expected = run (reference, sine);
            EXPECT_TRUE (allFinite (output));

            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (output.getSample (0, i), expected.getSample (0, i), 1.0e-3f * std::max (1.0f, std::abs (expected.getSample (0, i)))) << i;
        }
    }
}

// Seconds of a low sine at every rate: the default sound stays finite, and
// each dry setting gives the input back exactly, whatever the distorted path holds.
TEST (SignalChainRobustness, EveryHostRateStaysFiniteAndDrySettingsGiveTheInputBack)
{
    struct Setting { const char* name; const char* id; float value; };
    constexpr Setting settings[] = { { "default settings", nullptr, 0.0f }, { "Bypass", ParamIDs::bypassOn, 1.0f },
                                     { "Global Mix 0", ParamIDs::globalMix, 0.0f }, { "Amount 0", ParamIDs::zorAmount, 0.0f } };
    // Its first entry is the default sound; the other three are dry settings that must give the
    // input back exactly.
    constexpr auto numSettings = std::size (settings);
    constexpr int blockSize = 512;
    constexpr double seconds = 3.0;

    for (const auto rate : hostRates)
    {
        std::array<ChainHarness, numSettings> harnesses;
        // Holds the first failing sample for each setting, with -1 meaning none so far.
        std::array<juce::int64, numSettings> firstBadSample;
        firstBadSample.fill (-1);

        for (size_t s = 0; s < numSettings; ++s)
        {
            if (settings[s].id != nullptr)
                harnesses[s].set (settings[s].id, settings[s].value);

            harnesses[s].prepare (rate, blockSize);
        }

        juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
        // Three seconds in samples; at 1.536 MHz that is 4,608,000 samples, or 9000 blocks.
        const auto numSamples = static_cast<juce::int64> (rate * seconds);

        for (juce::int64 start = 0; start < numSamples; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = lowSineSample (start + i, rate);
                input.setSample (0, i, x);
                // The right channel is the left one inverted and halved, so the two channels
                // differ.
                input.setSample (1, i, -0.5f * x);
            }

            for (size_t s = 0; s < numSettings; ++s)
            {
                // Once a setting has failed it is skipped, which keeps its first failure and saves
                // time at high rates.
                if (firstBadSample[s] >= 0)
                    continue;

                // Processing is in place, so each setting needs a fresh copy of the input.
                for (int channel = 0; channel < 2; ++channel)
                    output.copyFrom (channel, 0, input, channel, 0, blockSize);

                harnesses[s].process (output);
                const auto dry = settings[s].id != nullptr;
                // Dry settings must match the input exactly; the default sound only has to stay
                // finite.
                const auto bad = dry ? firstDifference (output, input) : firstNonFinite (output);

                if (bad >= 0)
                    firstBadSample[s] = start + bad;
            }
        }

        for (size_t s = 0; s < numSettings; ++s)
            EXPECT_EQ (firstBadSample[s], -1) << rate << " Hz, " << settings[s].name << ": "
                                              << (settings[s].id != nullptr ? "not the input" : "not finite") << " from "
                                              << static_cast<double> (firstBadSample[s]) / rate << " s";
    }
}

// Each fixed stage on its own, the band-pass at its lowest centre and widest
// Q: none may drift at any rate, and all three block DC, so a low sine leaves
// them with a mean of zero.
TEST (SignalChainRobustness, FixedStagesStayStableAndBlockDcAtEveryHostRate)
{
    for (const auto rate : hostRates)
    {
        ChainHarness harness;
        // The band-pass goes to its lowest centre and drive to 0 dB, which gives the widest Q per
        // the drive table above.
        harness.set (ParamIDs::zorFreq, Params::zorFreq.minimum);
        harness.set (ParamIDs::zorDriveDb, 0.0f);
        harness.prepare (rate, 512);

        const std::pair<const char*, SignalChainTestPeer::FixedStage*> stages[] = {
            { "20 Hz high-pass", &harness.peer.lowCutStage },
            { "12 Hz high-pass", &harness.peer.subCutStage },
            { "30 Hz band-pass", &harness.peer.driveBandPass },
        };

        // Two seconds to settle, then the mean of the third.
        const auto second = static_cast<juce::int64> (rate);

        // Each stage is run directly, sample by sample, on channel 0 only, outside the rest of the
        // chain.
        for (const auto& [name, stage] : stages)
        {
            juce::int64 firstNonFiniteSample = -1;
            double lastSecondSum = 0.0;

            // The loop ends at the first non-finite output, so that sample is the one reported.
            for (juce::int64 i = 0; i < 3 * second && firstNonFiniteSample < 0; ++i)
            {
                const double y = stage->processSample (0, lowSineSample (i, rate));

                if (! std::isfinite (y))
                    firstNonFiniteSample = i;

                // Only the third second is summed; the first two let the stage settle.
                if (i >= 2 * second)
                    lastSecondSum += y;
            }

            EXPECT_EQ (firstNonFiniteSample, -1) << rate << " Hz, " << name;
            // The input averages to zero over whole periods, so any mean left over is DC that the
            // stage lets through or produces.
            EXPECT_NEAR (lastSecondSum / static_cast<double> (second), 0.0, 1.0e-6) << rate << " Hz, " << name << " lets DC through";
        }
    }
}

TEST (SignalChainRobustness, NonFiniteFilterValuesCountAsOff)
{
    ChainHarness off;
    off.prepare (48000.0, 512);
    const auto input = makeNoise (2, 512, 21);
    // The expected result is the default harness, which has both filters off.
    const auto expected = run (off, input);

    for (const auto bad : { notANumber, infinity, -infinity })
    {
        ChainHarness harness;
        harness.set (ParamIDs::hpfHz, bad);
        harness.set (ParamIDs::lpfHz, bad);
        harness.prepare (48000.0, 512);
        // A non-finite cutoff at prepare leaves the filter fully off at once, not fading.
        EXPECT_EQ (harness.peer.hpfEnableSmoother.getCurrentValue(), 0.0f);
        EXPECT_EQ (harness.peer.lpfEnableSmoother.getCurrentValue(), 0.0f);
        EXPECT_EQ (firstDifference (run (harness, input), expected), -1) << bad;
    }

    // Changing to a bad value while running fades the filters out as Off does.
    ChainHarness running;
    running.set (ParamIDs::hpfHz, 200.0f);
    running.set (ParamIDs::lpfHz, 2000.0f);
    running.prepare (48000.0, 512);
    // Bad values set after prepare, while the filters are running.
    running.set (ParamIDs::hpfHz, infinity);
    running.set (ParamIDs::lpfHz, -infinity);
    run (running, input);
    EXPECT_EQ (running.peer.hpfEnableSmoother.getTargetValue(), 0.0f);
    EXPECT_EQ (running.peer.lpfEnableSmoother.getTargetValue(), 0.0f);
    // The cutoff targets keep their last valid values and do not follow the bad ones.
    EXPECT_EQ (running.peer.hpfCutoffSmoother.getTargetValue(), 200.0f);
    EXPECT_EQ (running.peer.lpfCutoffSmoother.getTargetValue(), 2000.0f);
}

//==============================================================================
TEST (SignalChainSaturation, SaturationIsTheNearestFloatToTanh)
{
    int differing = 0;

    for (int i = -250000; i <= 250000; ++i)
    {
        // Steps of 1e-4 on multiples of 3 and 3.7e-5 otherwise cover ±25 and ±9.25 with many
        // distinct values.
        const auto x = static_cast<float> (i) * 1.0e-4f * (i % 3 == 0 ? 1.0f : 0.37f);
        const auto expected = static_cast<float> (std::tanh (static_cast<double> (x)));
        const auto actual = saturate (x);

        // Each result may be at most one float step away from double-precision tanh rounded to
        // float; nextafter towards 2 gives the gap just above expected.
        ASSERT_LE (std::abs (actual - expected), std::abs (std::nextafter (expected, 2.0f) - expected)) << x;
        differing += actual != expected ? 1 : 0;
    }

    // Fewer than 5 of the 500001 inputs may differ from the rounded value at all.
    EXPECT_LT (differing, 5);

    // Exact matches are required for tiny inputs, for values just either side of 1e-3, and for
    // large values up to FLT_MAX.
    for (const auto x : { 1.0e-30f, 1.0e-8f, 9.99e-4f, 1.001e-3f, 20.5f, 1.0e30f, std::numeric_limits<float>::max() })
    {
        EXPECT_EQ (saturate (x), static_cast<float> (std::tanh (static_cast<double> (x)))) << x;
        // The curve must be exactly odd for every one of these inputs.
        EXPECT_EQ (saturate (-x), -saturate (x)) << x;
    }

    EXPECT_EQ (saturate (0.0f), 0.0f);
}
