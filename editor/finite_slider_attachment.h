#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Keeps a slider and a parameter in step, as the framework's slider
    attachment does, but never hands the slider a value that is not a finite
    number.

    A host may send a parameter NaN (the VST3 client passes it on unfiltered,
    and tells the parameter's listeners even when the parameter itself refuses
    it). A slider given NaN never settles: its value object sees NaN differ
    from itself and posts the change again, for ever. Such a value is ignored
    here: the slider keeps showing the last value it had. */
class FiniteSliderAttachment : private juce::Slider::Listener
{
public:
    FiniteSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Slider& slider);
    ~FiniteSliderAttachment() override;

private:
    void setValue (float newValue);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiniteSliderAttachment)
};
