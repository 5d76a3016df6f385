#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's knob: a plain slider without a value box whose drag sensitivity
    switches to a fine mode while Shift is held. Drawing comes from the slider's
    look-and-feel. */
class InteractiveSlider : public juce::Slider
{
public:
    InteractiveSlider();

    /** Picks the sensitivity from Shift on every drag event, then lets the slider
        handle the drag. The travel is always measured from mouse-down, so changing
        Shift mid-drag rescales the whole travel. */
    void mouseDrag (const juce::MouseEvent& e) override;

    int dragPixels = 500;       // full range in a normal drag
    int fineDragPixels = 4000;  // full range while Shift is held

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
