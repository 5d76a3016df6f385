// BarButton: its two looks drawn off screen, its hover fade and its mouse handling.
#include "editor/look_and_feel/fonts.h"
#include "editor/widgets/bar_button.h"
#include "snapshot_helper.h"
#include "synthetic_mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// The pixel probes below are placed against this size: fill at x 4, the text band inset by 6 rows
// and 14 columns, and the four corner pixels.
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 32;

/** Distance of two colours, largest channel difference. */
int colourDistance (juce::Colour a, juce::Colour b)
{
    // Alpha is ignored. For example, 0xFF4C4C4C against 0xFF383838 differs by 20 in every channel,
    // giving 20.
    return juce::jmax (std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

/** The text colour as drawn: the pixel of the text band that differs most from the fill. */
juce::Colour inkColour (const juce::Image& image, juce::Colour fill)
{
    // Starting at distance -1 lets the first pixel always replace the fill. When the whole band
    // equals the fill, the fill itself comes back, which is how a test sees that no text was
    // drawn.
    juce::Colour best = fill;
    int bestDistance = -1;

    // With the 120 by 32 button this scans x 14 to 105 and y 6 to 25, away from the outline and
    // the rounded corners.
    for (int y = 6; y < image.getHeight() - 6; ++y)
    {
        for (int x = 14; x < image.getWidth() - 14; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const auto d = colourDistance (p, fill);
            if (d > bestDistance)
            {
                bestDistance = d;
                best = p;
            }
        }
    }
    return best;
}

struct BarButtonFixture : ::testing::Test
{
    BarButton button { "WWWW", makeMontserratBoldFont (22.0f) };

    void SetUp() override
    {
        button.setBounds (0, 0, buttonWidth, buttonHeight);
    }

    // A file is written only when a name is given and ZOR_SNAPSHOT_DIR is set; the image is
    // returned either way.
    juce::Image render (const juce::String& snapshotName = {})
    {
        auto image = zor::test::renderComponent (button);
        if (snapshotName.isNotEmpty())
            zor::test::writeSnapshot (image, "bar_button_" + snapshotName);
        return image;
    }

    /** Fill at the left middle, clear of the text and the outline. */
    static juce::Colour fillOf (const juce::Image& image) { return image.getPixelAt (4, buttonHeight / 2); }
};

// The default tolerance of 2 allows for rounding. Callers widen it where the sampled pixel is a
// blend, as with text, outlines and corners.
void expectColour (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
{
    EXPECT_LE (colourDistance (actual, juce::Colour (expected)), tolerance)
        << "got " << actual.toDisplayString (true) << " expected " << juce::Colour (expected).toDisplayString (true);
}
} // namespace

//==============================================================================
TEST_F (BarButtonFixture, Defaults)
{
    EXPECT_EQ (button.getName(), "WWWW");
    EXPECT_EQ (button.getButtonText(), "WWWW");
    EXPECT_FLOAT_EQ (button.cornerRadius, 12.0f);
    EXPECT_TRUE (button.roundTopLeft && button.roundTopRight && button.roundBottomRight && button.roundBottomLeft);
    EXPECT_FALSE (button.filledStyle);
    EXPECT_TRUE (button.hoverOutline);
    EXPECT_EQ (button.textJustification.getFlags(), 36);
    EXPECT_EQ (button.textInset, 0);
    EXPECT_EQ (button.customBackgroundColour.getARGB(), 0u);
    EXPECT_EQ (button.font.getTypefacePtr().get(), getMontserratBoldTypeface().get());
}

TEST_F (BarButtonFixture, PlainLookFillAndTextColours)
{
    struct Case
    {
        const char* name;
        bool enabled, lightText, toggled, active, hoverFill;
        float hover;
        juce::uint32 fill, text;
    };

    // Every row sets all six inputs the loop touches, so no state carries over from the row
    // before. Light text comes from lightText, toggle or active alike. A menu row (hoverFill)
    // rests at a darker fill and reaches the plain fill at full hover. A disabled button keeps
    // dark text and, as a menu row, ignores hover in its fill.
    const Case cases[] {
        { "plain", true, false, false, false, false, 0.0f, 0xFF4C4C4C, 0xFF1C1C1C },
        { "light_text", true, true, false, false, false, 0.0f, 0xFF4C4C4C, 0xFFF2F0E9 },
        { "toggled", true, false, true, false, false, 0.0f, 0xFF4C4C4C, 0xFFF2F0E9 },
        { "active", true, false, false, true, false, 0.0f, 0xFF4C4C4C, 0xFFF2F0E9 },
        { "menu_row_rest", true, false, false, false, true, 0.0f, 0xFF383838, 0xFF1C1C1C },
        { "menu_row_hover", true, true, false, false, true, 1.0f, 0xFF4C4C4C, 0xFFF2F0E9 },
        { "disabled", false, true, true, true, false, 1.0f, 0xFF4C4C4C, 0xFF1C1C1C },
        { "disabled_menu_row", false, true, true, true, true, 1.0f, 0xFF383838, 0xFF1C1C1C },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.setEnabled (c.enabled);
        button.lightText = c.lightText;
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setActive (c.active);
        button.hoverFill = c.hoverFill;
        button.hoverAmount = c.hover;

        const auto image = render (c.name);
        expectColour (fillOf (image), c.fill);
        // The ink is the band pixel furthest from the fill, so anti-aliased glyph edges need the
        // wider tolerance.
        expectColour (inkColour (image, fillOf (image)), c.text, 12);
    }
}

TEST_F (BarButtonFixture, PlainLookHoverOutline)
{
    // The middle of the top row lies on the outline. With no hover it shows the plain fill,
    // 0xFF4C4C4C.
    auto topEdge = [this]
    {
        return render().getPixelAt (buttonWidth / 2, 0);
    };

    button.hoverAmount = 0.0f;
    expectColour (topEdge(), 0xFF4C4C4C);

    button.hoverAmount = 1.0f;
    const auto full = topEdge();
    expectColour (full, 0xFFFFFFFF, 6);
    render ("outline_full");

    // Half hover: the outline is white at half alpha over the fill.
    button.hoverAmount = 0.5f;
    // Each channel goes from 76 halfway to 255, about 165 (0xA5), within 8.
    expectColour (topEdge(), juce::Colour (0xFF4C4C4C).interpolatedWith (juce::Colours::white, 0.5f).getARGB(), 8);

    // A disabled button still follows its hover value with the outline.
    button.hoverAmount = 1.0f;
    button.setEnabled (false);
    expectColour (topEdge(), 0xFFFFFFFF, 6);
    button.setEnabled (true);

    // Auto-contrast on the dark plain fill keeps the outline white.
    button.setAutoContrastText (true);
    expectColour (topEdge(), 0xFFFFFFFF, 6);

    // Menu rows and buttons without the outline draw none.
    button.hoverFill = true;
    expectColour (topEdge(), 0xFF4C4C4C);
    button.hoverFill = false;
    button.disableHoverOutline();
    expectColour (topEdge(), 0xFF4C4C4C);
}

TEST_F (BarButtonFixture, FilledLookColours)
{
    struct Case
    {
        const char* name;
        bool custom;
        juce::uint32 background, text;
        bool accent, autoContrast, lightText;
        const char* role;
        float hover;
        juce::uint32 expectedFill, expectedText;
    };

    // The rows show that auto contrast picks black text on the bright fill and white on the dark
    // one, whatever custom text colour was set. lightText overrides auto contrast. Hover moves a
    // custom bright fill to white. Only the role "Shortcut" keeps the custom text colour and fades
    // the accent toward a lighter tint.
    const Case cases[] {
        { "filled", false, 0, 0, false, false, false, "", 0.0f, 0xFF2D2D2D, 0xFFFFFFFF },
        { "filled_hover", false, 0, 0, false, false, false, "", 1.0f, 0xFF4C4C4C, 0xFFFFFFFF },
        { "bright_auto_contrast", true, 0xFFF2F0E9, 0xFFFFFFFF, false, true, false, "", 0.0f, 0xFFF2F0E9, 0xFF000000 },
        { "bright_hover", true, 0xFFF2F0E9, 0xFF000000, false, false, false, "", 1.0f, 0xFFFFFFFF, 0xFF000000 },
        { "dark_auto_contrast", true, 0xFF2D2D2D, 0xFF000000, false, true, false, "", 0.0f, 0xFF2D2D2D, 0xFFFFFFFF },
        { "light_text_wins", true, 0xFFF2F0E9, 0xFF000000, false, true, true, "", 0.0f, 0xFFF2F0E9, 0xFFFFFFFF },
        { "accent_hover", false, 0, 0, true, false, false, "", 1.0f, 0xFFD368AC, 0xFFFFFFFF },
        // The shortcut switch: its accent fades toward the lighter tint and keeps its own text colour.
        { "shortcut_accent", true, 0xFFD368AC, 0xFF112233, true, true, false, "Shortcut", 1.0f, 0xFFDC91C2, 0xFF112233 },
        // Any other role fades toward the accent itself, so the fill does not change.
        { "other_role_accent", true, 0xFFD368AC, 0xFF112233, true, true, false, "preset", 1.0f, 0xFFD368AC, 0xFFFFFFFF },
    };

    // Set once, so every row is drawn in the filled look.
    button.setFilledStyle();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared before each row so that custom colours from an earlier row do not apply to a row
        // without them.
        button.useCustomColours = false;
        if (c.custom)
            button.setCustomColours (juce::Colour (c.background), juce::Colour (c.text));
        button.accentHover = c.accent;
        button.setAutoContrastText (c.autoContrast);
        button.lightText = c.lightText;
        button.getProperties().set ("role", c.role);
        button.hoverAmount = c.hover;

        const auto image = render (c.name);
        expectColour (fillOf (image), c.expectedFill);
        expectColour (inkColour (image, fillOf (image)), c.expectedText, 12);
    }
}

TEST_F (BarButtonFixture, CornerFlagsAndRadius)
{
    // Reports for each corner, clockwise from the top left, whether its pixel is opaque. A rounded
    // corner leaves it transparent.
    auto cornersFilled = [this]
    {
        const auto image = render();
        // Edge pixels of the fill may miss full coverage by a step or two.
        auto filled = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 240; };
        return std::array<bool, 4> { filled (0, 0), filled (buttonWidth - 1, 0),
                                     filled (buttonWidth - 1, buttonHeight - 1), filled (0, buttonHeight - 1) };
    };

    using Corners = std::array<bool, 4>;
    // By default all four flags are on at radius 12, so no corner pixel is covered.
    EXPECT_EQ (cornersFilled(), (Corners { false, false, false, false }));

    // Flags are clockwise from the top left; a flag that is off leaves a square corner.
    button.setRoundedCorners (false, true, true, false);
    // The top-right and bottom-right flags are on, so only the left corners, entries 0 and 3, stay
    // square and filled.
    EXPECT_EQ (cornersFilled(), (Corners { true, false, false, true }));
    button.setRoundedCorners (true, false, false, true);
    EXPECT_EQ (cornersFilled(), (Corners { false, true, true, false }));
    render ("corners_left_round");

    button.setRoundedCorners (false, false, false, false);
    EXPECT_EQ (cornersFilled(), (Corners { true, true, true, true }));

    button.setRoundedCorners (true, true, true, true);
    // At radius 0 the flags make no difference: all four corners are square.
    button.setCornerRadius (0.0f);
    EXPECT_EQ (cornersFilled(), (Corners { true, true, true, true }));

    // The shape itself: a plain rectangle at radius 0 or without flags.
    EXPECT_TRUE (button.makeButtonShape ({ 0, 0, 10, 10 }, 0.0f).contains (0.01f, 0.01f));
    button.setRoundedCorners (false, false, false, false);
    EXPECT_TRUE (button.makeButtonShape ({ 0, 0, 10, 10 }, 5.0f).contains (0.01f, 0.01f));
    button.setRoundedCorners (true, true, true, true);
    EXPECT_FALSE (button.makeButtonShape ({ 0, 0, 10, 10 }, 5.0f).contains (0.01f, 0.01f));

    // With hover, the outline of a square button reaches the very corner.
    button.setCornerRadius (0.0f);
    button.hoverAmount = 1.0f;
    // The outline is drawn over the square corner, so the corner pixel turns near white.
    expectColour (render().getPixelAt (0, 0), 0xFFFFFFFF, 16);
}

