#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A transparent read-out over one of the small knobs: it shows the knob's short
    label at rest and the knob's value while it is dragged, holds the value for a
    moment after the drag and then cross-fades back to the label. Mouse events pass
    through to the knob underneath. */
class SmallKnobTextOverlay : public juce::Component
{
public:
    enum State
    {
        idle = 0,
        showing = 1,
        released = 2,
        fading = 3
    };

    SmallKnobTextOverlay();
    ~SmallKnobTextOverlay() override;

    /** knob is not owned; percentMode 1 shows the value as a whole percentage. */
    void configure (juce::Slider* knobToShow, const juce::String& labelText, int percentModeFlag);

    void showValue();
    void refreshValue();
    void releaseValue (juce::uint32 nowMs);
    void tick (juce::uint32 nowMs);

    juce::String getValueText() const;

    void paint (juce::Graphics& g) override;

    static constexpr juce::uint32 holdMs = 1500;
    static constexpr juce::uint32 fadeMs = 150;
    static constexpr float drawThreshold = 0.001f;
    static constexpr float textHeight = 16.0f;

    juce::Slider* knob = nullptr;
    juce::String label;
    juce::String valueText;
    int percentMode = 0;
    int state = idle;
    float valueAlpha = 0.0f;
    juce::uint32 releaseMs = 0;
    juce::uint32 fadeStartMs = 0;
    float fadeStartAlpha = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallKnobTextOverlay)
};
