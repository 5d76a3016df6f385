#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A flat, optionally rounded, translucent cover that animates its own component alpha:
    a flash (fade in, fade out, repeated, then hidden), a fade-in that holds, or a
    fade-out that hides. It never takes mouse clicks and has no timer: the owner calls
    tick with the framework's millisecond counter. The visible opacity is the component
    alpha times the alpha of fillColour. */
class EphemeralOverlay : public juce::Component
{
public:
    enum Mode
    {
        flash = 0,
        fadeInHold = 1,
        fadeOutHide = 2
    };

    EphemeralOverlay();

    void trigger (int fadeInMillis, int fadeOutMillis, float peak, int repeats);
    void fadeInAndHold (int fadeInMillis, float peak);
    void fadeOutAndHide (int fadeOutMillis);
    void tick (juce::uint32 nowMs);

    void setFillColour (juce::Colour colour);
    void setCornerRadius (float radius);
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);

    void paint (juce::Graphics& g) override;

    int mode = flash;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float peakAlpha = 0.2f;
    float phaseStartAlpha = 0.0f;
    int fadingOut = 0;
    int repeatsLeft = 0;
    juce::uint32 phaseStartMs = 0;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    float cornerRadius = 12.0f;
    juce::Colour fillColour { 0x33FFFFFF };

private:
    /** Progress 0..1 of a phase of the given length, from the unsigned 32-bit elapsed time. */
    static float phaseProgress (juce::uint32 nowMs, juce::uint32 startMs, int lengthMs) noexcept;

    void tickFadeIn (juce::uint32 nowMs);
    void tickFadeOut (juce::uint32 nowMs);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
