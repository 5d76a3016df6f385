// The delay field: drag, wheel, reset gestures, host polling and its plate colours.
#include "editor/widgets/ms_delay_for_phase_control.h"

#include "snapshot_helper.h"
#include "synthetic_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using zor::test::SyntheticMouse;

/** A stand-in for the parameter: records every gesture and value the control sends. */
struct FakeParameter
{
    // Value returned by the getter and overwritten by the setter; tests also assign it directly to
    // stand for host automation that the control only sees by polling.
    float value = 0.0f;
    // Calls in arrival order as "begin", "end" or "set X.XX", with two decimals, so whole gesture
    // sequences can be compared exactly.
    std::vector<juce::String> log;
    // Counts how often the control has read the value through the getter.
    int getterCalls = 0;

    // Installs the getter, setter, begin and end callbacks; with withSetter false an empty
    // std::function is passed, and WithoutSetterOnlyTheDragStillWorks shows that wheel and reset
    // then do nothing while a drag logs only begin and end.
    void connect (MsDelayForPhaseControl& control, bool withSetter = true)
    {
        control.setCallbacks ([this] { ++getterCalls; return value; },
                              withSetter ? std::function<void (float)> ([this] (float ms) {
                                  value = ms;
                                  log.push_back ("set " + juce::String (ms, 2));
                              })
                                         : std::function<void (float)>(),
                              [this] { log.push_back ("begin"); },
                              [this] { log.push_back ("end"); });
    }

    // Counts exact matches only, so count ("begin") after one drag is 1 however many "set" entries
    // lie between.
    int count (const juce::String& entry) const
    {
        return (int) std::count (log.begin(), log.end(), entry);
    }
};

// Each test gets a fresh control and a connected parameter; mouse is declared after control, so it
// is built with a control that already exists.
class DelayControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 80 by 28 bounds are what HitTestCoversExactlyTheBounds checks: (79, 27) is the last
        // pixel inside and (80, 10) is just outside.
        control.setBounds (0, 0, 80, 28);
        control.setVisible (true);
        // Connecting already makes the control read the parameter once; see
        // SetCallbacksShowsTheParameterValue.
        parameter.connect (control);
    }

    // Puts a value on both sides without any callback. The displayed value goes through the same
    // clamp the control uses, and the log is cleared so each case asserts only the calls it causes
    // itself.
    void setParameter (float ms)
    {
        parameter.value = ms;
        control.displayedValue = MsDelayForPhaseControl::clampDelayMs (ms);
        parameter.log.clear();
    }

    // Formats the displayed value the way the control shows it, for example 1.25 becomes "1.25ms".
    juce::String shownText() const { return MsDelayForPhaseControl::formatDelayText (control.displayedValue); }

    MsDelayForPhaseControl control;
    FakeParameter parameter;
    SyntheticMouse mouse { control };
};
} // namespace

// The delay is kept in 0..6 ms and rounded to hundredths; non-finite input becomes 0 rather than
// being clamped to an end of the range.
TEST (DelayControlValues, ClampRoundsToHundredthsHalvesAwayFromZero)
{
    struct Case { float in; float expected; };
    const Case cases[] = {
        { 0.125f, 0.13f },   // a half: away from zero (round-half-even would give 0.12)
        { 1.254f, 1.25f },
        { -1.0f, 0.0f },
        { 7.5f, 6.0f },
        { std::nanf (""), 0.0f },
        { INFINITY, 0.0f },
        { -INFINITY, 0.0f },
    };

    // Streaming c.in names the failing input, since the cases share one assertion.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (MsDelayForPhaseControl::clampDelayMs (c.in), c.expected) << c.in;

    EXPECT_EQ (MsDelayForPhaseControl::formatDelayText (0.0f), "0.00ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatDelayText (1.25f), "1.25ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatDelayText (6.0f), "6.00ms");
}

// The control is not opaque because its rounded corners leave clear pixels (see the end of the
// colour test), and it neither takes nor grabs keyboard focus.
TEST_F (DelayControlTest, ConstructionLeavesFocusAlone)
{
    EXPECT_FALSE (control.isOpaque());
    EXPECT_FALSE (control.getWantsKeyboardFocus());
    EXPECT_FALSE (control.getMouseClickGrabsKeyboardFocus());
}

