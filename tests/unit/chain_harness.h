#pragma once

#include "processor/plugin_processor.h"

#include <gtest/gtest.h>

#include <cmath>

// A processor driven the way a host drives it, with parameter values written
// straight into the raw values the audio path reads (so tests can also feed
// values no parameter would hand out, such as NaN).
struct ChainHarness
{
    ZorAudioProcessor processor;
    juce::MidiBuffer midi;

    void set (const char* parameterId, float value)
    {
        auto* raw = processor.apvts.getRawParameterValue (parameterId);
        ASSERT_NE (raw, nullptr) << parameterId;
        raw->store (value);
    }

    void prepare (double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    // Amount 0, mix 100 %, both trims 0 dB and the limiter Off: the output is the input.
    void setTransparent()
    {
        set (ParamIDs::zorAmount, 0.0f);
        set (ParamIDs::globalMix, 100.0f);
        set (ParamIDs::inputGain, 0.0f);
        set (ParamIDs::outputGain, 0.0f);
        set (ParamIDs::limiterButton, 0.0f);
    }
};

inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude = 0.5f)
{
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

    for (int i = fromSample; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (! (a.getSample (channel, i) == b.getSample (channel, i)))
                return i;

    return -1;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
