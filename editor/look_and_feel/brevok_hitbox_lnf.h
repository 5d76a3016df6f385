#pragma once

#include "editor/look_and_feel/palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the info-panel toggle's hit area as a dark rounded shade that follows the
    button's hover fade, and no text. */
class BrevokHitboxLNF : public juce::LookAndFeel_V4
{
public:
    BrevokHitboxLNF() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;

    /** The shade colour for a hover amount 0..1 (alpha = amount x 0.8). */
    static juce::Colour shadeColourFor (float amount);

    static constexpr juce::uint32 shadeColour = Palette::ink;
    static constexpr float cornerSize = 12.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevokHitboxLNF)
};
