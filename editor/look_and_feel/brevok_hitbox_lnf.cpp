/*
 * Paints button hit areas as a shade. A panel toggle hitbox fades with its own hoverAmount, while
 * other buttons show the full shade only when hovered or pressed. No text is drawn.
 */
#include "editor/look_and_feel/brevok_hitbox_lnf.h"

#include "editor/animation_helpers.h"
#include "editor/widgets/panel_toggle_hitbox_button.h"

#include <cmath>

juce::Colour BrevokHitboxLNF::shadeColourFor (float amount)
{
    // The amount is scaled by 0.8 before alphaByte, so a full hover of 1 draws the shade at 80%
    // opacity.
    return juce::Colour (shadeColour).withAlpha (alphaByte (amount * 0.8f));
}

void BrevokHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    float amount = 0.0f;

    if (auto* hitbox = dynamic_cast<BrevokPanelToggleHitboxButton*> (&button))
    {
        amount = hitbox->hoverAmount;
        // The negated comparison also returns for NaN, so an invalid hover amount paints nothing;
        // 0.001 or less counts as no hover.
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
