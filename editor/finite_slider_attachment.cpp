/*
 * Binds a slider to a parameter through a ParameterAttachment. Parameter changes arrive in
 * setValue, which drops non-finite values and sets the slider with the echo suppressed. Slider
 * moves go back through sliderValueChanged, with drags wrapped as gestures. The constructor sets
 * the slider's text conversion, double-click default and range from the parameter before
 * sendInitialUpdate, so the first value lands on the final range.
 */
#include "editor/finite_slider_attachment.h"

#include <cmath>

namespace
{
// The parameter's range in the slider's terms, with the parameter's own
// mapping, skew and snapping.
juce::NormalisableRange<double> sliderRangeFor (const juce::RangedAudioParameter& parameter)
{
    auto range = parameter.getNormalisableRange();

    // withBounds works on its own copy of the parameter's range and swaps in whatever start and
    // end the slider passes, so every conversion uses the parameter's own mapping at those bounds.
    auto withBounds = [range] (double start, double end) mutable -> juce::NormalisableRange<float>&
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return range;
    };

    juce::NormalisableRange<double> sliderRange {
        static_cast<double> (range.start), static_cast<double> (range.end),
        [withBounds] (double start, double end, double normalised) mutable
        { return static_cast<double> (withBounds (start, end).convertFrom0to1 (static_cast<float> (normalised))); },
        [withBounds] (double start, double end, double value) mutable
        { return static_cast<double> (withBounds (start, end).convertTo0to1 (static_cast<float> (value))); },
        [withBounds] (double start, double end, double value) mutable
        { return static_cast<double> (withBounds (start, end).snapToLegalValue (static_cast<float> (value))); }
    };

    // interval, skew and symmetricSkew are copied so the slider snaps and skews as the parameter
    // does.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    return sliderRange;
}

juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    auto* parameter = state.getParameter (parameterId);
    jassert (parameter != nullptr);   // callers bind only IDs of the layout
    return *parameter;
}
} // namespace

FiniteSliderAttachment::FiniteSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                                juce::Slider& sliderToUse)
    : slider (sliderToUse),
      attachment (parameterOf (state, parameterId), [this] (float value) { setValue (value); }, state.undoManager)
{
    auto& parameter = parameterOf (state, parameterId);

    // Text is parsed and printed by the parameter, converting between the slider's plain values
    // and the parameter's 0..1 values; the lambdas keep a reference to the parameter, so it must
    // outlive the slider.
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    { return static_cast<double> (parameter.convertFrom0to1 (parameter.getValueForText (text))); };
    slider.textFromValueFunction = [&parameter] (double value)
    { return parameter.getText (parameter.convertTo0to1 (static_cast<float> (value)), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeFor (parameter));

    attachment.sendInitialUpdate();
    slider.valueChanged();
    // The listener is added last, so setting the initial value never sends it back to the
    // parameter.
    slider.addListener (this);
}

FiniteSliderAttachment::~FiniteSliderAttachment()
{
    slider.removeListener (this);
}

void FiniteSliderAttachment::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    // While the slider is set, ignoreCallbacks stays true so sliderValueChanged does not echo the
    // value back; ScopedValueSetter restores it on exit.
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    slider.setValue (newValue, juce::sendNotificationSync);
}

void FiniteSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture (static_cast<float> (slider.getValue()));
}