TEST_F (DelayControlTest, SetCallbacksShowsTheParameterValue)
{
    // A separate control and parameter, because the fixture's control was already connected in
    // SetUp and would hide the effect of connecting.
    MsDelayForPhaseControl fresh;
    FakeParameter p;
    p.value = 2.345f;
    p.connect (fresh);
    EXPECT_FLOAT_EQ (fresh.displayedValue, 2.35f);
}

// The full 6 ms range spans 750 px, so 375 px gives 3.00 ms. With shift the rate is 1 ms per 1000
// px, eight times finer, so 375 px gives 0.375, shown as 0.38. 2000 px clamps at 6 and moving down
// clamps at 0.
TEST_F (DelayControlTest, DragUpScalesWithShiftChosenAtMouseDown)
{
    struct Case { bool shift; float travel; const char* text; };
    const Case cases[] = {
        { false, 375.0f, "3.00ms" },
        { true, 375.0f, "0.38ms" },     // 0.375 rounded away from zero
        { false, 750.0f, "6.00ms" },
        { false, 2000.0f, "6.00ms" },
        { false, -300.0f, "0.00ms" },  // downward past 0 stays at 0
    };

    for (const auto& c : cases)
    {
        setParameter (0.0f);
        // The modifiers are set before the press because the drag rate is fixed at mouseDown.
        mouse.keys = c.shift ? zor::test::shiftKey() : juce::ModifierKeys();
        // Screen y grows downward, so dragging to 500 - travel moves up and raises the value,
        // while a negative travel moves down.
        control.mouseDown (mouse.press (40, 500));
        EXPECT_TRUE (control.isDragging);
        control.mouseDrag (mouse.dragTo (40, 500 - c.travel));
        EXPECT_EQ (shownText(), c.text) << c.travel << (c.shift ? " shift" : "");
        control.mouseUp (mouse.release (40, 500 - c.travel));
        EXPECT_FALSE (control.isDragging);

        // One begin and one end per drag, however many values were set in between.
        EXPECT_EQ (parameter.log.front(), "begin");
        EXPECT_EQ (parameter.log.back(), "end");
        EXPECT_EQ (parameter.count ("begin"), 1);
        EXPECT_EQ (parameter.count ("end"), 1);
        // The parameter's final value matches the shown text, so by release the parameter holds
        // what the control displays.
        EXPECT_EQ (juce::String (parameter.value, 2) + "ms", c.text);
    }
}

TEST_F (DelayControlTest, ShiftChangedDuringADragChangesNothing)
{
    setParameter (1.0f);
    control.mouseDown (mouse.press (40, 500));
    mouse.keys = zor::test::shiftKey();
    // The drag started without shift, so the coarse rate stays: 75 × 6 / 750 = 0.6, and 1.0 + 0.6
    // = 1.6.
    control.mouseDrag (mouse.dragTo (40, 425));   // 75 px at 750 px per 6 ms
    EXPECT_FLOAT_EQ (control.displayedValue, 1.6f);
    control.mouseUp (mouse.release (40, 425));
}

TEST_F (DelayControlTest, DragIgnoresTheParameterUntilRelease)
{
    setParameter (1.0f);
    control.mouseDown (mouse.press (40, 100));
    parameter.value = 4.0f;   // host automation while the user drags
    // Ticks normally poll once 33 ms have passed, yet 1000 ms later the display still keeps the
    // dragged value instead of the host's 4.0.
    control.tickAnimation (control.lastPollMs + 1000);
    EXPECT_FLOAT_EQ (control.displayedValue, 1.0f);
    control.mouseUp (mouse.release (40, 100));
}

TEST_F (DelayControlTest, AltClickResetsAsOneGesture)
{
    setParameter (2.5f);
    mouse.keys = zor::test::altKey();
    // Alt-click resets to 0 inside a single begin and end pair, and no drag is left open.
    mouse.click (40, 14);
    EXPECT_FLOAT_EQ (control.displayedValue, 0.0f);
    EXPECT_FALSE (control.isDragging);
    EXPECT_EQ (parameter.log, (std::vector<juce::String> { "begin", "set 0.00", "end" }));

    // Already at 0: no gesture and no value at all.
    parameter.log.clear();
    // A reset at 0 sends neither a gesture nor a value.
    mouse.click (40, 14);
    EXPECT_TRUE (parameter.log.empty());
}

