#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zor::test
{
/** Builds mouse events for calling a component's handlers directly, without a
    window or a real pointer. Positions are in the component's own coordinates. */
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target) : component (target) {}

    juce::ModifierKeys keys;   // keyboard modifiers held (shift, alt, ...)

    juce::MouseEvent press (float x, float y, int clicks = 1)
    {
        downPos = { x, y };
        return make (downPos, true, clicks, false);
    }

    juce::MouseEvent dragTo (float x, float y) { return make ({ x, y }, true, 1, true); }
    juce::MouseEvent release (float x, float y, int clicks = 1) { return make ({ x, y }, false, clicks, false); }
    juce::MouseEvent at (float x, float y) { return make ({ x, y }, false, 1, false); }

    /** A full click at (x, y): press and release through the component's handlers. */
    void click (float x, float y, int clicks = 1)
    {
        component.mouseDown (press (x, y, clicks));
        component.mouseUp (release (x, y, clicks));
    }

    /** Press at (x, y0), drag to (x, y1), release there. */
    void dragVertically (float x, float y0, float y1)
    {
        component.mouseDown (press (x, y0));
        component.mouseDrag (dragTo (x, y1));
        component.mouseUp (release (x, y1));
    }

    static juce::MouseWheelDetails wheel (float deltaY, bool reversed = false, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        details.isSmooth = false;
        details.isInertial = false;
        return details;
    }

private:
    juce::MouseEvent make (juce::Point<float> pos, bool buttonDown, int clicks, bool dragged) const
    {
        auto mods = keys.withoutMouseButtons();
        if (buttonDown)
            mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);

        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &component, &component, now, downPos, now, clicks, dragged);
    }

    juce::Component& component;
    juce::Point<float> downPos;
};

inline juce::ModifierKeys shiftKey() { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); }
inline juce::ModifierKeys altKey()   { return juce::ModifierKeys (juce::ModifierKeys::altModifier); }
} // namespace zor::test
