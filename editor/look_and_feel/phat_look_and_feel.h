#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's own look-and-feel: large rotary sliders are the embedded knob bitmap
    rotated to the slider position, and fonts without a typeface get the embedded faces. */
class PhatLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PhatLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    /** The rotation, scale and centring that draw an iw x ih knob image in the box. */
    static juce::AffineTransform getKnobTransform (int x, int y, int width, int height,
                                                   int imageWidth, int imageHeight, float angle);

    juce::Image knobImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhatLookAndFeel)
};
