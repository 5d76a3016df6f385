#pragma once

#include "editor/look_and_feel/palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The small knobs: a flat light disc with a dark dot whose travel is centred on
    straight up. */
class BrevokWhiteSmallKnobVectorLNF : public juce::LookAndFeel_V4
{
public:
    BrevokWhiteSmallKnobVectorLNF() = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    static constexpr juce::uint32 discColour = Palette::lightFill;
    static constexpr juce::uint32 dotColour = Palette::panel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevokWhiteSmallKnobVectorLNF)
};

/** The one small-knob look-and-feel of the process; it outlives every editor. Made on
    first use rather than during static initialisation, where the framework's
    start-up checks would object. */
BrevokWhiteSmallKnobVectorLNF& whiteSmallKnobLookAndFeel();
