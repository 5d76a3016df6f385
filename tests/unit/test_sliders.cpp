// The knob slider's drag sensitivity and the IN/OUT fader: geometry, pointer
// handling, caption animation and drawing.
#include "editor/widgets/interactive_slider.h"
#include "editor/widgets/io_vertical_slider.h"

#include "snapshot_helper.h"
#include "synthetic_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>

using zor::test::SyntheticMouse;

//==============================================================================
namespace
{
// Fixture for a 100x100 rotary knob over the range 0..1. Each test starts at value 0, so a drag's
// result reads directly as a fraction of the range.
class InteractiveSliderTest : public ::testing::Test
{
protected:
    // The value is set without notification, so no listener runs before the test begins.
    void SetUp() override
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.setBounds (0, 0, 100, 100);
        knob.setVisible (true);
    }

    InteractiveSlider knob;
    // Declared after the knob, so the knob is already constructed when this mouse is given a
    // reference to it.
    SyntheticMouse mouse { knob };
};
} // namespace

TEST_F (InteractiveSliderTest, HasNoValueBox)
{
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getNumChildComponents(), 0);   // no value label of its own
    // The two fields pin the travel for a full range: 500 px normally and 4000 px with Shift.
    EXPECT_EQ (knob.dragPixels, 500);
    EXPECT_EQ (knob.fineDragPixels, 4000);
}

TEST_F (InteractiveSliderTest, FullRangeTakes500PixelsOr4000WithShift)
{
    // Right and up add together, so {100, -100} gives (100 + 100) / 500 = 0.4. With Shift, 500 /
    // 4000 = 0.125.
    struct Case { bool shift; float dx; float dy; double expected; };
    const Case cases[] = {
        { false, 500.0f, 0.0f, 1.0 },
        { false, 0.0f, -500.0f, 1.0 },     // up counts like right
        { false, 250.0f, 0.0f, 0.5 },
        { false, 100.0f, -100.0f, 0.4 },
        { true, 4000.0f, 0.0f, 1.0 },
        { true, 500.0f, 0.0f, 0.125 },
    };

    for (const auto& c : cases)
    {
        // A drag moves the value from where the press began, so every case starts again from 0.
        knob.setValue (0.0, juce::dontSendNotification);
        // The modifiers are set before the press. The sensitivity is checked while the drag is
        // still running.
        mouse.keys = c.shift ? zor::test::shiftKey() : juce::ModifierKeys();
        knob.mouseDown (mouse.press (50, 50));
        knob.mouseDrag (mouse.dragTo (50 + c.dx, 50 + c.dy));
        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-9) << c.dx << "," << c.dy << (c.shift ? " shift" : "");
        EXPECT_EQ (knob.getMouseDragSensitivity(), c.shift ? 4000 : 500);
        // Releasing ends the drag, so the next case's press starts a new one.
        knob.mouseUp (mouse.release (50 + c.dx, 50 + c.dy));
    }
}

// The value is worked out from the press point and the starting value, not step by step. After 200
// px it is 0.2 + 200/500 = 0.6. Pressing Shift at the same pointer position turns the same 200 px
// into 0.2 + 200/4000 = 0.25, and releasing Shift gives 0.6 again.
TEST_F (InteractiveSliderTest, ShiftMidDragRescalesTheWholeTravel)
{
    knob.setValue (0.2, juce::dontSendNotification);
    knob.mouseDown (mouse.press (50, 50));
    knob.mouseDrag (mouse.dragTo (250, 50));
    EXPECT_NEAR (knob.getValue(), 0.6, 1.0e-9);

    mouse.keys = zor::test::shiftKey();
    knob.mouseDrag (mouse.dragTo (250, 50));
    EXPECT_NEAR (knob.getValue(), 0.25, 1.0e-9);   // back towards the start: 0.2 + 200 / 4000

    mouse.keys = {};
    knob.mouseDrag (mouse.dragTo (250, 50));
    EXPECT_NEAR (knob.getValue(), 0.6, 1.0e-9);
    knob.mouseUp (mouse.release (250, 50));
}