TEST_F (DelayControlTest, DoubleClickResetsInItsOwnGesture)
{
    setParameter (2.5f);
    mouse.click (40, 14, 1);
    mouse.click (40, 14, 2);
    // The reset itself comes from mouseDoubleClick, called here with the second click's event; the
    // clicks before it are ordinary drags that set 2.50 again.
    control.mouseDoubleClick (mouse.release (40, 14, 2));

    EXPECT_FLOAT_EQ (control.displayedValue, 0.0f);
    EXPECT_FLOAT_EQ (parameter.value, 0.0f);

    // Each click is a (value-preserving) drag gesture of its own, then the reset.
    const std::vector<juce::String> expected { "begin", "set 2.50", "end",
                                               "begin", "set 2.50", "end",
                                               "begin", "set 0.00", "end" };
    EXPECT_EQ (parameter.log, expected);
}

TEST_F (DelayControlTest, WheelStepsAndClosesItsGestureAfterQuietTime)
{
    setParameter (1.0f);

    // The size of the delta does not matter: each notch moves 0.01 ms, so 1.00 becomes 1.03 after
    // three up notches and 1.02 after one down notch.
    for (int i = 0; i < 3; ++i)
        control.mouseWheelMove (mouse.at (40, 14), SyntheticMouse::wheel (0.2f));

    EXPECT_EQ (shownText(), "1.03ms");
    control.mouseWheelMove (mouse.at (40, 14), SyntheticMouse::wheel (-5.0f));   // size is ignored
    EXPECT_EQ (shownText(), "1.02ms");
    // A burst of notches shares one gesture, opened by the first notch.
    EXPECT_EQ (parameter.count ("begin"), 1);
    EXPECT_TRUE (control.wheelGestureActive);

    const auto last = control.lastWheelMs;
    // Exactly 250 ms after the last notch the gesture is still open; it closes only once more than
    // 250 ms have passed.
    control.tickAnimation (last + 250);
    EXPECT_TRUE (control.wheelGestureActive);
    EXPECT_EQ (parameter.count ("end"), 0);

    control.tickAnimation (last + 251);
    EXPECT_FALSE (control.wheelGestureActive);
    EXPECT_EQ (parameter.count ("end"), 1);
    EXPECT_FLOAT_EQ (parameter.value, 1.02f);
}

TEST_F (DelayControlTest, WheelDirectionFollowsTheSignOnly)
{
    struct Case { float deltaY; bool reversed; const char* text; };
    // Only the sign of deltaY counts: zero is treated as up, and a reversed wheel flips the
    // direction.
    const Case cases[] = {
        { 1.0f, false, "2.01ms" },
        { -1.0f, false, "1.99ms" },
        { 0.0f, false, "2.01ms" },   // horizontal-only movement counts as up
        { 1.0f, true, "1.99ms" },
        { -1.0f, true, "2.01ms" },
    };

    for (const auto& c : cases)
    {
        setParameter (2.0f);
        // Forced closed so each case opens its own wheel gesture instead of carrying on the one
        // left open by the previous case.
        control.wheelGestureActive = false;
        control.mouseWheelMove (mouse.at (40, 14), SyntheticMouse::wheel (c.deltaY, c.reversed, 1.0f));
        EXPECT_EQ (shownText(), c.text) << c.deltaY << " reversed " << (int) c.reversed;
    }
}

TEST_F (DelayControlTest, FineWheelStepsRoundAway)
{
    setParameter (2.0f);
    mouse.keys = zor::test::shiftKey();

    // Five fine (shift) notches leave 2.00 after rounding to hundredths. A gesture still opens,
    // but the unchanged value is never sent to the setter.
    for (int i = 0; i < 5; ++i)
        control.mouseWheelMove (mouse.at (40, 14), SyntheticMouse::wheel (1.0f));

    EXPECT_EQ (shownText(), "2.00ms");
    EXPECT_EQ (parameter.count ("begin"), 1);
    EXPECT_EQ (parameter.count ("set 2.00"), 0);
}