TEST_F (BarButtonFixture, TextInsetOfHalfTheWidthLeavesNoText)
{
    button.lightText = true;
    // An inset of 60 on each side of a 120-pixel button leaves no width for text, so inkColour
    // finds only the fill.
    button.textInset = buttonWidth / 2;
    const auto image = render ("inset_half");
    expectColour (inkColour (image, juce::Colour (0xFF4C4C4C)), 0xFF4C4C4C);

    // A small inset with left justification keeps the text.
    button.textInset = 16;
    button.textJustification = juce::Justification::centredLeft;
    // With lightText still set, the text that stays shows the light colour 0xFFF2F0E9.
    expectColour (inkColour (render ("inset_left"), juce::Colour (0xFF4C4C4C)), 0xFFF2F0E9, 12);
}

TEST_F (BarButtonFixture, BrightnessRule)
{
    EXPECT_TRUE (BarButton::isBright (juce::Colour (0xFFF2F0E9)));
    EXPECT_TRUE (BarButton::isBright (juce::Colours::white));
    EXPECT_FALSE (BarButton::isBright (juce::Colour (0xFF2D2D2D)));
    // The accent colour counts as not bright, which is why auto contrast gives it white text in
    // the filled rows.
    EXPECT_FALSE (BarButton::isBright (juce::Colour (0xFFD368AC)));
    // Pure green and pure blue fix those channels' weights at 0.691 and 0.068 under a square root.
    EXPECT_NEAR (BarButton::getBrightness (juce::Colour (0xFF00FF00)), std::sqrt (0.691f), 1e-5f);
    EXPECT_NEAR (BarButton::getBrightness (juce::Colour (0xFF0000FF)), std::sqrt (0.068f), 1e-5f);
}

