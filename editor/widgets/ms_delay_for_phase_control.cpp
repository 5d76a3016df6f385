/*
 * A small delay field that mirrors a host parameter through four owner-supplied callbacks: the
 * getter seeds and polls the shown value, and the setter receives every edit. Drag, wheel,
 * Alt-click and double-click edits each run inside begin/end gesture callbacks. A wheel gesture
 * has no end event, so tickAnimation() closes it after a pause, and it also runs the hover fade
 * and the automation poll. Every value passes through clampDelayMs() before it is stored or sent.
 */
#include "editor/widgets/ms_delay_for_phase_control.h"

#include "editor/animation_helpers.h"
#include "editor/look_and_feel/fonts.h"
#include "editor/look_and_feel/palette.h"

#include <cmath>

namespace
{
// Two values this close count as equal, so repeated drags to the same rounded value do not call
// the setter again.
constexpr float sameValueTolerance = 1.0e-6f;
// Polled changes smaller than this are ignored, so float noise from the host does not cause
// repaints.
constexpr float pollTolerance = 0.0005f;
constexpr float cornerSize = 12.0f;
constexpr float fontHeight = 15.0f;

const juce::Colour zeroPlate (Palette::panel);
const juce::Colour zeroPlateHover (Palette::raised);
const juce::Colour valuePlate (Palette::lightFill);
const juce::Colour valuePlateHover (0xffffffff);
const juce::Colour draggingPlate (Palette::raised);
} // namespace

// The field never takes keyboard focus, so clicking it leaves focus where it was.
MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

// Clearing the callbacks first means nothing captured in them can be reached while the component
// is torn down.
MsDelayForPhaseControl::~MsDelayForPhaseControl()
{
    valueGetter = nullptr;
    valueSetter = nullptr;
    onGestureBegin = nullptr;
    onGestureEnd = nullptr;
}

// Whenever a getter is given, the shown value is synced from it at once; the setter is not called
// for this.
void MsDelayForPhaseControl::setCallbacks (std::function<float()> getter,
                                           std::function<void (float)> setter,
                                           std::function<void()> gestureBegin,
                                           std::function<void()> gestureEnd)
{
    valueGetter = std::move (getter);
    valueSetter = std::move (setter);
    onGestureBegin = std::move (gestureBegin);
    onGestureEnd = std::move (gestureEnd);

    if (valueGetter)
        displayedValue = clampDelayMs (valueGetter());

    repaint();
}

float MsDelayForPhaseControl::clampDelayMs (float v)
{
    // Infinity would otherwise clamp to an end of the range; treat every non-finite
    // value alike, as no value at all.
    if (! std::isfinite (v))
        return 0.0f;

    // Example: 1.234 becomes 123.4, then 123, then 1.23; 6.5 is first limited to 6 and gives 6.00.
    const float limited = juce::jlimit (0.0f, maxDelayMs, v);
    const float result = (float) std::lround (limited * 100.0f) * 0.01f;
    // The final check keeps a non-finite rounding result from ever leaving this function.
    return std::isfinite (result) ? result : 0.0f;
}

juce::String MsDelayForPhaseControl::formatDelayText (float ms)
{
    // Rounded again here so the text matches the 0.01 ms grid even for an unclamped input.
    const float shown = std::round (ms * 100.0f) * 0.01f;
    return juce::String (shown, 2) + "ms";
}

void MsDelayForPhaseControl::setDisplayedValue (float v)
{
    const float a = clampDelayMs (v);

    // Unchanged values return early, with no setter call and no repaint.
    if (std::abs (a - displayedValue) <= sameValueTolerance)
        return;

    displayedValue = a;

    if (valueSetter)
        valueSetter (a);

    repaint();
}

void MsDelayForPhaseControl::startHoverFade (float target)
{
    hoverStart = hoverAmount;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    hoverAnimating = true;
}

void MsDelayForPhaseControl::beginGesture()
{
    if (onGestureBegin)
        onGestureBegin();
}

void MsDelayForPhaseControl::endGesture()
{
    if (onGestureEnd)
        onGestureEnd();
}

// Begin, set and end run together, so the host sees the reset as a single undo step.
void MsDelayForPhaseControl::resetToZeroAsOneGesture()
{
    beginGesture();
    setDisplayedValue (0.0f);
    endGesture();
}

