/*
 * Draws a small knob as a filled disc with a dot orbiting inside it; whiteSmallKnobLookAndFeel
 * creates one shared instance on first use.
 */
#include "editor/look_and_feel/brevok_white_small_knob_vector_lnf.h"

void BrevokWhiteSmallKnobVectorLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                      juce::Slider&)
{
    const auto d = static_cast<float> (juce::jmin (width, height));
    const auto r = d * 0.5f;
    const auto cx = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto cy = static_cast<float> (y) + static_cast<float> (height) * 0.5f;

    g.setColour (juce::Colour (discColour));
    g.fillEllipse (cx - r, cy - r, d, d);

    // The angle is the position's rotary angle minus the middle of the rotary range, less a
    // quarter turn. A centred slider gives -pi/2, which puts the dot straight up, since screen y
    // grows downward.
    const auto a = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle)
                 - (rotaryStartAngle + rotaryEndAngle) * 0.5f - 1.5707964f;
    // The dot's radius is an eighth of the knob radius and its centre sits at 0.625 of it, so the
    // dot's outer edge reaches 0.75 of the way out.
    const auto dotRadius = r * 0.125f;
    const auto orbit = r * 0.625f;

    g.setColour (juce::Colour (dotColour));
    g.fillEllipse (cx + std::cos (a) * orbit - dotRadius, cy + std::sin (a) * orbit - dotRadius,
                   r * 0.25f, r * 0.25f);
}

BrevokWhiteSmallKnobVectorLNF& whiteSmallKnobLookAndFeel()
{
    static BrevokWhiteSmallKnobVectorLNF instance;
    return instance;
}
