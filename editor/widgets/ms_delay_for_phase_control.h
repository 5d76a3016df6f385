#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small value field that shows and edits the distorted path's delay in
    milliseconds (0 to 6 ms, in 0.01 ms steps). Drag vertically to change it (Shift at
    mouse-down for fine steps), use the wheel, or Alt-click / double-click to reset it
    to 0. It never touches the parameter itself: the owner hands it four callbacks and
    drives the hover fade, the end of wheel gestures and the value poll through
    tickAnimation(). */
class MsDelayForPhaseControl : public juce::Component
{
public:
    MsDelayForPhaseControl();
    ~MsDelayForPhaseControl() override;

    void setCallbacks (std::function<float()> getter,
                       std::function<void (float)> setter,
                       std::function<void()> gestureBegin,
                       std::function<void()> gestureEnd);

    /** v limited to 0..6 and rounded to 0.01 ms (halves away from zero); a value that
        is not finite gives 0. */
    static float clampDelayMs (float v);

    /** The text shown for a value, such as "1.25ms". */
    static juce::String formatDelayText (float ms);

    void setDisplayedValue (float v);
    void startHoverFade (float target);
    void tickAnimation (juce::uint32 now);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    static constexpr float maxDelayMs = 6.0f;
    static constexpr juce::uint32 hoverFadeMs = 150;
    static constexpr juce::uint32 pollIntervalMs = 33;

    std::function<float()> valueGetter;
    std::function<void (float)> valueSetter;
    std::function<void()> onGestureBegin;
    std::function<void()> onGestureEnd;
    float displayedValue = 0.0f;
    bool isDragging = false;
    float hoverAmount = 0.0f;
    float hoverStart = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    int dragSensitivity = 750;
    bool wheelGestureActive = false;
    juce::uint32 lastWheelMs = 0;
    int wheelSensitivity = 750;
    int wheelGestureTimeoutMs = 250;
    int normalSensitivity = 750;
    int fineSensitivity = 6000;
    juce::uint32 lastPollMs = 0;

private:
    void beginGesture();
    void endGesture();
    void resetToZeroAsOneGesture();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
