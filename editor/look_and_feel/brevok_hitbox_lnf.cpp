#include "editor/look_and_feel/brevok_hitbox_lnf.h"

#include "editor/widgets/panel_toggle_hitbox_button.h"

#include <cmath>

juce::Colour BrevokHitboxLNF::shadeColourFor (float amount)
{
    const auto alpha = amount * 0.8f;
    juce::uint8 alphaByte = 0;

    if (alpha >= 1.0f)
        alphaByte = 255;
    else if (alpha > 0.0f)
        alphaByte = static_cast<juce::uint8> (std::lround (alpha * 255.0f));

    return juce::Colour (shadeColour).withAlpha (alphaByte);
}

void BrevokHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    float amount = 0.0f;

    if (auto* hitbox = dynamic_cast<BrevokPanelToggleHitboxButton*> (&button))
    {
        amount = hitbox->hoverAmount;
        if (! (amount > 0.001f))
            return;
    }
    else
    {
        if (! (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown))
            return;
        amount = 1.0f;
    }

    g.setColour (shadeColourFor (amount));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (button.getWidth()),
                            static_cast<float> (button.getHeight()), cornerSize);
}

void BrevokHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
