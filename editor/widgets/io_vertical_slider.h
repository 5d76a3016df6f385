#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A value text without a misleading minus sign: "-0", "-0.00" and "-0,0 dB" lose
    the '-'; any text with a non-zero digit (such as "-0.01") is returned unchanged. */
juce::String stripNegativeZero (const juce::String& text);

/** The IN / OUT trim fader: an invisible track (the level meter behind it is what the
    user sees), a white round thumb with two soft shadows, and a caption under the track
    that shows the label at rest and the value text while the user drags, held for a
    moment after release and then cross-faded back to the label. */
class IOVerticalSlider : public juce::Slider
{
public:
    enum CaptionPhase
    {
        idle = 0,
        interacting = 1,
        holding = 2,
        fadingOut = 3,
        labelFadingIn = 4
    };

    /** Tells the slider where the track lies, so that mouse positions map to values
        along the same track that paint() draws. */
    class IoInteractionLnf : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    /** Geometry shared by the look-and-feel, the hit test and paint(). */
    struct Geometry
    {
        int thumbRadius = 0;
        int zone = 0;          // height above the caption area
        int trackTop = 0;
        int trackHeight = 0;
        juce::Rectangle<float> track;
    };

    explicit IOVerticalSlider (juce::String labelText);
    ~IOVerticalSlider() override;

    void setThumbSize (int newThumbSize);

    /** Advances the caption animation; call with the millisecond counter. */
    void tickCaption (juce::uint32 nowMs);

    Geometry getGeometry() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    static constexpr int captionSize = 60;
    static constexpr juce::uint32 captionHoldMs = 1500;
    static constexpr juce::uint32 captionFadeMs = 250;

    IoInteractionLnf interactionLnf;
    juce::String label;
    int thumbSize = 16;
    int dragPixels = 500;
    int fineDragPixels = 4000;
    bool showValueText = false;
    float captionAlpha = 1.0f;
    int captionPhase = idle;
    juce::uint32 captionPhaseStartMs = 0;

private:
    void showInteractionCaption();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOVerticalSlider)
};
