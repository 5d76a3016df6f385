// EphemeralOverlay, the soft panel painter, InfoPanel and the info-panel hit box.
#include "editor/animation_helpers.h"
#include "editor/soft_panel.h"
#include "editor/widgets/ephemeral_overlay.h"
#include "editor/widgets/info_panel.h"
#include "editor/widgets/panel_toggle_hitbox_button.h"
#include "snapshot_helper.h"
#include "synthetic_mouse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Used as the tolerance wherever an alpha is read back, so a value that went through rounding to
// one of 256 levels still passes as long as it is within one level.
constexpr float alphaStep = 1.0f / 255.0f; // component alpha is stored as a byte

// The sizes are compared first, so the pixel loop never reads outside either image. After that, it
// returns false at the first pixel whose colour differs.
bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

//==============================================================================
TEST (SmoothStep, ClampsAndEases)
{
    // The expected values fit 3t² − 2t³ on [0, 1]. For example, 0.25 gives 0.1875 − 0.03125 =
    // 0.15625. Inputs outside that range are clamped to the end values.
    EXPECT_FLOAT_EQ (smoothStep (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (smoothStep (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (smoothStep (0.5f), 0.5f);
    EXPECT_FLOAT_EQ (smoothStep (0.25f), 0.15625f);
    EXPECT_FLOAT_EQ (smoothStep (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (smoothStep (7.0f), 1.0f);
}

//==============================================================================
struct OverlayFixture : ::testing::Test
{
    juce::Component parent;
    juce::Component sibling;
    EphemeralOverlay overlay;

    // The overlay is added with addChildComponent, so it starts hidden. The sibling is added after
    // it, so the sibling starts in front. The overlay covers the whole parent.
    void SetUp() override
    {
        parent.setBounds (0, 0, 100, 60);
        parent.addChildComponent (overlay);
        parent.addAndMakeVisible (sibling);
        overlay.setBounds (parent.getLocalBounds());
    }

    void expectAlpha (float expected) const
    {
        EXPECT_NEAR (overlay.getAlpha(), expected, alphaStep) << "alpha";
    }
};

TEST_F (OverlayFixture, StartsHiddenAndLetsClicksThrough)
{
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);
    EXPECT_EQ (overlay.fillColour.getARGB(), 0x33FFFFFFu);
    EXPECT_FLOAT_EQ (overlay.cornerRadius, 12.0f);

    bool self = true, children = true;
    // Both flags come back false, so neither the overlay nor anything inside it takes clicks. Even
    // after the trigger makes it visible, a hit test at the parent's centre passes through it.
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // The arguments are fade-in ms, fade-out ms, peak alpha and number of flashes. This order is
    // borne out by the clamping test further down.
    overlay.trigger (50, 300, 0.4f, 1);
    EXPECT_NE (parent.getComponentAt (50, 30), &overlay);
}

TEST_F (OverlayFixture, FlashRunsItsRepeatsThenHides)
{
    // This asks for two flashes, each rising over 60 ms to 0.4 and falling over 260 ms. Triggering
    // also raises the overlay to be the parent's last, frontmost child.
    overlay.trigger (60, 260, 0.4f, 2);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&overlay), parent.getNumChildComponents() - 1); // to the front
    // Ticks take absolute millisecond times, so each step adds its offset to the phase start
    // recorded by the trigger.
    const auto start = overlay.phaseStartMs;

    // Each step: time since the trigger, expected alpha, visible, fading out.
    struct Step { juce::uint32 at; float alpha; bool visible; int fadingOut; int repeatsLeft; };
    // Both fades are linear. At 30 of 60 ms the alpha is 0.4 × 0.5 = 0.2, and at 130 of 260 ms it
    // is 0.2 again. The second flash begins at 320. Its peak is only noticed on the 384 tick, so
    // its fade-out runs from 384 and ends at 384 + 260 = 644.
    const Step steps[] {
        { 30, 0.2f, true, 0, 2 },
        { 60, 0.4f, true, 1, 2 },   // peak: the fade-out starts at this tick
        { 190, 0.2f, true, 1, 2 },
        { 320, 0.0f, true, 0, 1 },  // second flash starts at once
        { 350, 0.2f, true, 0, 1 },
        { 384, 0.4f, true, 1, 1 },  // first tick at or after 60 ms
        { 514, 0.2f, true, 1, 1 },
        { 644, 0.0f, false, 1, 0 }, // done: hidden
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.at);
        overlay.tick (start + s.at);
        expectAlpha (s.alpha);
        EXPECT_EQ (overlay.isVisible(), s.visible);
        EXPECT_EQ (overlay.fadingOut, s.fadingOut);
        EXPECT_EQ (overlay.repeatsLeft, s.repeatsLeft);
    }

    // Further ticks on the hidden overlay change nothing.
    overlay.tick (start + 5000);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.repeatsLeft, 0);
    // The phase start still holds the time of the last fade-out, which shows that the late tick on
    // the hidden overlay rewrote nothing.
    EXPECT_EQ (overlay.phaseStartMs, start + 384);
}

TEST_F (OverlayFixture, TriggerArgumentsAreForcedIntoRange)
{
    // Zero and negative durations become 1 ms, a peak above 1 becomes 1, and zero flashes becomes
    // one flash. As a result, one tick reaches the peak and the next one ends the fade-out and
    // hides the overlay.
    overlay.trigger (0, -5, 1.7f, 0);
    EXPECT_EQ (overlay.fadeInMs, 1);
    EXPECT_EQ (overlay.fadeOutMs, 1);
    EXPECT_FLOAT_EQ (overlay.peakAlpha, 1.0f);
    EXPECT_EQ (overlay.repeatsLeft, 1);

    const auto start = overlay.phaseStartMs;
    overlay.tick (start + 1);
    expectAlpha (1.0f);
    overlay.tick (start + 2);
    EXPECT_FALSE (overlay.isVisible());
    expectAlpha (0.0f);
}

TEST_F (OverlayFixture, FadeInHoldsThenFadeOutHides)
{
    parent.addAndMakeVisible (sibling); // keep the sibling in front
    // Unlike trigger, fadeInAndHold leaves the z-order alone, so the sibling stays in front of the
    // overlay.
    overlay.fadeInAndHold (200, 0.72f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.mode, EphemeralOverlay::fadeInHold);
    EXPECT_LT (parent.getIndexOfChildComponent (&overlay), parent.getIndexOfChildComponent (&sibling)); // not raised

    const auto start = overlay.phaseStartMs;
    // The fade-in is linear: 100 of 200 ms gives half of 0.72, which is 0.36. After that the alpha
    // holds at 0.72 however late the tick, and no fade-out starts on its own.
    overlay.tick (start + 100);
    expectAlpha (0.36f);
    overlay.tick (start + 200);
    expectAlpha (0.72f);
    overlay.tick (start + 10000);
    expectAlpha (0.72f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.fadingOut, 0);

    // The fade-out starts from the alpha the overlay has now, which is kept in phaseStartAlpha. So
    // 100 of 200 ms halves 0.72, and the end of the fade hides the overlay.
    overlay.fadeOutAndHide (200);
    EXPECT_EQ (overlay.mode, EphemeralOverlay::fadeOutHide);
    EXPECT_NEAR (overlay.phaseStartAlpha, 0.72f, alphaStep);
    const auto fadeStart = overlay.phaseStartMs;
    overlay.tick (fadeStart + 100);
    expectAlpha (0.36f);
    overlay.tick (fadeStart + 200);
    expectAlpha (0.0f);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (OverlayFixture, FadeOutOnAHiddenOverlayDoesNothing)
{
    // On a hidden overlay the call returns early: the mode stays at flash and no fade-out is
    // marked.
    overlay.fadeOutAndHide (200);
    EXPECT_EQ (overlay.mode, EphemeralOverlay::flash);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.fadingOut, 0);

    // A tick on the hidden overlay leaves every field alone.
    overlay.tick (12345);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);
    // The phase start stays 0, which shows that a tick on a hidden overlay does not even record
    // the time.
    EXPECT_EQ (overlay.phaseStartMs, 0u);
}

