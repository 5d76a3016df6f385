/*
 * An invisible text button whose hover amount fades toward 1 on enter and mouse-down and toward 0
 * on exit. Each event forwards to the base button first, so clicks still toggle as usual. The fade
 * only advances when the editor calls tickAnimation() with the millisecond counter.
 */
#include "editor/widgets/panel_toggle_hitbox_button.h"

#include "editor/animation_helpers.h"

BrevokPanelToggleHitboxButton::BrevokPanelToggleHitboxButton (const juce::String& name)
    : juce::TextButton (name)
{
}

BrevokPanelToggleHitboxButton::~BrevokPanelToggleHitboxButton() = default;

void BrevokPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    startHoverFade (1.0f);
}

void BrevokPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    startHoverFade (0.0f);
}

void BrevokPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    // Pressing restarts the fade toward full highlight, which keeps the highlight on if a fade-out
    // was running.
    startHoverFade (1.0f);
}

void BrevokPanelToggleHitboxButton::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
}

void BrevokPanelToggleHitboxButton::startHoverFade (float target)
{
    hoverStart = hoverAmount;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    hoverAnimating = true;
}

void BrevokPanelToggleHitboxButton::tickAnimation (juce::uint32 now)
{
    if (! hoverAnimating)
        return;

    // Elapsed time over 150 ms; the fade starts from wherever hoverAmount was, so a reversal
    // mid-fade does not jump.
    const auto t = static_cast<float> (now - hoverStartMs) / fadeLengthMs;
    hoverAmount = hoverStart + (hoverTarget - hoverStart) * smoothStep (t);

    if (t >= 1.0f)
    {
        hoverAmount = hoverTarget;
        hoverAnimating = false;
    }

    // Repaints on every running step; once the target is reached, later ticks return early and
    // stop repainting.
    repaint();
}
