// The editor's look-and-feel classes, drawn off screen.
#include "editor/look_and_feel/brevok_hitbox_lnf.h"
#include "editor/look_and_feel/brevok_white_small_knob_vector_lnf.h"
#include "editor/look_and_feel/phat_look_and_feel.h"
#include "editor/look_and_feel/transparent_callout_look_and_feel.h"
#include "editor/widgets/panel_toggle_hitbox_button.h"
#include "snapshot_helper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Float pi, for the quarter-turn angle handed to getKnobTransform below.
constexpr float pi = juce::MathConstants<float>::pi;

/** Centroid of the pixels that are close to the given opaque colour. */
juce::Point<float> centroidOf (const juce::Image& image, juce::Colour colour, int tolerance = 40)
{
    // Sums are doubles over pixel centres (x + 0.5), so the 8 px wide mark at x 16..23 averages to
    // 20.0 rather than 19.5; n counts the matching pixels.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Only nearly opaque pixels count, which drops antialiased edges blended toward
            // transparency; each channel must also lie within the tolerance (default 40) of the
            // target colour.
            if (p.getAlpha() > 200
                && std::abs (p.getRed() - colour.getRed()) < tolerance
                && std::abs (p.getGreen() - colour.getGreen()) < tolerance
                && std::abs (p.getBlue() - colour.getBlue()) < tolerance)
            {
                sx += x + 0.5;
                sy += y + 0.5;
                n += 1;
            }
        }
    }
    // With no matching pixel the result is (-1000, -1000), far outside every image here, so
    // position checks fail instead of dividing by zero.
    return n > 0 ? juce::Point<float> (float (sx / n), float (sy / n)) : juce::Point<float> (-1000.0f, -1000.0f);
}

// True only when every pixel has alpha 0; an image with no width or height counts as transparent.
bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Draws the look-and-feel's rotary knob into a new w x h ARGB image cleared to transparent, with a
// default slider as the component; pos is the proportional slider position and start and end are
// the rotary angles in radians.
juce::Image drawKnob (juce::LookAndFeel_V4& lnf, int w, int h, float pos, float start, float end)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Slider slider;
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, w, h, pos, start, end, slider);
    return image;
}
} // namespace

//==============================================================================
TEST (PhatLookAndFeel, LoadsTheEmbeddedKnobImage)
{
    PhatLookAndFeel lnf;
    ASSERT_TRUE (lnf.knobImage.isValid());
    EXPECT_EQ (lnf.knobImage.getWidth(), 121);
    EXPECT_EQ (lnf.knobImage.getHeight(), 121);

    // In a 100 x 60 box the square knob scales to 60 px and spans x 20..80, so (50, 30) lies on it
    // and x = 5 lies in the empty margin.
    const auto drawn = drawKnob (lnf, 100, 60, 0.75f, -2.4f, 2.4f);
    zor::test::writeSnapshot (drawn, "phat_knob_embedded");
    EXPECT_EQ (drawn.getPixelAt (50, 30).getAlpha(), 255);
    EXPECT_EQ (drawn.getPixelAt (5, 30).getAlpha(), 0); // the knob is 60 px wide, centred

    // The image comes from (and stays in) the framework's cache: a second instance shares it.
    PhatLookAndFeel other;
    // juce::Image equality compares the shared pixel data, not the pixel values, so this holds
    // only when both instances hold the same cached image.
    EXPECT_EQ (other.knobImage, lnf.knobImage);
}

