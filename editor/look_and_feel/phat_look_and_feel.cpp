/*
 * Draws rotary sliders as a rotated, scaled bitmap and resolves fonts to the embedded typefaces.
 * The constructor makes the typefaces and loads the knob image. drawRotarySlider turns the slider
 * position into an angle and passes it, together with the box and the image size, to
 * getKnobTransform. When no usable image loaded, it uses the base class drawing instead.
 */
#include "editor/look_and_feel/phat_look_and_feel.h"

#include "editor/look_and_feel/fonts.h"
#include "processor/embedded_resources.h"

PhatLookAndFeel::PhatLookAndFeel()
{
    preloadEmbeddedTypefaces();
    knobImage = juce::ImageCache::getFromMemory (ZorBinaryData::QAT_PEDALS_OD_KNOB_png,
                                                 ZorBinaryData::QAT_PEDALS_OD_KNOB_pngSize);
}

juce::Typeface::Ptr PhatLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    preloadEmbeddedTypefaces();

    // findEmbeddedTypeface can still give null when the matched face's data was rejected. In that
    // case the Medium face is tried, and it may itself be null.
    if (auto typeface = findEmbeddedTypeface (font))
        return typeface;

    return getMontserratMediumTypeface();
}

juce::AffineTransform PhatLookAndFeel::getKnobTransform (int x, int y, int width, int height,
                                                         int imageWidth, int imageHeight, float angle)
{
    const auto iw = static_cast<float> (imageWidth);
    const auto ih = static_cast<float> (imageHeight);
    // A uniform scale fits the whole image in the box; e.g. a 100x100 image in a 50x80 box gives s
    // = 0.5, and the 30 spare pixels of height are split evenly above and below.
    const auto s = juce::jmin (static_cast<float> (width) / iw, static_cast<float> (height) / ih);

    // The image is rotated about its own centre first, so the knob turns in place, and is then
    // scaled and centred in the box.
    return juce::AffineTransform::rotation (angle, iw * 0.5f, ih * 0.5f)
        .scaled (s)
        .translated (static_cast<float> (x) + (static_cast<float> (width) - s * iw) * 0.5f,
                     static_cast<float> (y) + (static_cast<float> (height) - s * ih) * 0.5f);
}

void PhatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                        juce::Slider& slider)
{
    if (! knobImage.isValid() || knobImage.getWidth() <= 0 || knobImage.getHeight() <= 0)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos,
                                                rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    // Linear interpolation between the start and end angles, with sliderPos running 0..1.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto transform = getKnobTransform (x, y, width, height,
                                             knobImage.getWidth(), knobImage.getHeight(), angle);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (knobImage, transform, false);
}
