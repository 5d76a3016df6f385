#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The text a parameter's real-world value is compared by when deciding whether
// a slot differs from its baseline: a change too small to show does not count.
juce::String valueTextForComparison (const juce::String& id, double realValue);

// One step of the dirty test: whether the normalised values a and b of the
// parameter id show the same text (or, for an unknown id, are within 1e-6).
bool parameterValuesMatch (juce::AudioProcessorValueTreeState& state, const juce::String& id, float a, float b);
