#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZorAudioProcessor;

// The plug-in window: a fixed 512 x 528 pedal.
class ZorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int editorWidth = 512;
    static constexpr int editorHeight = 528;

    explicit ZorAudioProcessorEditor (ZorAudioProcessor& p);
    ~ZorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    ZorAudioProcessor& audioProcessor;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorAudioProcessorEditor)
};