// All three are needed: a return value, an enabled knob and a double click. Only the last call,
// where all three hold, moves the value to 0.8.
TEST_F (InteractiveSliderTest, DoubleClickNeedsAnEnabledKnobWithAReturnValue)
{
    knob.setValue (0.3, juce::dontSendNotification);
    knob.mouseDoubleClick (mouse.release (50, 50, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.3);   // no return value set

    knob.setDoubleClickReturnValue (true, 0.8);
    knob.setEnabled (false);
    knob.mouseDoubleClick (mouse.release (50, 50, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.3);

    knob.setEnabled (true);
    knob.mouseDoubleClick (mouse.release (50, 50, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.8);
}

// The 250 px drag would give 0.5 on an enabled knob. Here the value stays at 0.
TEST_F (InteractiveSliderTest, DisabledKnobIgnoresDrags)
{
    knob.setEnabled (false);
    knob.mouseDown (mouse.press (50, 50));
    knob.mouseDrag (mouse.dragTo (300, 50));
    knob.mouseUp (mouse.release (300, 50));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
}

//==============================================================================
TEST (StripNegativeZero, DropsTheSignOfZeroTextsOnly)
{
    // A leading minus is dropped only when every digit in the text is zero, with either a point or
    // a comma as separator. "-.0" has no digit before the point and keeps its sign. "-", "-dB" and
    // the empty text pass through unchanged.
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "-0", "0" },
        { "-0.00", "0.00" },
        { "-0,0 dB", "0,0 dB" },
        { "-0.0 dB", "0.0 dB" },
        { "-0.00 dB", "0.00 dB" },
        { "-0.01", "-0.01" },
        { "-0.5 dB", "-0.5 dB" },
        { "-.0", "-.0" },
        { "-5", "-5" },
        { "-10.0 dB", "-10.0 dB" },
        { "-", "-" },
        { "-dB", "-dB" },
        { "0.0 dB", "0.0 dB" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stripNegativeZero (c.in), juce::String (c.out)) << c.in;
}

namespace
{
// Fixture for the IN fader: range -30..30, thumb size 16, bounds 60x266. The track runs from y 14
// (value 30) down to y 190 (value -30).
class IOVerticalSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fader.setRange (-30.0, 30.0);
        fader.setValue (0.0, juce::dontSendNotification);
        fader.setThumbSize (16);
        fader.setBounds (0, 0, 60, 266);
        fader.setVisible (true);
    }

    // Returns the union of pixels in the area that reach minAlpha and are near white on every
    // channel. It returns an empty rectangle when no pixel qualifies. The first hit seeds the
    // union, because an empty rectangle cannot be merged.
    static juce::Rectangle<int> opaqueWhiteBounds (const juce::Image& image, juce::Rectangle<int> area, int minAlpha)
    {
        juce::Rectangle<int> found;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() >= minAlpha && p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() > 200)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : found.getUnion ({ x, y, 1, 1 });
            }
        return found;
    }

    // Returns the highest alpha found in the area. An empty area gives 0.
    static int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        int result = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                result = std::max (result, (int) image.getPixelAt (x, y).getAlpha());
        return result;
    }

    // The fader is declared before the mouse that refers to it, so it is constructed first.
    IOVerticalSlider fader { "IN" };
    SyntheticMouse mouse { fader };
};
} // namespace

TEST_F (IOVerticalSliderTest, ConstructionDefaults)
{
    EXPECT_EQ (fader.label, "IN");
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (fader.getWantsKeyboardFocus());
    EXPECT_EQ (fader.getMouseDragSensitivity(), 500);
    // The fader draws with its own look-and-feel member rather than an inherited one.
    EXPECT_EQ (&fader.getLookAndFeel(), &fader.interactionLnf);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::idle);
    EXPECT_FLOAT_EQ (fader.captionAlpha, 1.0f);
    EXPECT_FALSE (fader.showValueText);
}