TEST_F (OverlayFixture, ElapsedTimeSurvivesTheCounterWrapping)
{
    overlay.trigger (50, 300, 1.0f, 1);
    // Elapsed time is an unsigned 32-bit difference: 9 − 0xFFFFFFF0 wraps to 25. That is half of
    // the 50 ms fade-in, so with a peak of 1 the alpha is 0.5 and the flash is still rising.
    overlay.phaseStartMs = 0xFFFFFFF0u; // 16 ms before the counter wraps
    overlay.tick (9);                   // 25 ms later
    expectAlpha (0.5f);
    EXPECT_EQ (overlay.fadingOut, 0);
}

TEST_F (OverlayFixture, PaintsTheFillWithTheFlaggedCorners)
{
    overlay.setFillColour (juce::Colours::red);
    overlay.trigger (50, 300, 1.0f, 1);
    // At 50 ms the 50 ms fade-in has just reached its peak of 1, so paint draws the fill at full
    // strength.
    overlay.tick (overlay.phaseStartMs + 50);

    auto render = [this]
    {
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        juce::Graphics g (image);
        overlay.paint (g);
        return image;
    };

    auto image = render();
    zor::test::writeSnapshot (image, "overlay_rounded");
    // With the default radius of 12, the corner pixel lies outside the rounded shape and stays
    // clear, while the centre is filled with the plain fill colour.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 30), juce::Colours::red);

    // The first flag alone is cleared, which squares the top-left corner. The top-right and
    // bottom-left pixels stay clear, so those corners are still rounded.
    overlay.setRoundedCorners (false, true, true, true);
    image = render();
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (99, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 59).getAlpha(), 0);

    overlay.setRoundedCorners (false, false, false, false);
    EXPECT_EQ (render().getPixelAt (99, 59), juce::Colours::red);

    overlay.setRoundedCorners (true, true, true, true);
    // A radius of 0 squares every corner even though all four flags ask for rounding.
    overlay.setCornerRadius (0.0f);
    EXPECT_EQ (render().getPixelAt (99, 59), juce::Colours::red);

    // The whole component, alpha included: opacity = component alpha x fill alpha.
    overlay.setFillColour (juce::Colour (0x80FFFFFF));
    // paint alone ignores the component alpha; paintEntireComponent applies it. The fill alpha is
    // 128/255, and halving it gives about 64; the margin of 2 allows for rounding.
    overlay.setAlpha (0.5f);
    juce::Image composed (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (composed);
        overlay.paintEntireComponent (g, false);
    }
    EXPECT_NEAR (composed.getPixelAt (50, 30).getAlpha(), 64, 2);
}

