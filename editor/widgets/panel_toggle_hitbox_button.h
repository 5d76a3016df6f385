#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Invisible button over the logo area that toggles the info panel. While the mouse is
    over it, a soft highlight (drawn by its look-and-feel from hoverAmount) fades in and
    out over 150 ms. It has no timer: the editor's timer calls tickAnimation. */
class BrevokPanelToggleHitboxButton : public juce::TextButton
{
public:
    explicit BrevokPanelToggleHitboxButton (const juce::String& name);
    ~BrevokPanelToggleHitboxButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Starts a fade from the current value toward target (clamped to 0..1); the next
        tick repaints. */
    void startHoverFade (float target);

    /** One step of the running fade, with the framework's millisecond counter. */
    void tickAnimation (juce::uint32 now);

    static constexpr float fadeLengthMs = 150.0f;

    float hoverAmount = 0.0f;
    float hoverStart = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevokPanelToggleHitboxButton)
};