TEST (PhatLookAndFeel, KnobTransformScalesCentresAndRotatesAboutTheImageCentre)
{
    // A 121 x 121 image in a 100 x 60 box: scale 60/121, centred horizontally.
    const float s = 60.0f / 121.0f;

    // transformPoint changes its arguments in place, so the lambda works on copies and returns the
    // moved point.
    auto apply = [] (const juce::AffineTransform& t, float x, float y)
    {
        t.transformPoint (x, y);
        return juce::Point<float> (x, y);
    };

    // The arguments are box x, y, width, height, image width, height and angle, as these calls
    // pass them; the image centre (60.5, 60.5) must land on the box centre (50, 30) and the
    // top-left corner on x = 50 - 60.5 * s ≈ 20, y = 0.
    const auto unrotated = PhatLookAndFeel::getKnobTransform (0, 0, 100, 60, 121, 121, 0.0f);
    EXPECT_NEAR (apply (unrotated, 60.5f, 60.5f).x, 50.0f, 1e-4f);
    EXPECT_NEAR (apply (unrotated, 60.5f, 60.5f).y, 30.0f, 1e-4f);
    EXPECT_NEAR (apply (unrotated, 0.0f, 0.0f).x, 50.0f - 60.5f * s, 1e-4f);
    EXPECT_NEAR (apply (unrotated, 0.0f, 0.0f).y, 0.0f, 1e-4f);

    // A quarter turn clockwise on screen moves the top centre of the image to the right.
    const auto quarter = PhatLookAndFeel::getKnobTransform (10, 20, 100, 60, 121, 121, pi / 2.0f);
    // The image top centre sits 60.5 * s ≈ 30 px above the centre; a clockwise quarter turn puts
    // it 30 px right of the box centre (60, 50).
    const auto top = apply (quarter, 60.5f, 0.0f);
    EXPECT_NEAR (top.x, 10.0f + 50.0f + 60.5f * s, 1e-3f);
    EXPECT_NEAR (top.y, 20.0f + 30.0f, 1e-3f);
}

TEST (PhatLookAndFeel, DrawsTheKnobImageRotatedToTheSliderPosition)
{
    // A stand-in knob image with a red mark at the top makes the rotation visible.
    PhatLookAndFeel lnf;
    // A transparent 40 x 40 image whose red 8 x 10 block (x 16..23, y 0..9) has its centroid at
    // (20, 5).
    juce::Image marker (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (marker);
        g.setColour (juce::Colours::red);
        g.fillRect (16, 0, 8, 10);
    }
    // Replacing the public knobImage makes the look-and-feel draw this marker in place of the
    // embedded knob.
    lnf.knobImage = marker;

    // The expected angle is start + pos * (end - start): pos 0.75 gives -2 + 0.75 * 4 = 1 radian.
    const float start = -2.0f, end = 2.0f;
    struct Case { float pos; float angle; };
    for (const auto& c : { Case { 0.5f, 0.0f }, Case { 0.0f, -2.0f }, Case { 1.0f, 2.0f }, Case { 0.75f, 1.0f } })
    {
        SCOPED_TRACE (c.pos);
        const auto image = drawKnob (lnf, 80, 80, c.pos, start, end);
        zor::test::writeSnapshot (image, "phat_knob_" + juce::String (c.pos));

        // The mark sits at the image's top (centre 5 px below its edge, scaled x2), turned by angle.
        const auto mark = centroidOf (image, juce::Colours::red);
        const float radius = (20.0f - 5.0f) * 2.0f;
        // For angle 1 this expects about (40 + 30 sin 1, 40 - 30 cos 1) ≈ (65.2, 23.8); the 1.5 px
        // tolerance absorbs antialiasing.
        EXPECT_NEAR (mark.x, 40.0f + radius * std::sin (c.angle), 1.5f);
        EXPECT_NEAR (mark.y, 40.0f - radius * std::cos (c.angle), 1.5f);
    }
}

TEST (PhatLookAndFeel, FallsBackToTheFrameworkKnobWithoutAnImage)
{
    PhatLookAndFeel lnf;
    // An empty juce::Image is invalid, which is the case that falls back; the check only shows
    // that something was drawn, not its shape.
    lnf.knobImage = juce::Image();
    const auto image = drawKnob (lnf, 60, 60, 0.3f, -2.0f, 2.0f);
    EXPECT_FALSE (isTransparent (image));
}

