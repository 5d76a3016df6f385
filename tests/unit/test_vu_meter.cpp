// The level bar's ballistics over synthetic ticks, its silence detection and its drawing.
#include "editor/widgets/simple_vu_meter.h"

#include "snapshot_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class VUMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter.setBounds (0, 0, 8, 176);
        meter.setVisible (true);
        meter.setLevelSources ([this] { return level; }, [this] { return active; });
        now = meter.lastTickMs;
    }

    /** Steps the meter by ms milliseconds of the counter. */
    void step (juce::uint32 ms)
    {
        now += ms;
        meter.tickAt (now);
    }

    SimpleVUMeter meter;
    float level = 0.0f;
    bool active = true;
    juce::uint32 now = 0;
};

float expectedStep (float dtSeconds, float tau)
{
    return 1.0f - std::exp (-dtSeconds / tau);
}
} // namespace

TEST_F (VUMeterTest, NeverTakesClicksOrFocus)
{
    EXPECT_FALSE (meter.isOpaque());
    bool self = true, children = true;
    meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (meter.getWantsKeyboardFocus());
    EXPECT_FALSE (meter.getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (meter.quietTicks, 3);
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, -1.0f);
}

TEST_F (VUMeterTest, RisesWithAttackTimeConstant)
{
    level = 1.0f;
    float previous = 0.0f;

    for (int i = 0; i < 12; ++i)
    {
        step (16);
        const float expected = previous + (1.0f - previous) * expectedStep (0.016f, 0.04f);
        EXPECT_NEAR (meter.displayLevel, expected, 1.0e-5f) << "step " << i;
        EXPECT_LE (meter.displayLevel - previous, 0.384f + 1.0e-6f);
        previous = meter.displayLevel;
    }

    EXPECT_GT (meter.displayLevel, 0.98f);
}

TEST_F (VUMeterTest, RiseIsLimitedTo24PerSecond)
{
    // With 1 ms steps the attack curve (about 0.0247 of the way per step) would
    // outrun 24 per second near the bottom; the limit wins there.
    level = 1.0f;
    step (1);
    EXPECT_NEAR (meter.displayLevel, 0.024f, 1.0e-6f);
    step (1);
    EXPECT_NEAR (meter.displayLevel, 0.048f, 1.0e-6f);

    // Further up the curve is slower than the limit again.
    step (1);
    EXPECT_NEAR (meter.displayLevel, 0.048f + 0.952f * expectedStep (0.001f, 0.04f), 1.0e-6f);
}

TEST_F (VUMeterTest, HoldsPeakThenReleasesSlowly)
{
    level = 1.0f;
    for (int i = 0; i < 40; ++i)
        step (16);
    const float peak = meter.displayLevel;

    level = 0.0f;
    float elapsed = 0.0f;
    float hold = SimpleVUMeter::peakHoldSeconds;

    // Held while hold time is left at the start of the step.
    while (hold > 0.0f)
    {
        step (16);
        elapsed += 0.016f;
        hold = std::max (0.0f, hold - 0.016f);
        EXPECT_FLOAT_EQ (meter.displayLevel, peak) << elapsed;
        EXPECT_FLOAT_EQ (meter.targetLevel, peak);
    }
    EXPECT_NEAR (elapsed, 0.112f, 1.0e-4f);

    float previous = meter.displayLevel;
    for (int i = 0; i < 20; ++i)
    {
        step (16);
        EXPECT_NEAR (meter.displayLevel, previous * (1.0f - expectedStep (0.016f, 0.42f)), 1.0e-5f);
        EXPECT_LE (previous - meter.displayLevel, 5.0f * 0.016f + 1.0e-6f);
        previous = meter.displayLevel;
    }
}

TEST_F (VUMeterTest, LongGapsCountAsAQuarterSecond)
{
    level = 1.0f;
    step (10000);
    EXPECT_NEAR (meter.displayLevel, expectedStep (0.25f, 0.04f), 1.0e-5f);
}