//==============================================================================
TEST_F (BarButtonFixture, AnimateHoverClampsAndHonoursTheMenuLock)
{
    struct Case { bool locked; float target; float expected; };
    // The target is clamped to 0..1, so 2 becomes 1, -1 becomes 0 and 0.4 is kept. With
    // menuHoverLock set, a request for 0 still yields 1.
    for (const auto& c : { Case { false, 2.0f, 1.0f }, Case { false, -1.0f, 0.0f }, Case { false, 0.4f, 0.4f },
                           Case { true, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (c.target);
        button.getProperties().set ("menuHoverLock", c.locked);
        // hoverAmount is reset in each row so that hoverStart is checked against 0.25, the value
        // at the time of the call.
        button.hoverAmount = 0.25f;
        button.animateHover (c.target);
        EXPECT_FLOAT_EQ (button.hoverTarget, c.expected);
        EXPECT_FLOAT_EQ (button.hoverStart, 0.25f);
        EXPECT_TRUE (button.hoverAnimating);
        EXPECT_TRUE (button.isTimerRunning());
        EXPECT_EQ (button.getTimerInterval(), 33);
    }

    // This stops the timer and zeroes both the amount and the target at once, with no fade.
    button.resetHover();
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FALSE (button.hoverAnimating);
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.0f);
    EXPECT_FLOAT_EQ (button.hoverTarget, 0.0f);
}

TEST_F (BarButtonFixture, HoverFadeIsLinearOver150Ms)
{
    button.animateHover (1.0f);
    const auto start = button.hoverStartMs;
    // 75 ms of the 150 ms fade from 0 to 1 gives 0.5.
    button.advanceHover (start + 75);
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.5f);
    EXPECT_TRUE (button.isTimerRunning());

    // Reversing half-way starts from where the value stood and takes another 150 ms.
    button.animateHover (0.0f);
    EXPECT_FLOAT_EQ (button.hoverStart, 0.5f);
    const auto back = button.hoverStartMs;
    // The fade spans 150 ms over the distance still to go: 0.5 moved 30/150 of the way to 0 gives
    // 0.5 × 0.8 = 0.4.
    button.advanceHover (back + 30);
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.4f);
    button.advanceHover (back + 1000); // overdue
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.0f);
    EXPECT_FALSE (button.hoverAnimating);
    EXPECT_FALSE (button.isTimerRunning());

    // The counter may wrap during a fade.
    button.animateHover (1.0f);
    button.hoverStartMs = 0xFFFFFFFFu - 29; // 30 ms before wrapping to 0
    // The unsigned difference from 2^32 - 30 to 0 is 30 ms. Fading from 0 toward 1 that gives
    // 30/150 = 0.2.
    button.advanceHover (0);
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.2f);
}

