// The embedded faces, the font makers and the typeface rule of the look-and-feels.
#include "editor/look_and_feel/bre_global_lnf.h"
#include "editor/look_and_feel/fonts.h"
#include "editor/look_and_feel/phat_look_and_feel.h"
#include "editor/look_and_feel/transparent_callout_look_and_feel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One embedded face to check: the label names the case in failure output, accessor is the getter
// under test, and family and style are the name and style the loaded typeface must report.
struct FaceCase
{
    const char* label;
    juce::Typeface::Ptr (*accessor)();
    const char* family;
    const char* style;
};

// The table is built once, on the first call, and returned by reference, so every loop over it
// sees the same four cases.
const std::vector<FaceCase>& faceCases()
{
    static const std::vector<FaceCase> cases {
        { "Medium", getMontserratMediumTypeface, "Montserrat", "Medium" },
        { "Light", getMontserratLightTypeface, "Montserrat", "Light" },
        { "Bold", getMontserratBoldTypeface, "Montserrat", "Bold" },
        { "Jost", getJostBlackTypeface, "Jost", "Black" },
    };
    return cases;
}
} // namespace

// For each face the getter must give a non-null typeface whose name and style match the table, and
// a second call must hand back the very same object.
TEST (Fonts, EachEmbeddedFaceLoadsWithItsFamilyAndStyleAndIsShared)
{
    for (const auto& face : faceCases())
    {
        // SCOPED_TRACE adds the label to every failure inside the loop, so a failing face is
        // named.
        SCOPED_TRACE (face.label);
        auto first = face.accessor();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getName(), juce::String (face.family));
        EXPECT_EQ (first->getStyle(), juce::String (face.style));
        // Every call (and so every editor) gets the same object.
        EXPECT_EQ (face.accessor().get(), first.get());
    }
}

// The family names are the text the rule and the makers match against. The last check compares
// addresses, so the Montserrat name must be one stored string returned by reference, not a new
// string per call.
TEST (Fonts, FamilyNameStrings)
{
    EXPECT_EQ (getMontserratFamilyName(), "Montserrat");
    EXPECT_EQ (getMontserratLightFamilyName(), "Montserrat Light");
    EXPECT_EQ (getJostFamilyName(), "Jost");
    EXPECT_EQ (&getMontserratFamilyName(), &getMontserratFamilyName());
}