TEST_F (VUMeterTest, FirstStepWithoutClockUsesASixtiethOfASecond)
{
    level = 1.0f;
    meter.lastTickMs = 0;
    meter.tickAt (123456);
    EXPECT_NEAR (meter.displayLevel, expectedStep (1.0f / 60.0f, 0.04f), 1.0e-5f);
    EXPECT_EQ (meter.lastTickMs, 123456u);
}

TEST_F (VUMeterTest, BadLevelsCountAsSilenceOrFullScale)
{
    struct Case { float in; float target; };
    const Case cases[] = { { std::nanf (""), 0.0f }, { -0.5f, 0.0f }, { INFINITY, 0.0f }, { 3.0f, 1.0f }, { 0.6f, 0.6f } };

    for (const auto& c : cases)
    {
        meter.setLevelSources ([&c] { return c.in; }, [] { return true; });
        meter.tickAt (meter.lastTickMs + 16);
        EXPECT_FLOAT_EQ (meter.targetLevel, c.target) << c.in;
        EXPECT_TRUE (std::isfinite (meter.displayLevel));
    }
}

TEST_F (VUMeterTest, ThreeQuietStepsForceSilence)
{
    // Right after a reset the count starts full, so the first quiet step already forces 0.
    level = 0.0004f;
    active = false;
    step (16);
    EXPECT_EQ (meter.quietTicks, 3);
    EXPECT_FLOAT_EQ (meter.targetLevel, 0.0f);

    // Activity resets the count.
    active = true;
    step (16);
    EXPECT_EQ (meter.quietTicks, 0);
    EXPECT_FLOAT_EQ (meter.targetLevel, 0.0004f);

    // Keep the peak hold out of the way so the target shows the silence decision alone.
    active = false;
    const float expectedTargets[] = { 0.0004f, 0.0004f, 0.0f };
    for (int i = 0; i < 3; ++i)
    {
        meter.displayLevel = 0.0f;
        meter.peakHoldLeft = 0.0f;
        step (16);
        EXPECT_EQ (meter.quietTicks, i + 1);
        EXPECT_FLOAT_EQ (meter.targetLevel, expectedTargets[i]) << "quiet step " << i + 1;
    }

    // A single loud value resets it too.
    level = 0.01f;
    step (16);
    EXPECT_EQ (meter.quietTicks, 0);
}

TEST_F (VUMeterTest, WithoutActivitySourceSilenceDetectionIsOff)
{
    meter.setLevelSources ([] { return 0.0004f; }, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        meter.displayLevel = 0.0f;
        meter.tickAt (meter.lastTickMs + 16);
        EXPECT_EQ (meter.quietTicks, 0);
        EXPECT_FLOAT_EQ (meter.targetLevel, 0.0004f);
    }
}

TEST_F (VUMeterTest, HiddenMeterKeepsItsDisplayAndMovesItsClock)
{
    level = 0.5f;
    for (int i = 0; i < 10; ++i)
        step (16);
    const float shown = meter.displayLevel;

    meter.setVisible (false);
    level = 1.0f;
    step (5000);
    EXPECT_FLOAT_EQ (meter.displayLevel, shown);
    EXPECT_EQ (meter.lastTickMs, now);

    meter.setVisible (true);
    step (16);   // one 16 ms step, not five seconds of catching up
    EXPECT_NEAR (meter.displayLevel, shown + (1.0f - shown) * expectedStep (0.016f, 0.04f), 1.0e-5f);
}

TEST_F (VUMeterTest, ClearedMeterIgnoresTicks)
{
    level = 1.0f;
    step (16);
    meter.clearLevelSources();
    EXPECT_FLOAT_EQ (meter.displayLevel, 0.0f);
    EXPECT_EQ (meter.lastTickMs, 0u);
    EXPECT_EQ (meter.quietTicks, 3);
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, -1.0f);

    meter.tick();
    meter.tickAt (999);
    EXPECT_FLOAT_EQ (meter.displayLevel, 0.0f);
    EXPECT_EQ (meter.lastTickMs, 0u);
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, -1.0f);   // no repaint was asked for
}