TEST_F (BarButtonFixture, AFadeHaltsWhereItStandsWhenNotShowing)
{
    // The button is in no window, so it is not showing. The timer then halts the fade at 0.3, even
    // though the 1000 ms it has been given would have finished it.
    ASSERT_FALSE (button.isShowing());
    button.hoverAmount = 0.3f;
    button.animateHover (1.0f);
    button.hoverStartMs -= 1000;
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.3f);
    EXPECT_FALSE (button.hoverAnimating);
    EXPECT_FALSE (button.isTimerRunning());
}

//==============================================================================
namespace
{
// The press carries the right-button flag. The release carries no buttons, as a real release
// would, at (10, 10) inside the button.
juce::MouseEvent rightButtonEvent (juce::Component& c, bool down)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) : juce::ModifierKeys();
    const juce::Point<float> pos (10.0f, 10.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, pos, now, 1, false);
}
} // namespace

TEST_F (BarButtonFixture, LeftClickClicksAndRightPressGoesToTheCallbackOnly)
{
    button.setVisible (true);
    button.setClickingTogglesState (true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    zor::test::SyntheticMouse mouse (button);
    // The click counts once, flips the toggle, and starts the hover fade toward 1.
    mouse.click (10.0f, 10.0f);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FLOAT_EQ (button.hoverTarget, 1.0f);

    // Right press without a callback: swallowed together with its release.
    button.mouseDown (rightButtonEvent (button, true));
    // A right press only marks itself pending. The release clears the mark without a click or a
    // toggle change.
    EXPECT_TRUE (button.rightClickPending);
    button.mouseUp (rightButtonEvent (button, false));
    EXPECT_FALSE (button.rightClickPending);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());

    // With a callback: it gets the event, still no click.
    int rightClicks = 0;
    button.onRightClick = [&] (const juce::MouseEvent& e)
    {
        ++rightClicks;
        EXPECT_TRUE (e.mods.isRightButtonDown());
    };
    button.mouseDown (rightButtonEvent (button, true));
    button.mouseUp (rightButtonEvent (button, false));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 1);

    // A left press afterwards clears the pending flag and clicks normally.
    mouse.click (10.0f, 10.0f);
    EXPECT_EQ (clicks, 2);
}

TEST_F (BarButtonFixture, EnterAndExitFadeUnlessTheMenuHoldsTheHover)
{
    zor::test::SyntheticMouse mouse (button);
    button.setVisible (true);

    button.mouseEnter (mouse.at (5, 5));
    EXPECT_FLOAT_EQ (button.hoverTarget, 1.0f);
    button.mouseExit (mouse.at (-5, -5));
    EXPECT_FLOAT_EQ (button.hoverTarget, 0.0f);

    // With the lock set, an exit leaves the hover target where it stands.
    button.getProperties().set ("menuHoverLock", true);
    button.mouseEnter (mouse.at (5, 5));
    button.hoverTarget = 0.5f; // marker: an exit must not start a new fade
    button.mouseExit (mouse.at (-5, -5));
    EXPECT_FLOAT_EQ (button.hoverTarget, 0.5f);
}

TEST_F (BarButtonFixture, KeysAreNeverConsumed)
{
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // Return and space both give false, so the keys go on to other components and onClick never
    // runs.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (clicks, 0);
}