//==============================================================================
TEST (SoftPanel, StyleValues)
{
    // These are the values defaultPanelStyle sets. A default-constructed PanelStyle, checked
    // below, differs from them.
    const auto d = defaultPanelStyle();
    EXPECT_EQ (d.shadowColour1.getARGB(), 0x7A000000u);
    EXPECT_EQ (d.shadowColour2.getARGB(), 0x3B000000u);
    EXPECT_EQ (d.fillTopColour.getARGB(), 0xDE0F0F12u);
    EXPECT_EQ (d.fillBottomColour.getARGB(), 0xD1030305u);
    EXPECT_EQ (d.outlineColour.getARGB(), 0x33FFFFFFu);
    EXPECT_EQ (d.sheenColour.getARGB(), 0x1AFFFFFFu);
    EXPECT_EQ (d.shadeColour.getARGB(), 0x3D000000u);
    EXPECT_EQ (d.shadowRadius2, 32);
    EXPECT_FLOAT_EQ (d.shadowSpread2, 4.0f);
    EXPECT_FLOAT_EQ (d.shadowOffsetY2, 5.0f);
    EXPECT_FLOAT_EQ (d.cornerRadius, 18.0f);

    // Every layer colour and radius of the tinted style is derived from the one grey passed in.
    // The comments on the following lines give the brightness factor behind each channel.
    const auto t = makeTintedPanelStyle (juce::Colour (0xFF4C4C4C));
    EXPECT_EQ (t.shadowColour1.getARGB(), 0x4C000000u);
    EXPECT_EQ (t.shadowColour2.getARGB(), 0x246E6E6Eu); // brighter (0.24), truncated
    EXPECT_EQ (t.fillTopColour.getARGB(), 0xE6646464u);  // brighter (0.16)
    EXPECT_EQ (t.fillBottomColour.getARGB(), 0xD63D3D3Du); // darker (0.24)
    EXPECT_EQ (t.outlineColour.getARGB(), 0x2EFFFFFFu);
    EXPECT_EQ (t.sheenColour.getARGB(), 0x08FFFFFFu);
    EXPECT_EQ (t.shadeColour.getARGB(), 0x2E000000u);
    EXPECT_EQ (t.shadowRadius1, 36);
    EXPECT_EQ (t.shadowRadius2, 24);

    // A default-constructed style has fully transparent shadow colours. A later test relies on
    // this to show that no shadow layer is drawn.
    const PanelStyle plain;
    EXPECT_EQ (plain.shadowColour1.getARGB(), 0u);
    EXPECT_EQ (plain.shadowRadius2, 28);
    EXPECT_FLOAT_EQ (plain.shadowOffsetY2, 3.0f);
}