TEST_F (IOVerticalSliderTest, TrackGeometryForTheEditorSize)
{
    // Track x 26 centres the 8 px track in the 60 px width. The track's top, 14, equals the thumb
    // radius, so a thumb at the top stays inside the component.
    const auto g = fader.getGeometry();
    EXPECT_EQ (g.thumbRadius, 14);
    EXPECT_EQ (g.zone, 206);
    EXPECT_EQ (g.track, juce::Rectangle<float> (26.0f, 14.0f, 8.0f, 176.0f));

    auto& lnf = fader.getLookAndFeel();
    EXPECT_EQ (lnf.getSliderThumbRadius (fader), 14);
    const auto layout = lnf.getSliderLayout (fader);
    // The layout spans the full width and the track's vertical extent, 14 + 176 = 190.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 14, 60, 176));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());

    // The hit area is the track extended by the thumb radius: y 0..203.
    EXPECT_TRUE (fader.hitTest (30, 0));
    // The bottom edge, 203, is inclusive: 190 + 14 = 204 is the first row outside the hit area.
    EXPECT_TRUE (fader.hitTest (0, 203));
    EXPECT_TRUE (fader.hitTest (59, 100));
    EXPECT_FALSE (fader.hitTest (30, 204));   // caption area falls through
    // x 60 is one column past the 60 px width.
    EXPECT_FALSE (fader.hitTest (60, 100));
    EXPECT_FALSE (fader.hitTest (-1, 100));
    EXPECT_FALSE (fader.hitTest (30, -1));
}

// The fader's look-and-feel changes only the fader. Any other slider gets the stock V4 radius and
// full-bounds layout.
TEST_F (IOVerticalSliderTest, LookAndFeelKeepsDefaultsForOtherSliders)
{
    juce::Slider other (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    other.setBounds (0, 0, 40, 120);
    juce::LookAndFeel_V4 reference;

    EXPECT_EQ (fader.interactionLnf.getSliderThumbRadius (other), reference.getSliderThumbRadius (other));
    EXPECT_EQ (fader.interactionLnf.getSliderLayout (other).sliderBounds, juce::Rectangle<int> (0, 0, 40, 120));
}

TEST_F (IOVerticalSliderTest, TinySliderHasAnEmptyTrackAndNoErrors)
{
    fader.setBounds (0, 0, 30, 40);
    // The 40 px height leaves no room for the zone, so the track collapses to zero height at y 0.
    const auto g = fader.getGeometry();
    EXPECT_EQ (g.zone, 0);
    EXPECT_EQ (g.trackTop, 0);
    EXPECT_EQ (g.trackHeight, 0);
    // The hit area is still the empty track widened by the thumb radius, rows 0..13.
    EXPECT_TRUE (fader.hitTest (5, 13));
    EXPECT_FALSE (fader.hitTest (5, 14));
    zor::test::snapshot (fader, "io_slider_tiny");
}

TEST_F (IOVerticalSliderTest, PressSnapsToThePointerUnlessShiftIsHeld)
{
    struct Case { float y; double expected; };
    // A press maps y linearly onto the track: 14 → 30, 190 → -30, 102 → 0. For y 58, (102 - 58) /
    // 88 × 30 = 15.
    const Case cases[] = { { 102.0f, 0.0 }, { 14.0f, 30.0 }, { 190.0f, -30.0 }, { 58.0f, 15.0 } };

    for (const auto& c : cases)
    {
        // Each case starts at -10, so a snap to 0 is still visible.
        fader.setValue (-10.0, juce::dontSendNotification);
        fader.mouseDown (mouse.press (30, c.y));
        EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-9) << c.y;
        fader.mouseUp (mouse.release (30, c.y));
    }

    // Shift: no jump at the press, then 4000 px per full range, relative to the press.
    fader.setValue (0.0, juce::dontSendNotification);
    mouse.keys = zor::test::shiftKey();
    fader.mouseDown (mouse.press (30, 20));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0);
    EXPECT_FALSE (fader.getSliderSnapsToMousePosition());
    // Moving up 400 px with Shift gives 400 / 4000 × 60 = 6 over the 60 dB range.
    fader.mouseDrag (mouse.dragTo (30, 20 - 400));
    EXPECT_NEAR (fader.getValue(), 6.0, 1.0e-9);
    EXPECT_EQ (fader.getMouseDragSensitivity(), 4000);
    fader.mouseUp (mouse.release (30, 20 - 400));
    // Snapping is switched off only for the Shift drag and comes back on release.
    EXPECT_TRUE (fader.getSliderSnapsToMousePosition());

    // Without Shift the value follows the pointer along the track.
    mouse.keys = {};
    // The press at the bottom snaps to -30. The drag then follows the pointer to the track's
    // middle.
    fader.mouseDown (mouse.press (30, 190));
    fader.mouseDrag (mouse.dragTo (30, 102));
    EXPECT_NEAR (fader.getValue(), 0.0, 1.0e-9);
    fader.mouseUp (mouse.release (30, 102));
}

