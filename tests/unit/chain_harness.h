/*
 * Test helpers for the signal chain. SignalChainTestPeer binds references to the chain's private
 * state. ChainHarness feeds the chain from its own atomic raw values, and ProcessorHarness writes
 * into a whole processor's raw parameter values. Both share the transparent setting through a CRTP
 * base. The last helpers build noise and sine buffers and compare buffers sample by sample. A
 * harness is used in this order: set values, prepare once, then process each block, with settings
 * read again from the raw values on every call.
 */
#pragma once

#include "processor/plugin_processor.h"
#include "processor/signal_chain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

// Reaches into the chain's state for the tests.
struct SignalChainTestPeer
{
    explicit SignalChainTestPeer (SignalChain& c) : chain (c) {}

    // Declared before the reference members below, which are bound from it in declaration order;
    // placed after them, they would be bound through a reference not yet set.
    SignalChain& chain;

    int& maxBlockSize { chain.maxBlockSize };
    int& maxDelaySamples { chain.maxDelaySamples };
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>& phaseDelayLine { chain.phaseDelayLine };

    juce::SmoothedValue<float>& activeSmoother { chain.activeSmoother };
    juce::SmoothedValue<float>& amountSmoother { chain.amountSmoother };
    juce::SmoothedValue<float>& delaySmoother { chain.delaySmoother };
    juce::SmoothedValue<float>& dualMonoSmoother { chain.dualMonoSmoother };
    juce::SmoothedValue<float>& hpfCutoffSmoother { chain.hpfCutoffSmoother };
    juce::SmoothedValue<float>& hpfEnableSmoother { chain.hpfEnableSmoother };
    juce::SmoothedValue<float>& lpfCutoffSmoother { chain.lpfCutoffSmoother };
    juce::SmoothedValue<float>& lpfEnableSmoother { chain.lpfEnableSmoother };
    juce::SmoothedValue<float>& limiterEnableSmoother { chain.limiterEnableSmoother };
    juce::SmoothedValue<float>& limiterReleaseSmoother { chain.limiterReleaseSmoother };

    float& limiterGainLeft { chain.limiterGainLeft };
    float& limiterGainRight { chain.limiterGainRight };
    float& limiterGainLinked { chain.limiterGainLinked };
    int& limiterMode { chain.limiterMode };
    int& appliedChannelMode { chain.appliedChannelMode };

    // The fixed stages, for tests that run one of them on its own.
    using FixedStage = decltype (SignalChain::lowCutStage);
    // These three share the type of lowCutStage; a test that processes through them changes the
    // live filter state of the chain itself.
    FixedStage& lowCutStage { chain.lowCutStage };
    FixedStage& subCutStage { chain.subCutStage };
    FixedStage& driveBandPass { chain.driveBandPass };

    // Returns a reference to the object the coefficients pointer currently points at, so it
    // reflects the chain's own coefficients and not a copy.
    const auto& driveBandPassCoefficients() const { return *chain.driveBandPass.coefficients; }

    // Runs one sample pair through the limiter; left and right are rewritten in place, and right
    // is passed even when hasRight is false.
    void processLimiterSample (const LimiterBlockSettings& settings, float& left, float& right, bool hasRight,
                               float releaseCoefficient, float dualMonoAmount, float enable) noexcept
    {
        chain.processLimiterSample (settings, left, right, hasRight, releaseCoefficient, dualMonoAmount, enable);
    }

    void handOverLimiterChannels (int dual) noexcept { chain.handOverLimiterChannels (dual); }
};

// Amount 0, mix 100 %, both trims 0 dB and the limiter Off: the output is the input.
template <typename Harness>
struct TransparentSetting
{
    void setTransparent()
    {
        // The cast works only when Harness derives from TransparentSetting<Harness> and has
        // set(const char*, float).
        auto& harness = static_cast<Harness&> (*this);
        harness.set (ParamIDs::zorAmount, 0.0f);
        harness.set (ParamIDs::globalMix, 100.0f);
        harness.set (ParamIDs::inputGain, 0.0f);
        harness.set (ParamIDs::outputGain, 0.0f);
        harness.set (ParamIDs::limiterButton, 0.0f);
    }
};