TEST (SoftPanel, NothingIsDrawnOutsideTheRoundedRectangle)
{
    for (const auto& style : { defaultPanelStyle(), makeTintedPanelStyle (juce::Colour (0xFF4C4C4C)) })
    {
        auto s = style;
        s.cornerRadius = 12.0f;

        juce::Image image (juce::Image::ARGB, 260, 180, true);
        const juce::Rectangle<float> bounds (30.0f, 20.0f, 200.0f, 130.0f);
        {
            juce::Graphics g (image);
            drawSoftPanel (g, bounds, s);
        }
        zor::test::writeSnapshot (image, "soft_panel_" + juce::String::toHexString ((int) style.fillTopColour.getARGB()));

        juce::Path shape;
        shape.addRoundedRectangle (bounds, 12.0f);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // Pixels touched by the shape at all may carry anti-aliased edge coverage.
                const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);
                // A pixel counts as touched if either diagonal of its square crosses the outline
                // or its centre lies inside. Only untouched pixels must stay fully clear, so a
                // shadow must never spread past the panel's own shape.
                const bool touched = shape.intersectsLine ({ pixel.getTopLeft(), pixel.getBottomRight() })
                                  || shape.intersectsLine ({ pixel.getTopRight(), pixel.getBottomLeft() })
                                  || shape.contains (pixel.getCentre());
                if (! touched)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
                }
            }
        }

        // The centre lies between the fill alphas 0xDE (222) and 0xD1 (209), so it should be
        // almost opaque.
        EXPECT_GT (image.getPixelAt (130, 85).getAlpha(), 200);
    }
}

TEST (SoftPanel, ShadowLayersDarkenTheInside)
{
    auto render = [] (const PanelStyle& style)
    {
        // The RGB image on white turns any darkening into a brightness drop that can be measured.
        juce::Image image (juce::Image::RGB, 220, 140, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black); // the brush the layers take, as in every caller
        drawSoftPanel (g, { 10.0f, 10.0f, 200.0f, 120.0f }, style);
        return image;
    };

    auto withShadows = defaultPanelStyle();
    withShadows.cornerRadius = 12.0f;
    auto without = withShadows;
    without.shadowColour1 = juce::Colours::transparentBlack;
    without.shadowColour2 = juce::Colours::transparentBlack;

    const auto shaded = render (withShadows);
    const auto bare = render (without);
    // The shadow layers are drawn inside the panel, so the centre comes out darker than the same
    // panel with transparent shadow colours.
    EXPECT_LT (shaded.getPixelAt (110, 70).getBrightness(), bare.getPixelAt (110, 70).getBrightness());

    // Outside the panel both leave the background untouched.
    EXPECT_EQ (shaded.getPixelAt (5, 5), bare.getPixelAt (5, 5));
    // This point is 5 px below the panel's bottom edge, so the downward-offset shadows must not
    // reach it.
    EXPECT_EQ (shaded.getPixelAt (110, 135), juce::Colour (juce::Colours::white));
}

