#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle button drawn as an image (the bypass footswitch). Every click flips the
    toggle state; it never takes keyboard focus. It can be told to draw only while
    pressed, so that at rest the picture behind it shows through. */
class ToggleImageButton : public juce::Button
{
public:
    explicit ToggleImageButton (const juce::String& name);

    /** Sets the image for the on state; it also becomes the off image while none is set. */
    void setOnImage (const juce::Image& image);
    void setDrawOnlyWhenDown (bool shouldDrawOnlyWhenDown);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    static constexpr float pressedOpacity = 0.85f;

    juce::Image onImage;
    juce::Image offImage;
    bool drawOnlyWhenDown = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};