// The signal chain driven the way the processor drives it: parameter values
// are written straight into raw values and read once per block (so tests can
// also feed values no parameter would hand out, such as NaN).
class ChainHarness : public TransparentSetting<ChainHarness>
{
public:
    ChainHarness()
    {
        // Each raw value starts at its default, and the pointer to member wires the matching
        // ParameterValuePointers field to that atomic, so readChainSettings reads what set wrote.
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            values[i].store (parameters[i].defaultValue);
            pointers.*(parameters[i].pointer) = &values[i];
        }
    }

    SignalChain chain;
    SignalChainTestPeer peer { chain };

    void set (const char* parameterId, float value)
    {
        // Linear search by id. The first match stores the value and returns.
        for (size_t i = 0; i < parameters.size(); ++i)
            if (juce::String (parameters[i].id) == parameterId)
                return values[i].store (value);

        // FAIL returns from set only; the calling test goes on with the value unchanged.
        FAIL() << "no parameter " << parameterId;
    }

    // As prepareToPlay with the host's rate and block size.
    void prepare (double rate, int blockSize)
    {
        // Kept so that process hands the chain the same rate. Before prepare it is 0, and
        // usableSampleRate receives that 0.
        sampleRate = rate;
        chain.prepare (rate, blockSize, readChainSettings (pointers));
    }

    // As processBlock: channels 0 and 1 at the rate the host set.
    void process (juce::AudioBuffer<float>& buffer)
    {
        // A mono buffer passes null as the right channel, and channels past 1 are never processed.
        // Settings are read per call, so a set between blocks applies from the next block.
        chain.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                       buffer.getNumSamples(), usableSampleRate (sampleRate), readChainSettings (pointers));
    }

private:
    struct Parameter
    {
        const char* id;
        float defaultValue;
        std::atomic<float>* ParameterValuePointers::* pointer;
    };

    // Entry i pairs with values[i], so both arrays must keep the same length of 14. The switches
    // default to 0.
    const std::array<Parameter, 14> parameters { {
        { ParamIDs::bypassOn, 0.0f, &ParameterValuePointers::bypassOnValue },
        { ParamIDs::inputGain, Params::inputGain.defaultValue, &ParameterValuePointers::inputGainValue },
        { ParamIDs::outputGain, Params::outputGain.defaultValue, &ParameterValuePointers::outputGainValue },
        { ParamIDs::zorDriveDb, Params::zorDriveDb.defaultValue, &ParameterValuePointers::zorDriveDbValue },
        { ParamIDs::zorFreq, Params::zorFreq.defaultValue, &ParameterValuePointers::zorFreqValue },
        { ParamIDs::zorAmount, Params::zorAmount.defaultValue, &ParameterValuePointers::zorAmountValue },
        { ParamIDs::limiterButton, 0.0f, &ParameterValuePointers::limiterButtonValue },
        { ParamIDs::channelMode, 0.0f, &ParameterValuePointers::channelModeValue },
        { ParamIDs::hpfHz, Params::hpfHz.defaultValue, &ParameterValuePointers::hpfHzValue },
        { ParamIDs::lpfHz, Params::lpfHz.defaultValue, &ParameterValuePointers::lpfHzValue },
        { ParamIDs::filterButton, 0.0f, &ParameterValuePointers::filterButtonValue },
        { ParamIDs::wetPolarity, 0.0f, &ParameterValuePointers::wetPolarityValue },
        { ParamIDs::msDelayForPhase, Params::msDelayForPhase.defaultValue, &ParameterValuePointers::msDelayForPhaseValue },
        { ParamIDs::globalMix, Params::globalMix.defaultValue, &ParameterValuePointers::globalMixValue },
    } };

    std::array<std::atomic<float>, 14> values;
    ParameterValuePointers pointers;
    double sampleRate = 0.0;
};

// A whole processor driven the way a host drives it, for what lies around the
// chain (meters, block splitting, state loads), with parameter values written
// straight into the raw values the audio path reads.
struct ProcessorHarness : TransparentSetting<ProcessorHarness>
{
    ZorAudioProcessor processor;
    juce::MidiBuffer midi;

    void set (const char* parameterId, float value)
    {
        // A null pointer means the processor has no parameter with this id; ASSERT_NE then returns
        // from set only.
        auto* raw = processor.apvts.getRawParameterValue (parameterId);
        ASSERT_NE (raw, nullptr) << parameterId;
        raw->store (value);
    }

    void prepare (double sampleRate, int blockSize)
    {
        // Called before prepareToPlay so the processor already reports the host's rate and block
        // size while it prepares.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }
};

inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude = 0.5f)
{
    // The same seed gives the same buffer. Each sample lies in [-amplitude, amplitude): with
    // nextFloat 0.25 and amplitude 0.5, the sample is 0.5 * (0.5 - 1) = -0.25.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    // Every channel gets the same sine, starting at phase 0. At 1000 Hz and 48000 Hz, sample 12 is
    // a quarter period in (2π·1000·12/48000 = π/2), so it equals the amplitude.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

    return buffer;
}

// Index of the first sample where the two buffers differ (as floats), or -1.
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int fromSample = 0)
{
    EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
    EXPECT_EQ (a.getNumSamples(), b.getNumSamples());

    // The scan goes sample by sample across all channels, so the result is the earliest differing
    // index on any channel. The negated == counts NaN against NaN as a difference.
    for (int i = fromSample; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (! (a.getSample (channel, i) == b.getSample (channel, i)))
                return i;

    return -1;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    // Returns false at the first NaN or infinity on any channel; an empty buffer gives true.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
