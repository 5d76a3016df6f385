// The small knobs' read-out: value texts, the hold-and-fade state machine and drawing.
#include "editor/widgets/small_knob_text_overlay.h"

#include "snapshot_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// The tests read and set the overlay's internal members (state, valueAlpha, valueText, releaseMs,
// fadeStartMs) directly, so renaming them breaks this fixture.
class KnobOverlayTest : public ::testing::Test
{
protected:
    // The size and visibility are what the snapshot tests draw. Percent mode 0 gives value texts a
    // unit, as in ValueTexts.
    void SetUp() override
    {
        knob.setRange (0.0, 20000.0);
        overlay.setBounds (0, 0, 50, 50);
        overlay.setVisible (true);
        overlay.configure (&knob, "hpf", 0);
    }

    // Returns 0 for a fully transparent image. The tests read 255 as something fully opaque having
    // been drawn.
    static int maxAlpha (const juce::Image& image)
    {
        int result = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                result = std::max (result, (int) image.getPixelAt (x, y).getAlpha());
        return result;
    }

    juce::Slider knob;
    SmallKnobTextOverlay overlay;
};
} // namespace

// Neither the overlay nor its children take clicks, so drags reach the slider underneath.
TEST_F (KnobOverlayTest, LetsMouseEventsThrough)
{
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (overlay.isOpaque());
    EXPECT_EQ (overlay.knob, &knob);
    EXPECT_EQ (overlay.label, "hpf");
}

TEST_F (KnobOverlayTest, ValueTexts)
{
    struct Case
    {
        int percentMode;
        double value;
        std::function<juce::String (double)> text;
        const char* expected;
    };

    const auto parameterText = [] (const char* t) { return [t] (double) { return juce::String (t); }; };

    // Mode 1 rounds to a percent and ignores the slider's text function (84.5 gives 84%, 85.5
    // gives 86%). Mode 0 turns "Off" in any case or padding into OFF. It keeps a text that carries
    // hz in any case and appends hz to one that does not. With no text function it rounds the
    // value, so 119.6 gives 120hz.
    const Case cases[] = {
        { 1, 84.5, nullptr, "84%" },   // the framework's rounding: halves to even
        { 1, 85.5, nullptr, "86%" },
        { 1, 84.0, parameterText ("ignored"), "84%" },
        { 0, 0.0, parameterText ("Off"), "OFF" },
        { 0, 0.0, parameterText (" off "), "OFF" },
        { 0, 120.0, parameterText ("120 Hz"), "120 Hz" },
        { 0, 120.0, parameterText ("120"), "120hz" },
        { 0, 120.0, parameterText ("120HZ"), "120HZ" },
        { 0, 119.6, nullptr, "120hz" },
    };

    for (const auto& c : cases)
    {
        // The same slider is reused, so each case must set its own textFromValueFunction,
        // including nullptr.
        overlay.configure (&knob, "x", c.percentMode);
        knob.textFromValueFunction = c.text;
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (overlay.getValueText(), c.expected) << c.value;
    }

    overlay.configure (nullptr, "x", 0);
    EXPECT_EQ (overlay.getValueText(), "");
}

// showValue captures the text at full alpha. refreshValue updates the text only while showing.
// releaseValue records the millisecond time and does nothing when idle.
TEST_F (KnobOverlayTest, ShowRefreshRelease)
{
    knob.setValue (100.0, juce::dontSendNotification);

    overlay.releaseValue (5000);   // idle: nothing happens
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::idle);

    overlay.showValue();
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::showing);
    EXPECT_FLOAT_EQ (overlay.valueAlpha, 1.0f);
    EXPECT_EQ (overlay.valueText, "100hz");

    knob.setValue (250.0, juce::dontSendNotification);
    overlay.refreshValue();
    EXPECT_EQ (overlay.valueText, "250hz");

    overlay.releaseValue (5000);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::released);
    EXPECT_EQ (overlay.releaseMs, 5000u);

    knob.setValue (300.0, juce::dontSendNotification);
    overlay.refreshValue();   // released: the text stays
    EXPECT_EQ (overlay.valueText, "250hz");
}

// The hold lasts 1500 ms: 11499 is still released and 11500 starts the fade at alpha 1. The fade
// is linear over 150 ms, so 75 ms in gives 0.5 and 150 ms returns to idle at 0.
TEST_F (KnobOverlayTest, HoldsThenFadesBackToTheLabel)
{
    overlay.showValue();
    overlay.releaseValue (10000);

    overlay.tick (10000 + 1499);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::released);
    EXPECT_FLOAT_EQ (overlay.valueAlpha, 1.0f);

    overlay.tick (10000 + 1500);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::fading);
    EXPECT_EQ (overlay.fadeStartMs, 11500u);
    EXPECT_FLOAT_EQ (overlay.valueAlpha, 1.0f);

    overlay.tick (11500 + 75);
    EXPECT_FLOAT_EQ (overlay.valueAlpha, 0.5f);

    overlay.tick (11500 + 150);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::idle);
    EXPECT_FLOAT_EQ (overlay.valueAlpha, 0.0f);

    // Idle and showing ignore ticks.
    overlay.tick (50000);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::idle);
    overlay.showValue();
    overlay.tick (90000);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::showing);
}

// Elapsed time wraps around 2^32: from 0xffffff00 to 0x100 is 0x200, which is 512 ms and under the
// hold. The fade tick at 0xffffff00 + 1500 wraps as well.
TEST_F (KnobOverlayTest, HoldSurvivesTheCounterWrapping)
{
    overlay.showValue();
    overlay.releaseValue (0xffffff00u);
    overlay.tick (0x00000100u);   // 512 ms later
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::released);
    overlay.tick (0xffffff00u + 1500u);
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::fading);
}

TEST_F (KnobOverlayTest, NewDragDuringTheFadeShowsTheValueAtOnce)
{
    overlay.showValue();
    overlay.releaseValue (0);
    overlay.tick (1500);
    overlay.tick (1600);
    ASSERT_EQ (overlay.state, SmallKnobTextOverlay::fading);
    ASSERT_LT (overlay.valueAlpha, 1.0f);

    overlay.showValue();
    EXPECT_EQ (overlay.state, SmallKnobTextOverlay::showing);
    EXPECT_FLOAT_EQ (overlay.valueAlpha, 1.0f);
}

// The label and value images must differ in more than 20 pixels. Setting valueAlpha to 0.5 by hand
// draws both texts part-opaque, so the peak alpha falls below 255. Every fully opaque pixel must
// be pure white.
TEST_F (KnobOverlayTest, DrawsLabelAndValueWithComplementaryOpacity)
{
    knob.setValue (120.0, juce::dontSendNotification);

    const auto labelImage = zor::test::snapshot (overlay, "knob_overlay_label");
    EXPECT_EQ (maxAlpha (labelImage), 255);

    overlay.showValue();
    const auto valueImage = zor::test::snapshot (overlay, "knob_overlay_value");
    EXPECT_EQ (maxAlpha (valueImage), 255);
    int differing = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            differing += labelImage.getPixelAt (x, y) != valueImage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);

    // Mid-fade both texts show, each at part opacity.
    overlay.valueAlpha = 0.5f;
    const auto fadeImage = zor::test::snapshot (overlay, "knob_overlay_fade");
    const int peak = maxAlpha (fadeImage);
    EXPECT_GT (peak, 100);
    EXPECT_LT (peak, 255);

    // Text is white.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const auto p = valueImage.getPixelAt (x, y);
            if (p.getAlpha() == 255)
            {
                EXPECT_EQ (p, juce::Colours::white);
            }
        }
}