//==============================================================================
TEST (BrevokWhiteSmallKnobVectorLNF, DiscAndDotGeometry)
{
    BrevokWhiteSmallKnobVectorLNF lnf;
    const juce::Colour disc (BrevokWhiteSmallKnobVectorLNF::discColour);
    const juce::Colour dot (BrevokWhiteSmallKnobVectorLNF::dotColour);

    // 40 x 30: disc of diameter 30 centred at (20, 15); dot orbit 9.375 from the centre.
    struct Case { float pos, start, end; };
    // Two ranges are not centred on zero (0.5..5.0 and 1.0..3.0), which checks that the dot angle
    // depends only on the offset from mid-travel and not on start itself.
    const Case cases[] {
        { 0.5f, -2.4f, 2.4f }, { 0.5f, 0.5f, 5.0f }, { 0.0f, -2.4f, 2.4f }, { 1.0f, -2.4f, 2.4f }, { 0.25f, 1.0f, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pos) + " " + juce::String (c.start) + ".." + juce::String (c.end));
        const auto image = drawKnob (lnf, 40, 30, c.pos, c.start, c.end);
        zor::test::writeSnapshot (image, "small_knob_" + juce::String (c.pos) + "_" + juce::String (c.start));

        // Offset from straight up, clockwise: the travel is centred on the top.
        const auto offset = (c.pos - 0.5f) * (c.end - c.start);
        const auto centre = centroidOf (image, dot);
        // At offset 0 the dot centroid should sit at (20, 5.625), that is 9.375 above the disc
        // centre.
        EXPECT_NEAR (centre.x, 20.0f + 9.375f * std::sin (offset), 0.5f);
        EXPECT_NEAR (centre.y, 15.0f - 9.375f * std::cos (offset), 0.5f);

        // Exact equality, alpha included, means the disc is filled opaque there with no blending.
        EXPECT_EQ (image.getPixelAt (20, 15 + 10), disc);   // inside the disc, away from the dot
        EXPECT_EQ (image.getPixelAt (3, 15).getAlpha(), 0); // left of the 30 px disc
        // x = 36 lies right of the disc, which spans x 5..35.
        EXPECT_EQ (image.getPixelAt (36, 15).getAlpha(), 0);
    }
}

// The small knobs of every editor share one look-and-feel that lives as long
// as the process: a knob made after another knob has come and gone gets the
// same object, and that object still draws a small knob.
TEST (BrevokWhiteSmallKnobVectorLNF, OneInstanceForTheProcess)
{
    // Only the address is kept; the first slider is destroyed before the later one is made.
    const juce::LookAndFeel* firstKnobsLookAndFeel = nullptr;

    {
        juce::Slider firstKnob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        firstKnob.setLookAndFeel (&whiteSmallKnobLookAndFeel());
        firstKnobsLookAndFeel = &firstKnob.getLookAndFeel();
        // Detaching before the slider goes out of scope leaves the shared object with no user,
        // which is the state the later knob must survive.
        firstKnob.setLookAndFeel (nullptr);
    }

    juce::Slider laterKnob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    laterKnob.setLookAndFeel (&whiteSmallKnobLookAndFeel());
    laterKnob.setBounds (0, 0, 40, 30);

    // The same address after the first user has gone shows the function hands out one object
    // rather than one per call or per user.
    EXPECT_EQ (&laterKnob.getLookAndFeel(), firstKnobsLookAndFeel);
    EXPECT_NE (dynamic_cast<const BrevokWhiteSmallKnobVectorLNF*> (firstKnobsLookAndFeel), nullptr);

    // The knob is rendered at its 40 x 30 bounds, so (20, 25) is 10 px below the disc centre and
    // inside its 15 px radius.
    const auto image = zor::test::renderComponent (laterKnob);
    EXPECT_EQ (image.getPixelAt (20, 25), juce::Colour (BrevokWhiteSmallKnobVectorLNF::discColour));
    EXPECT_EQ (image.getPixelAt (3, 15).getAlpha(), 0);

    laterKnob.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (BrevokHitboxLNF, ShadeColourFollowsTheHoverAmount)
{
    // Full hover gives grey 0x1C at 0.8 opacity; 0.5 gives 0.4 x 255 = 102.
    EXPECT_EQ (BrevokHitboxLNF::shadeColourFor (1.0f).getARGB(), 0xCC1C1C1Cu); // 0.8 x 255 = 204
    EXPECT_EQ (BrevokHitboxLNF::shadeColourFor (0.5f).getAlpha(), 102);
    EXPECT_EQ (BrevokHitboxLNF::shadeColourFor (0.0f).getAlpha(), 0);
    // The clamping acts on the alpha and not on the hover amount: 2.0 gives 255 rather than 204,
    // and -1.0 gives 0.
    EXPECT_EQ (BrevokHitboxLNF::shadeColourFor (-1.0f).getAlpha(), 0);
    EXPECT_EQ (BrevokHitboxLNF::shadeColourFor (2.0f).getAlpha(), 255);
}

TEST (BrevokHitboxLNF, DrawsTheHitboxShadeFromItsHoverAndNoText)
{
    BrevokHitboxLNF lnf;
    BrevokPanelToggleHitboxButton button ("brevokPanelToggleHitbox");
    button.setLookAndFeel (&lnf);
    // The text is set only to show that this look-and-feel never draws it.
    button.setButtonText ("TEXT THAT MUST NOT SHOW");
    button.setBounds (0, 0, 80, 40);

    // Both an amount of zero and an amount too small to reach one alpha step must leave every
    // pixel at alpha 0.
    for (const float hover : { 0.0f, 0.001f })
    {
        button.hoverAmount = hover;
        EXPECT_TRUE (isTransparent (zor::test::renderComponent (button))) << hover;
    }

    button.hoverAmount = 1.0f;
    const auto image = zor::test::snapshot (button, "hitbox_hover");
    const auto centre = image.getPixelAt (40, 20);
    EXPECT_EQ (centre.getAlpha(), 204);
    EXPECT_NEAR (centre.getRed(), 0x1C, 2);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner of size 12
    // At x = 12 the top edge is past the corner's curve, so it carries the full shade.
    EXPECT_EQ (image.getPixelAt (12, 0).getAlpha(), 204);

    // No text: the shade is uniform across the middle.
    for (int x = 12; x < 68; ++x)
        EXPECT_EQ (image.getPixelAt (x, 20).getAlpha(), 204) << x;

    button.setLookAndFeel (nullptr);
}

TEST (BrevokHitboxLNF, OtherButtonsAreShadedOnlyWhenHighlightedOrDown)
{
    BrevokHitboxLNF lnf;
    // A plain TextButton has no hoverAmount, so only the highlighted and down flags can bring on
    // the shade.
    juce::TextButton button ("plain");
    button.setBounds (0, 0, 50, 30);

    auto draw = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 50, 30, true);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return image;
    };

    // With neither flag set nothing is drawn, whatever background colour is passed.
    EXPECT_TRUE (isTransparent (draw (false, false)));
    EXPECT_EQ (draw (true, false).getPixelAt (25, 15).getAlpha(), 204);
    EXPECT_EQ (draw (false, true).getPixelAt (25, 15).getAlpha(), 204);
}