TEST_F (DelayControlTest, MouseDownClosesAnOpenWheelGesture)
{
    setParameter (1.0f);
    control.mouseWheelMove (mouse.at (40, 14), SyntheticMouse::wheel (1.0f));
    control.mouseDown (mouse.press (40, 14));
    EXPECT_FALSE (control.wheelGestureActive);
    control.mouseUp (mouse.release (40, 14));

    // The wheel gesture is ended before the drag's own begin, so the two gestures never overlap in
    // the log.
    const std::vector<juce::String> expected { "begin", "set 1.01", "end", "begin", "set 1.01", "end" };
    EXPECT_EQ (parameter.log, expected);
}

TEST_F (DelayControlTest, WithoutSetterOnlyTheDragStillWorks)
{
    MsDelayForPhaseControl bare;
    FakeParameter p;
    p.value = 2.0f;
    p.connect (bare, false);
    SyntheticMouse m (bare);

    // Wheel, alt-click and double-click are all no-ops without a setter: no gesture opens and the
    // display keeps 2.0.
    bare.mouseWheelMove (m.at (10, 10), SyntheticMouse::wheel (1.0f));
    m.keys = zor::test::altKey();
    m.click (10, 10);
    bare.mouseDoubleClick (m.release (10, 10, 2));
    EXPECT_FALSE (bare.wheelGestureActive);
    EXPECT_TRUE (p.log.empty());
    EXPECT_FLOAT_EQ (bare.displayedValue, 2.0f);

    m.keys = {};
    // Going by the result, 375 px upward at 750 px per 6 ms adds 3 ms, so the display reaches 5.0,
    // while the parameter stays at 2.0 because nothing can write to it.
    m.dragVertically (10, 400, 25);
    EXPECT_FLOAT_EQ (bare.displayedValue, 5.0f);
    EXPECT_EQ (p.log, (std::vector<juce::String> { "begin", "end" }));
    EXPECT_FLOAT_EQ (p.value, 2.0f);
}

TEST_F (DelayControlTest, PollFollowsTheHostEvery33MsAndNeverWrites)
{
    setParameter (0.0f);
    const juce::uint32 t0 = 100000;

    parameter.value = 1.5f;
    control.tickAnimation (t0);
    // The tick polls and records its own time as lastPollMs, which sets the 33 ms spacing for the
    // next poll.
    EXPECT_FLOAT_EQ (control.displayedValue, 1.5f);
    EXPECT_EQ (control.lastPollMs, t0);

    parameter.value = 2.5f;
    // 32 ms is too soon; 33 ms is the first tick that polls again.
    control.tickAnimation (t0 + 32);
    EXPECT_FLOAT_EQ (control.displayedValue, 1.5f);
    control.tickAnimation (t0 + 33);
    EXPECT_FLOAT_EQ (control.displayedValue, 2.5f);

    parameter.value = std::nanf ("");
    // A NaN from the host shows as 0, the same way the clamp handles it.
    control.tickAnimation (t0 + 66);
    EXPECT_FLOAT_EQ (control.displayedValue, 0.0f);

    EXPECT_TRUE (parameter.log.empty());   // neither the setter nor a gesture
}

TEST_F (DelayControlTest, PollWaitsWhileAWheelGestureIsOpen)
{
    setParameter (1.0f);
    control.mouseWheelMove (mouse.at (40, 14), SyntheticMouse::wheel (1.0f));
    parameter.value = 4.0f;
    // 100 ms after a notch is inside the 250 ms wheel window, so the host's 4.0 is not taken up.
    control.tickAnimation (control.lastWheelMs + 100);
    EXPECT_FLOAT_EQ (control.displayedValue, 1.01f);
}

TEST_F (DelayControlTest, PollSurvivesTheCounterWrapping)
{
    setParameter (0.0f);
    control.lastPollMs = 0xfffffff0u;
    parameter.value = 3.0f;
    // The time since the last poll is an unsigned difference, so 0x10 - 0xfffffff0 gives 0x20 = 32
    // ms rather than a huge gap, and 0x11 gives 33.
    control.tickAnimation (0x00000010u);   // 32 ms later, across the wrap
    EXPECT_FLOAT_EQ (control.displayedValue, 0.0f);
    control.tickAnimation (0x00000011u);
    EXPECT_FLOAT_EQ (control.displayedValue, 3.0f);
}