// The caption runs through these phases: interacting while held, holding for 1500 ms after
// release, fadingOut over 250 ms, then labelFadingIn over 250 ms, then back to idle at full alpha.
TEST_F (IOVerticalSliderTest, CaptionHoldsThenFadesToTheLabel)
{
    fader.mouseDown (mouse.press (30, 102));
    EXPECT_TRUE (fader.showValueText);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::interacting);
    fader.mouseUp (mouse.release (30, 102));
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::holding);

    // tickCaption takes the time as an argument, so the test drives the clock from
    // captionPhaseStartMs instead of waiting.
    const auto t0 = fader.captionPhaseStartMs;
    fader.tickCaption (t0 + 1499);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::holding);
    fader.tickCaption (t0 + 1500);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::fadingOut);
    EXPECT_FLOAT_EQ (fader.captionAlpha, 1.0f);

    fader.tickCaption (t0 + 1500 + 125);
    // Halfway through the 250 ms fade-out: 125 / 250 gives alpha 0.5.
    EXPECT_FLOAT_EQ (fader.captionAlpha, 0.5f);
    EXPECT_TRUE (fader.showValueText);
    fader.tickCaption (t0 + 1500 + 250);
    EXPECT_FLOAT_EQ (fader.captionAlpha, 0.0f);
    EXPECT_FALSE (fader.showValueText);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::labelFadingIn);

    // captionPhaseStartMs restarts at each phase change. Here 50 ms into the 250 ms fade-in gives
    // alpha 0.2.
    const auto t1 = fader.captionPhaseStartMs;
    fader.tickCaption (t1 + 50);
    EXPECT_FLOAT_EQ (fader.captionAlpha, 0.2f);

    // A press in any phase brings the value back at full opacity.
    fader.mouseDown (mouse.press (30, 102));
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::interacting);
    EXPECT_FLOAT_EQ (fader.captionAlpha, 1.0f);
    EXPECT_TRUE (fader.showValueText);
    fader.tickCaption (t1 + 100000);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::interacting);   // no timer while held
    fader.mouseUp (mouse.release (30, 102));

    const auto t2 = fader.captionPhaseStartMs;
    // Each tick lands on a boundary: 1500 starts fadingOut, 1750 starts labelFadingIn, and 2000
    // ends at idle.
    fader.tickCaption (t2 + 1500);
    fader.tickCaption (t2 + 1750);
    fader.tickCaption (t2 + 2000);
    EXPECT_EQ (fader.captionPhase, IOVerticalSlider::idle);
    EXPECT_FLOAT_EQ (fader.captionAlpha, 1.0f);
}

