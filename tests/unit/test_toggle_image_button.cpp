// The footswitch: drawn only while pressed when so set, from the right image.
#include "editor/widgets/toggle_image_button.h"

#include "processor/embedded_resources.h"
#include "snapshot_helper.h"
#include "synthetic_mouse.h"

#include <gtest/gtest.h>

namespace
{
// Gives a test image of a single opaque colour, 16 by 16 by default; the image starts cleared and
// is then filled whole.
juce::Image solidImage (juce::Colour colour, int w = 16, int h = 16)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

// True only when every pixel has zero alpha, so any drawn pixel, however faint, counts as drawing.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Each test gets a fresh button named "bypassOn" at 96 by 96 and visible, the footswitch image's
// own size, so its pixels can be compared one to one.
class ToggleImageButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button.setBounds (0, 0, 96, 96);
        button.setVisible (true);
    }

    // Restores the normal state after the snapshot, so a later render in the same test sees the
    // button at rest again.
    juce::Image pressedSnapshot (const juce::String& name)
    {
        button.setState (juce::Button::buttonDown);
        auto image = zor::test::snapshot (button, name);
        button.setState (juce::Button::buttonNormal);
        return image;
    }

    ToggleImageButton button { "bypassOn" };
};
} // namespace

TEST_F (ToggleImageButtonTest, TogglesOnClickAndNeverTakesFocus)
{
    EXPECT_EQ (button.getName(), "bypassOn");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (button.drawOnlyWhenDown);

    // Both clicks land at the centre; the first turns the toggle on and the second turns it off
    // again, since clicking toggles the state.
    zor::test::SyntheticMouse mouse (button);
    mouse.click (48, 48);
    EXPECT_TRUE (button.getToggleState());
    mouse.click (48, 48);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ToggleImageButtonTest, FootswitchShowsOnlyWhilePressed)
{
    const auto footswitch = juce::ImageCache::getFromMemory (ZorBinaryData::QAT_PEDALS_CMP_TOGGLE_png,
                                                             ZorBinaryData::QAT_PEDALS_CMP_TOGGLE_pngSize);
    ASSERT_TRUE (footswitch.isValid());
    // The comparison below walks 96 by 96 pixels against the button's 96 by 96, so a different
    // image size would misalign every sample.
    ASSERT_EQ (footswitch.getWidth(), 96);

    button.setOnImage (footswitch);
    // Setting the on image also fills the still-empty off image, so both toggle states draw the
    // footswitch.
    EXPECT_EQ (button.offImage, footswitch);
    button.setDrawOnlyWhenDown (true);

    EXPECT_TRUE (isBlank (zor::test::snapshot (button, "footswitch_rest")));

    const auto pressed = pressedSnapshot ("footswitch_pressed");
    EXPECT_FALSE (isBlank (pressed));

    // Drawn 1:1 at 85 % opacity.
    const auto source = footswitch.convertedToFormat (juce::Image::ARGB);
    // Samples every third pixel, at most 32 by 32, and counts the opaque ones, so the test cannot
    // pass by comparing nothing.
    int compared = 0;
    for (int y = 0; y < 96; y += 3)
        for (int x = 0; x < 96; x += 3)
        {
            const auto s = source.getPixelAt (x, y);
            // Only fully opaque source pixels are checked, so the drawn alpha must be 0.85 times
            // 255, which is 216.75 and rounds to 217.
            if (s.getAlpha() < 255)
                continue;
            const auto p = pressed.getPixelAt (x, y);
            EXPECT_NEAR (p.getAlpha(), 217, 1) << x << "," << y;   // 0.85 * 255
            EXPECT_NEAR (p.getRed(), s.getRed(), 2) << x << "," << y;
            ++compared;
        }
    EXPECT_GT (compared, 50);

    // Toggled on, it is still drawn only while pressed, from the same image.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isBlank (zor::test::renderComponent (button)));
    EXPECT_FALSE (isBlank (pressedSnapshot ("footswitch_on_pressed")));
}

TEST_F (ToggleImageButtonTest, AtRestDrawsFullyWhenNotRestricted)
{
    button.setOnImage (solidImage (juce::Colours::red));
    const auto image = zor::test::renderComponent (button);
    // The 16-pixel image is stretched over the whole 96-pixel button at full opacity, so points
    // near opposite corners are both solid red.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (85, 85), juce::Colours::red);

    const auto pressed = pressedSnapshot ("toggle_red_pressed");
    // Pressed, the same image is drawn at 85 % opacity even without the restriction.
    EXPECT_NEAR (pressed.getPixelAt (10, 10).getAlpha(), 217, 1);
}

TEST_F (ToggleImageButtonTest, PicksTheImageForTheToggleState)
{
    button.offImage = solidImage (juce::Colours::blue);
    button.setOnImage (solidImage (juce::Colours::red));
    EXPECT_EQ (button.offImage.getPixelAt (0, 0), juce::Colours::blue);   // an existing off image stays

    EXPECT_EQ (zor::test::renderComponent (button).getPixelAt (48, 48), juce::Colours::blue);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (zor::test::renderComponent (button).getPixelAt (48, 48), juce::Colours::red);

    // A missing image falls back to the other one.
    button.onImage = {};
    // The toggle is still on, so blue here shows the off image drawn in place of the missing one.
    EXPECT_EQ (zor::test::renderComponent (button).getPixelAt (48, 48), juce::Colours::blue);
}

TEST_F (ToggleImageButtonTest, NoImagesDrawNothing)
{
    EXPECT_TRUE (isBlank (zor::test::renderComponent (button)));
    EXPECT_TRUE (isBlank (pressedSnapshot ("toggle_no_images")));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isBlank (pressedSnapshot ("toggle_no_images_on")));
}

TEST_F (ToggleImageButtonTest, ImageFillsTheButtonKeepingItsAspect)
{
    // A square image, red above blue, on a wide button: scaled to the width,
    // centred vertically, the excess cropped.
    juce::Image split (juce::Image::ARGB, 96, 96, true);
    {
        juce::Graphics g (split);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 96, 48);
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 48, 96, 48);
    }
    button.setOnImage (split);
    // Scaling by 120 / 96 = 1.25 makes the image 120 by 120, and centring crops 30 rows top and
    // bottom, so the boundary at source row 48 lands at 48 * 1.25 - 30 = 30, between the sampled
    // rows 27 and 33.
    button.setBounds (0, 0, 120, 60);

    const auto image = zor::test::snapshot (button, "toggle_wide");
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (118, 27), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (1, 33), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (118, 58), juce::Colours::blue);
}