void MsDelayForPhaseControl::tickAnimation (juce::uint32 now)
{
    if (hoverAnimating)
    {
        // Unsigned subtraction stays correct when the millisecond counter wraps; t passes 1 once
        // 150 ms have gone by, and the value then snaps to the target.
        const float t = (float) (now - hoverStartMs) / (float) hoverFadeMs;
        hoverAmount = hoverStart + (hoverTarget - hoverStart) * smoothStep (t);

        if (t >= 1.0f)
        {
            hoverAmount = hoverTarget;
            hoverAnimating = false;
        }

        repaint();
    }

    // A wheel gesture ends 250 ms after its last wheel event, which is the only place such a
    // gesture is closed apart from mouseDown.
    if (wheelGestureActive && now - lastWheelMs > (juce::uint32) wheelGestureTimeoutMs)
    {
        wheelGestureActive = false;
        endGesture();
    }

    // Follow host automation while the user is not editing; never write back.
    if (! isDragging && ! wheelGestureActive && valueGetter && now - lastPollMs >= pollIntervalMs)
    {
        lastPollMs = now;
        const float v = clampDelayMs (valueGetter());

        if (std::abs (v - displayedValue) > pollTolerance)
        {
            displayedValue = v;
            repaint();
        }
    }
}

void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&)
{
    startHoverFade (1.0f);
}

void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&)
{
    startHoverFade (0.0f);
}

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& e)
{
    // An open wheel gesture is closed first so it never overlaps the drag gesture that may start
    // here.
    if (wheelGestureActive)
    {
        wheelGestureActive = false;
        endGesture();
    }

    // Re-reading the parameter makes the drag or the reset start from the host's current value,
    // not a stale display.
    if (valueGetter)
        displayedValue = clampDelayMs (valueGetter());

    if (e.mods.isAltDown())
    {
        // Without a setter an Alt-click changes nothing and does not repaint.
        if (! valueSetter)
            return;

        if (std::abs (0.0f - displayedValue) > sameValueTolerance)
        {
            resetToZeroAsOneGesture();
            return;
        }

        // The value is already zero, so only the display is set and no gesture is sent.
        displayedValue = 0.0f;
    }
    else
    {
        dragStartValue = displayedValue;
        dragStartY = e.y;
        // Shift is read only at mouse-down; pressing or releasing it mid-drag keeps the chosen
        // sensitivity.
        dragSensitivity = e.mods.isShiftDown() ? fineSensitivity : normalSensitivity;
        isDragging = true;
        beginGesture();
    }

    repaint();
}

void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging)
        return;

    // Always from the total travel since mouse-down, so the value never drifts.
    const float travel = (float) (dragStartY - e.y);
    // Upward travel raises the value. At normal sensitivity one pixel is 6 / 750 = 0.008 ms, so
    // 125 pixels up adds 1.00 ms; at fine sensitivity one pixel is 0.001 ms.
    setDisplayedValue (clampDelayMs (travel * (maxDelayMs / (float) dragSensitivity) + dragStartValue));
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    if (! isDragging)
        return;

    isDragging = false;

    // The final value is sent once more before the gesture ends, even if the last drag step was
    // skipped as unchanged.
    if (valueSetter)
        valueSetter (clampDelayMs (displayedValue));

    endGesture();
    repaint();
}

void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! valueSetter)
        return;

    resetToZeroAsOneGesture();
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! valueSetter)
        return;

    // Only the direction counts: one event is one 0.01 ms step at normal sensitivity.
    float direction = wheel.deltaY >= 0.0f ? 1.0f : -1.0f;
    if (wheel.isReversed)
        direction = -direction;

    if (! wheelGestureActive)
    {
        wheelGestureActive = true;
        // The sensitivity chosen at the first event holds for the whole wheel gesture.
        wheelSensitivity = e.mods.isShiftDown() ? fineSensitivity : normalSensitivity;
        beginGesture();
    }

    lastWheelMs = juce::Time::getMillisecondCounter();
    // At normal sensitivity each event adds 0.008 ms, which clampDelayMs rounds to one 0.01 step
    // (0.00 becomes 0.01, 0.01 becomes 0.02).
    setDisplayedValue (clampDelayMs (direction * maxDelayMs / (float) wheelSensitivity + displayedValue));
}

bool MsDelayForPhaseControl::hitTest (int x, int y)
{
    return x >= 0 && x < getWidth() && y >= 0 && y < getHeight();
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    // Zero is judged on the rounded value, so anything that shows as "0.00ms" gets the zero plate.
    const float shown = std::round (displayedValue * 100.0f) * 0.01f;
    const bool zero = std::abs (shown) <= sameValueTolerance;
    const float hover = juce::jlimit (0.0f, 1.0f, hoverAmount);

    auto plate = zero ? zeroPlate.interpolatedWith (zeroPlateHover, hover)
                      : valuePlate.interpolatedWith (valuePlateHover, hover);
    auto text = zero ? juce::Colours::white : juce::Colours::black;

    // While dragging, a fixed plate and white text replace the hover blend.
    if (isDragging)
    {
        plate = draggingPlate;
        text = juce::Colours::white;
    }

    g.setColour (plate);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);

    g.setFont (makeMontserratMediumFont (fontHeight));
    g.setColour (text);
    g.drawText (formatDelayText (shown), getLocalBounds(), juce::Justification::centred, false);
}