//==============================================================================
TEST (TransparentCalloutLookAndFeel, SharedWhileHeldAndRenewedAfterwards)
{
    // A weak_ptr watches the object's lifetime without keeping it alive.
    std::weak_ptr<TransparentCalloutLookAndFeel> watch;
    {
        auto first = getSharedCalloutLookAndFeel();
        auto second = getSharedCalloutLookAndFeel();
        ASSERT_NE (first, nullptr);
        // Two requests made while one result is still held return the same object.
        EXPECT_EQ (first.get(), second.get());
        watch = first;
    }

    // The last holder has gone: the object is destroyed and the next request makes a new one.
    EXPECT_TRUE (watch.expired());
    auto renewed = getSharedCalloutLookAndFeel();
    ASSERT_NE (renewed, nullptr);
    // A count of 1 shows that the function keeps no strong reference of its own, which is why the
    // earlier object expired.
    EXPECT_EQ (renewed.use_count(), 1);
}

TEST (TransparentCalloutLookAndFeel, CalloutShowsOnlyItsContent)
{
    struct Content : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    };

    auto lnf = getSharedCalloutLookAndFeel();
    juce::Component parent;
    parent.setBounds (0, 0, 300, 300);
    // The box is made a child of parent, so it takes this look-and-feel from it.
    parent.setLookAndFeel (lnf.get());

    Content content;
    content.setSize (100, 50);

    {
        juce::CallOutBox box (content, { 140, 200, 20, 20 }, &parent);
        EXPECT_EQ (lnf->getCallOutBoxBorderSize (box), 0);

        const auto image = zor::test::snapshot (box, "callout_transparent");
        const auto contentArea = content.getBoundsInParent();

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                // Inside the content's bounds every pixel must be fully opaque and outside them
                // fully transparent, so the box draws no background, outline or arrow of its own.
                const int expected = contentArea.contains (x, y) ? 255 : 0;
                // ASSERT stops at the first wrong pixel instead of reporting every pixel of the
                // box.
                ASSERT_EQ (alpha, expected) << x << "," << y;
            }
        }
    }

    parent.setLookAndFeel (nullptr);
}
