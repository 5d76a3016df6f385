/*
 * Hides the value box and re-reads Shift on every drag to switch between normal and fine
 * sensitivity.
 */
#include "editor/widgets/interactive_slider.h"

InteractiveSlider::InteractiveSlider()
{
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineDragPixels : dragPixels);
    juce::Slider::mouseDrag (e);
}