TEST (SoftPanel, ShadowImagesAreCachedPerKey)
{
    const juce::Colour colour (0x7A000000);
    const auto before = getShadowCacheSize();

    // A geometry no other test uses: the first paint adds its two layers, the second none.
    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    auto paint = [&style]
    {
        juce::Image image (juce::Image::ARGB, 173, 91, true);
        juce::Graphics g (image);
        drawSoftPanel (g, { 0.0f, 0.0f, 173.0f, 91.0f }, style);
        return image;
    };

    const auto firstPaint = paint();
    // Two new entries appear, one per shadow layer. Painting again with the same geometry finds
    // both and adds nothing, and it gives an identical image.
    EXPECT_EQ (getShadowCacheSize(), before + 2);
    const auto secondPaint = paint();
    EXPECT_EQ (getShadowCacheSize(), before + 2);
    EXPECT_TRUE (imagesEqual (firstPaint, secondPaint));

    // The first layer's entry is the panel grown by its spread (8 on every side).
    const auto& layer = getShadowImage (173 + 16, 91 + 16, 12.0f, colour, 52);
    EXPECT_EQ (getShadowCacheSize(), before + 2);
    EXPECT_EQ (&getShadowImage (173 + 16, 91 + 16, 12.0f, colour, 52), &layer);

    // Radii within half a hundredth share an entry.
    EXPECT_EQ (&getShadowImage (173 + 16, 91 + 16, 12.004f, colour, 52), &layer);
    EXPECT_NE (&getShadowImage (173 + 16, 91 + 16, 12.01f, colour, 52), &layer);
}

TEST (SoftPanel, LayersTakeTheBrushColourAndSkipTransparentColours)
{
    // A red layer colour only lends its alpha: the layer is painted with the current brush.
    juce::Image image (juce::Image::ARGB, 120, 90, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        // Only the layer colour's alpha, 0xC0, is used; its red is ignored. Because the brush is
        // black, no pixel may have any red.
        drawPanelShadow (g, { 20.0f, 20.0f, 80.0f, 50.0f }, 12.0f, juce::Colour (0xC0FF0000), 8, 2.0f, 3.0f);
    }
    EXPECT_GT (image.getPixelAt (60, 48).getAlpha(), 100);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getRed(), 0) << x << "," << y;

    // The declared defaults have transparent shadow colours: no layer, no cache entry.
    const auto before = getShadowCacheSize();
    juce::Image plain (juce::Image::ARGB, 97, 61, true);
    {
        juce::Graphics g (plain);
        // With both shadow colours transparent, drawSoftPanel skips the shadow layers, so the
        // cache size does not change.
        drawSoftPanel (g, { 0.0f, 0.0f, 97.0f, 61.0f }, PanelStyle {});
    }
    EXPECT_EQ (getShadowCacheSize(), before);
}

TEST (SoftPanel, BlurRadiusAndMarginRules)
{
    const juce::Colour colour (0x50000000);

    // Radii 0, 1 and 2 are all blurred with 2 and keep a 10 px margin.
    const auto& r0 = getShadowImage (31, 17, 6.0f, colour, 0);
    EXPECT_EQ (&getShadowImage (31, 17, 6.0f, colour, 1), &r0);
    EXPECT_EQ (&getShadowImage (31, 17, 6.0f, colour, 2), &r0);
    EXPECT_EQ (r0.getWidth(), 31 + 20);
    EXPECT_EQ (r0.getHeight(), 17 + 20);
    EXPECT_EQ (r0.getFormat(), juce::Image::ARGB);

    // Above 254 the blur is capped, the margin is not.
    const auto& huge = getShadowImage (5, 5, 2.0f, colour, 300);
    EXPECT_EQ (huge.getWidth(), 5 + 2 * 606);

    // A 0 x 0 panel still makes a 1 x 1 shape plus margins, and draws without trouble.
    const auto& tiny = getShadowImage (0, 0, 12.0f, colour, 4);
    EXPECT_EQ (tiny.getWidth(), 1 + 2 * 14);

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    // There are no assertions here: an empty panel and a very small one must simply draw without
    // failing.
    drawSoftPanel (g, { 2.0f, 2.0f, 0.0f, 0.0f }, defaultPanelStyle());
    drawSoftPanel (g, { 2.0f, 2.0f, 2.0f, 2.0f }, defaultPanelStyle());
}

