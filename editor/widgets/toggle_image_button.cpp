/*
 * An image button that flips its toggle state on click. It draws the image for the current state,
 * falling back to the other image when one is missing, and can draw nothing except while pressed.
 */
#include "editor/widgets/toggle_image_button.h"

ToggleImageButton::ToggleImageButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

void ToggleImageButton::setOnImage (const juce::Image& image)
{
    onImage = image;

    // Filling the off image too means a single-image button still draws in both states.
    if (offImage.isNull())
        offImage = image;

    repaint();
}

void ToggleImageButton::setDrawOnlyWhenDown (bool shouldDrawOnlyWhenDown)
{
    drawOnlyWhenDown = shouldDrawOnlyWhenDown;
    repaint();
}

void ToggleImageButton::paintButton (juce::Graphics& g, bool /*shouldDrawButtonAsHighlighted*/, bool shouldDrawButtonAsDown)
{
    if (drawOnlyWhenDown && ! shouldDrawButtonAsDown)
        return;

    const bool on = getToggleState();
    const juce::Image* image = on ? &onImage : &offImage;

    if (image->isNull())
        image = on ? &offImage : &onImage;

    // With neither image set, nothing is drawn.
    if (image->isNull())
        return;

    g.setOpacity (shouldDrawButtonAsDown ? pressedOpacity : 1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // fillDestination stretches the image to the button's bounds without keeping its proportions.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                               .getTransformToFit (image->getBounds().toFloat(), getLocalBounds().toFloat());
    g.drawImageTransformed (*image, transform, false);
}