TEST_F (IOVerticalSliderTest, ThumbRunsAlongTheTrack)
{
    struct Case { double value; int centreY; };
    // The thumb centre follows the value: -30 at y 190, 30 at y 14, 0 at y 102.
    const Case cases[] = { { -30.0, 190 }, { 30.0, 14 }, { 0.0, 102 } };

    for (const auto& c : cases)
    {
        fader.setValue (c.value, juce::dontSendNotification);
        const auto image = zor::test::snapshot (fader, "io_slider_" + juce::String (c.value));
        // The search stops at y 206, so caption text cannot be mistaken for thumb pixels. Alpha
        // 250 keeps only the solid disc.
        const auto thumb = opaqueWhiteBounds (image, { 0, 0, 60, 206 }, 250);

        // A white disc of diameter 24 centred at (30, centreY), within a pixel.
        EXPECT_NEAR (thumb.getCentreX(), 30, 1) << c.value;
        EXPECT_NEAR (thumb.getCentreY(), c.centreY, 1) << c.value;
        EXPECT_NEAR (thumb.getWidth(), 24, 2) << c.value;
        EXPECT_NEAR (thumb.getHeight(), 24, 2) << c.value;

        // The lower shadow is darker than the upper one; both are translucent black.
        const auto below = image.getPixelAt (30, c.centreY + 13);
        EXPECT_GT (below.getAlpha(), 0) << c.value;
        EXPECT_LT (below.getRed(), 10) << c.value;
    }

    // The track itself is invisible: beside the thumb nothing is drawn.
    fader.setValue (30.0, juce::dontSendNotification);
    const auto image = zor::test::renderComponent (fader);
    // With the thumb at the top (centre 14), the column x 26..33, y 60..179 lies on the track but
    // away from the thumb.
    EXPECT_EQ (maxAlpha (image, { 26, 60, 8, 120 }), 0);
}

TEST_F (IOVerticalSliderTest, CaptionSitsUnderTheTrackAndFades)
{
    fader.setValue (30.0, juce::dontSendNotification);   // thumb out of the caption's way
    // With the thumb at the top, only the caption's white text can pass the white-pixel search
    // below y 40.
    const juce::Rectangle<int> captionBox (0, 190, 60, 60);

    const auto image = zor::test::snapshot (fader, "io_slider_caption");
    const auto text = opaqueWhiteBounds (image, { 0, 40, 60, 226 }, 128);
    ASSERT_FALSE (text.isEmpty());
    EXPECT_TRUE (captionBox.contains (text));
    EXPECT_NEAR (text.getCentreY(), captionBox.getCentreY(), 2);
    EXPECT_NEAR (text.getCentreX(), captionBox.getCentreX(), 2);
    EXPECT_EQ (maxAlpha (image, captionBox), 255);

    fader.captionAlpha = 0.5f;
    // The caption alpha scales its pixels: 0.5 × 255 is about 128.
    EXPECT_NEAR (maxAlpha (zor::test::renderComponent (fader), captionBox), 128, 2);

    fader.captionAlpha = 0.0f;
    // Only the lower part of the caption box is checked for being fully transparent.
    EXPECT_EQ (maxAlpha (zor::test::renderComponent (fader), captionBox.withTrimmedTop (30)), 0);
}

TEST_F (IOVerticalSliderTest, ValueCaptionShowsTheSliderTextWithoutNegativeZero)
{
    // A different text must be drawn while dragging: compare the caption's pixels.
    fader.setValue (30.0, juce::dontSendNotification);
    // Two decimals and a unit, so the value text has a known shape.
    fader.textFromValueFunction = [] (double v) { return juce::String (v, 2) + " dB"; };
    const juce::Rectangle<int> captionBox (0, 206, 60, 44);

    const auto labelImage = zor::test::renderComponent (fader);
    fader.showValueText = true;
    const auto valueImage = zor::test::snapshot (fader, "io_slider_value_caption");

    // Counts the pixels in the caption area that differ between the label and the value text. More
    // than 20 shows that different text was drawn.
    int differing = 0;
    for (int y = captionBox.getY(); y < captionBox.getBottom(); ++y)
        for (int x = 0; x < 60; ++x)
            differing += labelImage.getPixelAt (x, y) != valueImage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);

    // -0.001 formats as "-0.00 dB", and stripping the negative zero gives "0.00 dB".
    EXPECT_EQ (stripNegativeZero (fader.getTextFromValue (-0.001)), "0.00 dB");
}