TEST (SoftPanel, StackBlurTables)
{
    // Each multiplier divided by 2 to the power of its shift stands in for 1/(r+1)². For r = 2,
    // 456/4096 × 9 is about 1.002.
    const juce::uint16 mul[] { 512, 512, 456, 512, 328, 456, 335, 512 };
    const juce::uint8 shr[] { 9, 11, 12, 13, 13, 14, 14, 15 };
    for (int r = 0; r < 8; ++r)
    {
        EXPECT_EQ (getStackBlurMultiplier (r), mul[r]) << r;
        EXPECT_EQ (getStackBlurShift (r), shr[r]) << r;
    }
    EXPECT_EQ (getStackBlurMultiplier (254), 259);
    EXPECT_EQ (getStackBlurShift (254), 24);

    for (int r = 0; r <= 254; ++r)
    {
        const double divisor = double (r + 1) * double (r + 1);
        const double approx = getStackBlurMultiplier (r) / std::ldexp (1.0, getStackBlurShift (r));
        EXPECT_NEAR (approx * divisor, 1.0, 0.01) << r;
        // The largest weighted sum times the multiplier stays within 32 bits.
        EXPECT_LE (255.0 * divisor * getStackBlurMultiplier (r), 4294967295.0) << r;
    }
}

TEST (SoftPanel, StackBlurSpreadsAnImpulseSymmetricallyInEveryFormat)
{
    struct Case { juce::Image::PixelFormat format; void (*blur) (juce::Image&, int); };
    for (const auto& c : { Case { juce::Image::SingleChannel, stackBlurSingleChannel },
                           Case { juce::Image::RGB, stackBlurRGB },
                           Case { juce::Image::ARGB, stackBlurARGB } })
    {
        SCOPED_TRACE ((int) c.format);
        // A single white pixel at the centre shows the blur's footprint. The RGB format is read
        // through red and the others through alpha.
        juce::Image image (c.format, 41, 41, true, juce::SoftwareImageType());
        image.setPixelAt (20, 20, juce::Colours::white);
        c.blur (image, 4);

        auto value = [&] (int x, int y)
        {
            const auto p = image.getPixelAt (x, y);
            return c.format == juce::Image::RGB ? (int) p.getRed() : (int) p.getAlpha();
        };

        EXPECT_GT (value (20, 20), 0);
        // Within the radius the spread is the same left, right, up and down, and it never rises
        // moving away from the centre. One step past the radius it is 0.
        for (int d = 1; d <= 4; ++d)
        {
            EXPECT_EQ (value (20 - d, 20), value (20 + d, 20)) << d;
            EXPECT_EQ (value (20, 20 - d), value (20, 20 + d)) << d;
            EXPECT_EQ (value (20 - d, 20), value (20, 20 - d)) << d;
            EXPECT_LE (value (20 - d, 20), value (20 - d + 1, 20)) << d;
        }
        EXPECT_EQ (value (20 - 5, 20), 0);
        EXPECT_EQ (value (20, 26), 0);
    }

    // A uniform image stays exactly uniform (the edges repeat the border pixels).
    juce::Image flat (juce::Image::SingleChannel, 30, 12, false, juce::SoftwareImageType());
    // A half-alpha image blurred with radius 7 must keep exactly the same value in every pixel,
    // including the edge pixels.
    flat.clear (flat.getBounds(), juce::Colour (0x80000000));
    const auto before = flat.getPixelAt (0, 0).getAlpha();
    stackBlurSingleChannel (flat, 7);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (flat.getPixelAt (x, y).getAlpha(), before) << x << "," << y;
}

//==============================================================================
TEST (InfoPanel, PaintsTheDefaultSoftPanelWithCornerTwelve)
{
    InfoPanel panel;
    panel.setOpaque (false);
    panel.setBounds (0, 0, 220, 140);
    // The snapshot must match drawSoftPanel with the default style and radius 12 over the whole
    // bounds, pixel for pixel. The corner must stay clear because the panel is not opaque.
    const auto painted = zor::test::snapshot (panel, "info_panel");

    juce::Image expected (juce::Image::ARGB, 220, 140, true);
    {
        juce::Graphics g (expected);
        auto style = defaultPanelStyle();
        style.cornerRadius = 12.0f;
        drawSoftPanel (g, { 0.0f, 0.0f, 220.0f, 140.0f }, style);
    }
    EXPECT_TRUE (imagesEqual (painted, expected));
    EXPECT_EQ (painted.getPixelAt (0, 0).getAlpha(), 0);
}