TEST_F (VUMeterTest, RepaintsOnlyOnVisibleChange)
{
    // Rise, settle, fall to silence: a repaint is asked for only when the level moved
    // by at least 0.002 since the last one, or crossed the silence threshold.
    int repaints = 0;
    for (int i = 0; i < 400; ++i)
    {
        level = i < 150 ? 0.5f : 0.0f;
        const float before = meter.lastPaintedLevel;
        step (16);
        const float after = meter.lastPaintedLevel;

        if (after != before)
        {
            ++repaints;
            EXPECT_EQ (after, meter.displayLevel);
            const bool crossed = (after <= 0.0005f) != (before <= 0.0005f);
            EXPECT_TRUE (crossed || std::abs (after - before) >= 0.002f) << i;
        }
        else
        {
            EXPECT_LT (std::abs (meter.displayLevel - before), 0.002f) << i;
        }
    }

    EXPECT_GT (repaints, 10);
    EXPECT_LT (repaints, 300);
    EXPECT_LE (meter.displayLevel, 0.0005f);
    EXPECT_LE (meter.lastPaintedLevel, 0.0005f);   // the fall into silence was repainted
}

//==============================================================================
namespace
{
juce::Image paintAtLevel (SimpleVUMeter& meter, float displayLevel, const juce::String& name)
{
    meter.displayLevel = displayLevel;
    return zor::test::snapshot (meter, name);
}

void expectColour (juce::Colour actual, juce::Colour expected, int tolerance, const char* where)
{
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << where;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

const juce::Colour background (0xff2d2d2d);
const juce::Colour barRed (0xffc01c2c);
} // namespace

TEST_F (VUMeterTest, FullBarIsWhiteWithARedTop)
{
    const auto image = paintAtLevel (meter, 1.0f, "vu_full");

    expectColour (image.getPixelAt (4, 4), barRed, 2, "top 8 px: solid red");
    expectColour (image.getPixelAt (4, 16), barRed.interpolatedWith (juce::Colours::white, 0.5f), 12, "between 8 and 24 px");
    expectColour (image.getPixelAt (4, 30), juce::Colours::white, 1, "below 24 px: white");
    expectColour (image.getPixelAt (4, 170), juce::Colours::white, 1, "bottom: white");

    // Rounded corners (size 3) on the bar and the background: the corner pixel is clear.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_LT (image.getPixelAt (7, 175).getAlpha(), 128);
}

TEST_F (VUMeterTest, HalfBarIsTranslucentWhiteOverTheBackground)
{
    const auto image = paintAtLevel (meter, 0.5f, "vu_half");

    // Opacity 0.18 + 0.82 * smoothstep (0.5) = 0.59 -> alpha 150 over the dark grey.
    const int expected = 0x2d + (int) std::lround ((255 - 0x2d) * 150 / 255.0);
    expectColour (image.getPixelAt (4, 150), juce::Colour::greyLevel ((float) expected / 255.0f), 2, "bar");
    expectColour (image.getPixelAt (4, 60), background, 0, "above the bar");

    // The bar ends at H - H * L = 88.
    EXPECT_EQ (image.getPixelAt (4, 86), background);
    EXPECT_NE (image.getPixelAt (4, 92), background);

    // No red anywhere: the bar does not reach the top 24 pixels.
    for (int y = 0; y < 176; ++y)
        EXPECT_LE (image.getPixelAt (4, y).getRed() - image.getPixelAt (4, y).getGreen(), 2) << y;
}

TEST_F (VUMeterTest, SilentOrTinyLevelsDrawOnlyTheBackground)
{
    for (float shown : { 0.0f, 0.0004f, 0.002f, -1.0f })   // 0.002 * 176 = 0.35 px is below half a pixel
    {
        const auto image = paintAtLevel (meter, shown, "vu_tiny");
        for (int y = 2; y < 174; y += 4)
            EXPECT_EQ (image.getPixelAt (4, y), background) << shown << " at " << y;
    }
}