TEST_F (DelayControlTest, HoverFadesOver150MsWithSmoothStep)
{
    control.mouseEnter (mouse.at (5, 5));
    EXPECT_TRUE (control.hoverAnimating);
    const auto start = control.hoverStartMs;

    // The fade is smoothStep t²(3 - 2t) over 150 ms: at 30 ms t = 0.2 gives 0.04 × 2.6 = 0.104,
    // and at 75 ms t = 0.5 gives 0.5.
    control.tickAnimation (start + 30);
    EXPECT_NEAR (control.hoverAmount, 0.104f, 1.0e-4f);   // smoothStep (0.2)
    control.tickAnimation (start + 75);
    EXPECT_NEAR (control.hoverAmount, 0.5f, 1.0e-5f);
    control.tickAnimation (start + 150);
    EXPECT_FLOAT_EQ (control.hoverAmount, 1.0f);
    EXPECT_FALSE (control.hoverAnimating);

    control.mouseExit (mouse.at (5, 5));
    // mouseExit restarts the fade from hoverStartMs and runs it down to 0 over the same 150 ms.
    control.tickAnimation (control.hoverStartMs + 150);
    EXPECT_FLOAT_EQ (control.hoverAmount, 0.0f);
}

namespace
{
// Samples x = 4 at mid height (y 14 for a height of 28), a point on the plate that the text does
// not cover.
juce::Colour plateAt (MsDelayForPhaseControl& control, const juce::String& name)
{
    const auto image = zor::test::snapshot (control, name);
    return image.getPixelAt (4, control.getHeight() / 2);   // left of the text, inside the corner
}

// Counts only fully opaque pixels within 23 per channel, so partly transparent anti-aliased edges
// never match.
bool hasPixelNear (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) < 24 && std::abs (p.getGreen() - colour.getGreen()) < 24
                && std::abs (p.getBlue() - colour.getBlue()) < 24 && p.getAlpha() == 255)
                return true;
        }
    return false;
}
} // namespace

// A zero value shows a dark plate with white text and a non-zero value a light plate with black
// text. Hover lightens either plate, and during a drag the plate goes dark and the black text
// disappears.
TEST_F (DelayControlTest, PlateAndTextColoursFollowValueHoverAndDrag)
{
    setParameter (0.0f);
    // snapshot takes a name for each state and returns the rendered image that plateAt samples.
    EXPECT_EQ (plateAt (control, "delay_zero"), juce::Colour (0xff2d2d2d));
    EXPECT_TRUE (hasPixelNear (zor::test::renderComponent (control), juce::Colours::white));

    control.hoverAmount = 1.0f;
    EXPECT_EQ (plateAt (control, "delay_zero_hover"), juce::Colour (0xff4c4c4c));

    setParameter (1.25f);
    control.hoverAmount = 0.0f;
    EXPECT_EQ (plateAt (control, "delay_value"), juce::Colour (0xffe6e7e8));
    EXPECT_TRUE (hasPixelNear (zor::test::renderComponent (control), juce::Colours::black));

    control.hoverAmount = 1.0f;
    EXPECT_EQ (plateAt (control, "delay_value_hover"), juce::Colour (0xffffffff));

    control.mouseDown (mouse.press (40, 14));
    EXPECT_EQ (plateAt (control, "delay_dragging"), juce::Colour (0xff4c4c4c));
    EXPECT_FALSE (hasPixelNear (zor::test::renderComponent (control), juce::Colours::black));
    control.mouseUp (mouse.release (40, 14));

    // The corners are rounded (corner size 12): the very corner pixel stays clear.
    EXPECT_EQ (zor::test::renderComponent (control).getPixelAt (0, 0).getAlpha(), 0);
}

// The hit area is the plain rectangle, corners included: x 0..79 and y 0..27 for an 80 by 28
// control.
TEST_F (DelayControlTest, HitTestCoversExactlyTheBounds)
{
    EXPECT_TRUE (control.hitTest (0, 0));
    EXPECT_TRUE (control.hitTest (79, 27));
    EXPECT_FALSE (control.hitTest (80, 10));
    EXPECT_FALSE (control.hitTest (10, -1));
}
