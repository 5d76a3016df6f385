#pragma once

#include "editor/look_and_feel/palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's flat text button: a filled rounded shape with centred (or inset) text,
    a 150 ms linear hover fade driven by its own 33 ms timer, an optional "filled" look
    with an accent variant, and right-button presses reported to onRightClick instead of
    clicking. Component properties read: "menuHoverLock" (keeps the hovered look while a
    menu it opened is showing) and "role" ("shortcut" picks the accent hover tint). */
class BarButton : public juce::Button,
                  public juce::Timer
{
public:
    BarButton (const juce::String& name, const juce::Font& font);
    ~BarButton() override;

    void setActive (bool shouldBeActive);
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    void setCornerRadius (float radius);
    void setFilledStyle();
    void enableAccentHover();
    void setCustomColours (juce::Colour background, juce::Colour textColour);
    void setAutoContrastText (bool shouldAutoContrast);
    void disableHoverOutline();

    void animateHover (float target);
    void fadeHoverIn();
    void fadeHoverOut();
    void resetHover();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override;

    /** One step of the linear hover fade at the given millisecond-counter value
        (the timer's work once the button is known to be showing). */
    void advanceHover (juce::uint32 nowMs);

    /** The button's outline for a rectangle: rounded on the flagged corners, or a plain
        rectangle when the radius is 0 or less or no corner is flagged. */
    juce::Path makeButtonShape (juce::Rectangle<float> area, float radius) const;

    /** sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) with components in 0..1. */
    static float getBrightness (juce::Colour c) noexcept;
    static bool isBright (juce::Colour c) noexcept   { return getBrightness (c) > 0.65f; }

    static constexpr juce::uint32 accentColour = Palette::accent;
    static constexpr juce::uint32 accentHoverTint = 0xFFDC91C2;
    static constexpr juce::uint32 filledHoverOnBright = 0xFFFFFFFF;
    static constexpr juce::uint32 filledHoverOnDark = Palette::raised;
    static constexpr int hoverTimerMs = 33;
    static constexpr float hoverFadeMs = 150.0f;

    std::function<void (const juce::MouseEvent&)> onRightClick;
    juce::Font font;
    bool active = false;
    bool lightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomRight = true, roundBottomLeft = true;
    bool filledStyle = false;
    bool accentHover = false;
    bool useCustomColours = false;
    juce::Colour customBackgroundColour { 0x00000000 };
    juce::Colour customTextColour { 0x00000000 };
    bool autoContrastText = false;
    bool rightClickPending = false;
    bool hoverFill = false;
    bool hoverOutline = true;
    float hoverAmount = 0.0f;
    float hoverStart = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    juce::Justification textJustification { juce::Justification::centred };
    int textInset = 0;

private:
    bool isMenuHoverLocked() const;
    void paintFilled (juce::Graphics& g, juce::Rectangle<float> area);
    void paintPlain (juce::Graphics& g, juce::Rectangle<float> area);
    void paintText (juce::Graphics& g, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