// Each maker is paired with the getter of the face it must carry and with whether it turns the
// framework's font fallback on. Only the WithFallback makers turn it on.
TEST (Fonts, MakersCarryTheEmbeddedTypefaceAndTheirFallbackFlag)
{
    struct MakerCase
    {
        const char* label;
        FontSpec (*maker) (float);
        juce::Typeface::Ptr (*accessor)();
        bool fallback;
    };

    const MakerCase cases[] {
        { "medium", makeMontserratMediumFont, getMontserratMediumTypeface, false },
        { "medium fallback", makeMontserratMediumFontWithFallback, getMontserratMediumTypeface, true },
        { "bold", makeMontserratBoldFont, getMontserratBoldTypeface, false },
        { "bold fallback", makeMontserratBoldFontWithFallback, getMontserratBoldTypeface, true },
        { "light fallback", makeMontserratLightFontWithFallback, getMontserratLightTypeface, true },
        { "jost", makeJostBlackFont, getJostBlackTypeface, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // 17 lies inside the allowed height range, so the spec must keep it exactly as given.
        const auto spec = c.maker (17.0f);
        const auto expected = c.accessor();

        EXPECT_EQ (spec.getTypeface().get(), expected.get());
        EXPECT_EQ (spec.getFallbackEnabled(), c.fallback);
        EXPECT_EQ (spec.getName(), expected->getName());
        EXPECT_EQ (spec.getStyle(), expected->getStyle());
        EXPECT_FLOAT_EQ (spec.getHeight(), 17.0f);

        // Converting the spec to a juce::Font must carry over the typeface pointer, its name and
        // style, and the height, not just the name.
        const juce::Font font = spec;
        EXPECT_EQ (font.getTypefacePtr().get(), expected.get());
        EXPECT_EQ (font.getTypefaceName(), expected->getName());
        EXPECT_EQ (font.getTypefaceStyle(), expected->getStyle());
        EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    }

    // The bold face reports itself bold, the others do not.
    EXPECT_TRUE (juce::Font (makeMontserratBoldFont (12.0f)).isBold());
    EXPECT_FALSE (juce::Font (makeMontserratMediumFont (12.0f)).isBold());
}

// Heights below 0.1 (zero, negative or tiny) come out as 0.1, heights above 10000 come out as
// 10000, and heights in between are unchanged; for example 25000 gives 10000 and 13.5 stays 13.5.
TEST (Fonts, MakerHeightIsClampedToTheFrameworkLimit)
{
    const std::pair<float, float> cases[] {
        { 0.0f, 0.1f }, { -3.0f, 0.1f }, { 0.05f, 0.1f }, { 13.5f, 13.5f },
        { 10000.0f, 10000.0f }, { 25000.0f, 10000.0f },
    };

    for (const auto& [requested, expected] : cases)
    {
        SCOPED_TRACE (requested);
        const auto spec = makeMontserratMediumFont (requested);
        EXPECT_FLOAT_EQ (spec.getHeight(), expected);

        const juce::Font font = spec;
        EXPECT_FLOAT_EQ (font.getHeight(), expected);
        // Clamping never costs the font its typeface.
        EXPECT_EQ (font.getTypefacePtr().get(), getMontserratMediumTypeface().get());
    }
}

// A spec made from a name and style flags has no typeface, yet its name and bold flag must still
// reach the converted font.
TEST (Fonts, SpecWithoutTypefaceKeepsNameAndStyleFlags)
{
    const FontSpec spec ("Montserrat", 20.0f, juce::Font::bold);
    EXPECT_EQ (spec.getTypeface(), nullptr);
    EXPECT_EQ (spec.getName(), "Montserrat");
    EXPECT_EQ (spec.getStyleFlags(), juce::Font::bold);
    EXPECT_TRUE (spec.getFallbackEnabled()); // the framework's default

    // Passing a null typeface must leave the spec as it was, name included.
    const auto unchanged = spec.withTypeface (nullptr);
    EXPECT_EQ (unchanged.getName(), "Montserrat");

    const juce::Font font = spec;
    EXPECT_EQ (font.getTypefaceName(), "Montserrat");
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
}

// makeEmbeddedTypeface must return null for a null pointer, for a zero or negative size, and for
// bytes that are not font data.
TEST (Fonts, RejectedDataGivesNoTypeface)
{
    const char garbage[] = "this is not a font file at all, just some bytes";
    EXPECT_EQ (makeEmbeddedTypeface (nullptr, 100), nullptr);
    EXPECT_EQ (makeEmbeddedTypeface (garbage, 0), nullptr);
    EXPECT_EQ (makeEmbeddedTypeface (garbage, -10), nullptr);
    EXPECT_EQ (makeEmbeddedTypeface (garbage, static_cast<int> (sizeof (garbage))), nullptr);
}

// Each case gives a font name, style flags and the embedded face the rule must pick. Matching
// ignores case, and a name holding Light picks the light face whatever the flags. Any unknown name
// falls back to Montserrat Medium, bold flag or not.
TEST (Fonts, TypefaceRuleMatchesNamesCaseInsensitively)
{
    struct RuleCase
    {
        const char* name;
        int flags;
        juce::Typeface::Ptr (*expected)();
    };

    const RuleCase cases[] {
        { "Montserrat", juce::Font::plain, getMontserratMediumTypeface },
        { "MONTSERRAT", juce::Font::plain, getMontserratMediumTypeface },
        { "montserrat", juce::Font::bold, getMontserratBoldTypeface },
        { "Montserrat Light", juce::Font::plain, getMontserratLightTypeface },
        { "Montserrat Light", juce::Font::bold, getMontserratLightTypeface }, // light wins over bold
        { "MONTSERRAT LIGHT", juce::Font::bold, getMontserratLightTypeface },
        { "Jost", juce::Font::plain, getJostBlackTypeface },
        { "JOST black", juce::Font::bold, getJostBlackTypeface },
        { "Jost Montserrat", juce::Font::plain, getMontserratMediumTypeface }, // Montserrat rule first
        { "Arial", juce::Font::plain, getMontserratMediumTypeface },
        { "Arial", juce::Font::bold, getMontserratMediumTypeface },
    };

    // The free function and the three look-and-feels must agree on every case, so each case is
    // checked against all four.
    BreGlobalLNF global;
    TransparentCalloutLookAndFeel callout;
    PhatLookAndFeel phat;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " flags " + juce::String (c.flags));
        // The height of 14 plays no part in the choice; only the name and the flags do.
        const juce::Font font (c.name, 14.0f, c.flags);
        const auto expected = c.expected().get();

        EXPECT_EQ (findEmbeddedTypeface (font).get(), expected);
        EXPECT_EQ (global.getTypefaceForFont (font).get(), expected);
        EXPECT_EQ (callout.getTypefaceForFont (font).get(), expected);
        EXPECT_EQ (phat.getTypefaceForFont (font).get(), expected);
    }

    // The framework's default sans-serif font gets Montserrat Medium.
    const juce::Font defaultFont (14.0f);
    EXPECT_EQ (global.getTypefaceForFont (defaultFont).get(), getMontserratMediumTypeface().get());
    EXPECT_EQ (phat.getTypefaceForFont (defaultFont).get(), getMontserratMediumTypeface().get());
}

// Draws the same text in three maker fonts and compares how much ink each leaves, so the check
// depends on the embedded faces being the ones actually drawn.
TEST (Fonts, MakerFontsDrawTextWithTheEmbeddedFace)
{
    // The embedded faces differ visibly in weight: the same text covers more pixels in
    // Jost Black than in Montserrat Light.
    auto inkFor = [] (const juce::Font& font)
    {
        // A 200 by 60 ARGB image starts cleared to transparent, so every alpha found afterwards
        // comes from the text.
        juce::Image image (juce::Image::ARGB, 200, 60, true);
        {
            // The inner scope ends the Graphics context before the pixels are read.
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText ("Hamburgefonstiv", image.getBounds(), juce::Justification::centredLeft, false);
        }

        // Ink is the sum of every pixel's alpha from 0 to 1, so a fully black pixel adds 1 and an
        // untouched pixel adds 0.
        double ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getFloatAlpha();
        return ink;
    };

    const auto light = inkFor (makeMontserratLightFontWithFallback (24.0f));
    const auto medium = inkFor (makeMontserratMediumFont (24.0f));
    const auto bold = inkFor (makeMontserratBoldFont (24.0f));
    // More than 50 units of ink shows that text was drawn at all before the weights are compared.
    EXPECT_GT (light, 50.0);
    EXPECT_LT (light, medium);
    EXPECT_LT (medium, bold);
}