//==============================================================================
TEST (BrevokPanelToggleHitboxButton, HoverFadeEasesOverTicks)
{
    BrevokPanelToggleHitboxButton button ("brevokPanelToggleHitbox");
    EXPECT_EQ (button.getName(), "brevokPanelToggleHitbox");
    EXPECT_FALSE (button.hoverAnimating);

    button.startHoverFade (1.0f);
    const auto start = button.hoverStartMs;
    // The fade lasts 150 ms and is eased with smoothStep: 75 ms is t = 0.5, which gives 0.5. Each
    // tick measures from the fade's start, so an earlier time (50 ms, t = 1/3) is computed
    // directly and not stepped.
    button.tickAnimation (start + 75);
    EXPECT_NEAR (button.hoverAmount, 0.5f, 1e-5f);
    button.tickAnimation (start + 50);
    EXPECT_NEAR (button.hoverAmount, smoothStep (1.0f / 3.0f), 1e-5f);

    // Leaving 50 ms after entering starts the fade-out from the value reached so far.
    const auto reached = button.hoverAmount;
    // The new fade starts from the amount already reached, not from 1. Halfway through 150 ms,
    // smoothStep is 0.5, so the amount is half of what was reached.
    button.startHoverFade (0.0f);
    EXPECT_FLOAT_EQ (button.hoverStart, reached);
    EXPECT_FLOAT_EQ (button.hoverTarget, 0.0f);
    button.tickAnimation (button.hoverStartMs + 75);
    EXPECT_NEAR (button.hoverAmount, reached * 0.5f, 1e-5f);

    // An overdue fade jumps straight to its target and stops.
    button.tickAnimation (button.hoverStartMs + 100000);
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.0f);
    EXPECT_FALSE (button.hoverAnimating);

    // Ticks without a running fade change nothing.
    button.hoverAmount = 0.3f;
    // With no fade running, a tick leaves even a hand-set amount untouched.
    button.tickAnimation (button.hoverStartMs + 5);
    EXPECT_FLOAT_EQ (button.hoverAmount, 0.3f);

    // Targets are clamped; the counter may wrap during a fade.
    button.startHoverFade (4.0f);
    EXPECT_FLOAT_EQ (button.hoverTarget, 1.0f);
    button.hoverStart = 0.0f;
    // The wrap is handled by the unsigned difference: 0 − (0xFFFFFFFF − 74) comes to 75 ms, so a
    // fade from 0 up to the clamped target of 1 is at 0.5.
    button.hoverStartMs = 0xFFFFFFFFu - 74; // 75 ms before wrapping to 0
    button.tickAnimation (0);
    EXPECT_NEAR (button.hoverAmount, 0.5f, 1e-5f);
}

TEST (BrevokPanelToggleHitboxButton, MouseStartsTheFadesAndAClickStillClicks)
{
    BrevokPanelToggleHitboxButton button ("brevokPanelToggleHitbox");
    button.setBounds (0, 0, 60, 40);
    button.setVisible (true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    zor::test::SyntheticMouse mouse (button);
    // Entering starts a fade towards 1 and marks the button as hovered. Leaving turns the target
    // back to 0.
    button.mouseEnter (mouse.at (5, 5));
    EXPECT_TRUE (button.hoverAnimating);
    EXPECT_FLOAT_EQ (button.hoverTarget, 1.0f);
    EXPECT_TRUE (button.isOver());

    button.mouseExit (mouse.at (-5, -5));
    EXPECT_FLOAT_EQ (button.hoverTarget, 0.0f);
    EXPECT_FALSE (button.isOver());

    // A press keeps the highlight up; the release only clicks.
    button.mouseDown (mouse.press (5, 5));
    EXPECT_FLOAT_EQ (button.hoverTarget, 1.0f);
    button.hoverTarget = 0.25f; // marker: the release starts no fade
    button.mouseUp (mouse.release (5, 5));
    EXPECT_FLOAT_EQ (button.hoverTarget, 0.25f);
    EXPECT_EQ (clicks, 1);
}
