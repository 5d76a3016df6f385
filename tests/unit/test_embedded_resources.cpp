/*
 * Checks the embedded resource table: parallel arrays of resource names and file names, 14 factory
 * presets first, then 9 images and fonts in a fixed order. Each preset is compared as exact bytes,
 * including its size, line endings and line layout. getEmbeddedResource looks a resource up by its
 * exact resource name, returns null and sets the size to 0 when it is not found, and decoded
 * images must have the expected sizes and an alpha channel.
 */
#include "processor/embedded_resources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// size is the byte count, and crlf marks presets whose every line ends in \r\n rather than \n.
struct PresetCase
{
    const char* resourceName;
    const char* fileName;
    int size;
    bool crlf;
};

// In the same order as indices 0..13 of embeddedResourceNames, which the first test checks entry
// by entry.
const PresetCase factoryPresets[] = {
    { "Bass_But_Bigger_bre", "Bass But Bigger.bre", 694, true },
    { "Bass_Grind_bre", "Bass Grind.bre", 683, true },
    { "Clanky_Bass_bre", "Clanky Bass.bre", 683, true },
    { "Fat_Snare_bre", "Fat Snare.bre", 667, true },
    { "Guitar_Presence_bre", "Guitar Presence.bre", 695, true },
    { "Huge_Drum_Rooms_bre", "Huge Drum Rooms.bre", 681, true },
    { "Kick_Click_bre", "Kick Click.bre", 683, true },
    { "Kick_Drum_Enlarger_bre", "Kick Drum Enlarger.bre", 668, true },
    { "Default_bre", "Default.bre", 652, false },
    { "Rat_Parade_bre", "Rat Parade.bre", 654, false },
    { "Zorageddon_bre", "Zorageddon.bre", 654, false },
    { "Push_Dem_Mids_bre", "Push Dem Mids.bre", 653, false },
    { "Low_End_Mess_bre", "Low End Mess.bre", 653, false },
    { "El_Basico_bre", "El Basico.bre", 651, false },
};

// Decodes exactly size bytes as UTF-8, using the size the lookup returns.
juce::String resourceText (const char* name)
{
    int size = 0;
    const auto* data = getEmbeddedResource (name, size);
    return juce::String::fromUTF8 (data, size);
}
} // namespace

TEST (EmbeddedResources, FactoryPresetsAreByteExact)
{
    for (int i = 0; i < 14; ++i)
    {
        const auto& preset = factoryPresets[i];
        SCOPED_TRACE (preset.fileName);

        EXPECT_STREQ (embeddedResourceNames[i], preset.resourceName);
        EXPECT_STREQ (embeddedResourceFileNames[i], preset.fileName);

        int size = 0;
        const auto* data = getEmbeddedResource (preset.resourceName, size);
        ASSERT_NE (data, nullptr);
        ASSERT_EQ (size, preset.size);

        const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        // Every preset starts with this XML declaration, byte for byte.
        EXPECT_EQ (std::memcmp (data, declaration, std::strlen (declaration)), 0);
        const auto* ending = preset.crlf ? "</ZORParamsV1>\r\n" : "</ZORParamsV1>\n";
        // The end tag and its line end are compared at the very end of the data, so trailing bytes
        // after them would fail.
        EXPECT_EQ (std::memcmp (data + size - std::strlen (ending), ending, std::strlen (ending)), 0);

        // Every line end is of one kind, and the layout is declaration, empty line, root, 14 PARAMs, end tag.
        const juce::String text (juce::String::fromUTF8 (data, size));
        juce::StringArray lines;
        // Splitting on \n leaves any \r at the end of each line; trimEnd on the root line removes
        // it.
        lines.addTokens (text, "\n", "");
        EXPECT_EQ (lines.size(), 19); // 18 lines and the empty rest after the final line end
        EXPECT_EQ (text.contains ("\r\n"), preset.crlf);
        // With CRLF endings each of the 18 lines carries exactly one \r.
        EXPECT_EQ (text.retainCharacters ("\r").length(), preset.crlf ? 18 : 0);
        EXPECT_EQ (lines[2].trimEnd(), "<ZORParamsV1 filterOffSentinelsVersion=\"1\">");
        EXPECT_TRUE (lines[3].startsWith ("  <PARAM id=\"bypassOn\" value=\"0.0\"/>"));
        EXPECT_TRUE (lines[16].startsWith ("  <PARAM id=\"wetPolarity\" value=\"0.0\"/>"));
    }

    // A few value texts exactly as stored.
    EXPECT_TRUE (resourceText ("Guitar_Presence_bre").contains ("<PARAM id=\"zorAmount\" value=\"0.2750000059604645\"/>"));
    EXPECT_TRUE (resourceText ("Push_Dem_Mids_bre").contains ("<PARAM id=\"globalMix\" value=\"96.0\"/>"));
    EXPECT_TRUE (resourceText ("Low_End_Mess_bre").contains ("<PARAM id=\"msDelayForPhase\" value=\"0.12\"/>"));
}

TEST (EmbeddedResources, LookupByName)
{
    int size = -1;
    EXPECT_NE (getEmbeddedResource ("Default_bre", size), nullptr);
    EXPECT_EQ (size, 652);

    // The lookup is case-sensitive and goes by resource name, so the file name "Default.bre" is
    // not found; every miss resets the size from -1 to 0.
    for (const char* missing : { "default_bre", "", "Default.bre", "nothing" })
    {
        size = -1;
        EXPECT_EQ (getEmbeddedResource (missing, size), nullptr) << missing;
        EXPECT_EQ (size, 0);
    }

    size = -1;
    // A null name is a miss as well, with the size set to 0.
    EXPECT_EQ (getEmbeddedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_STREQ (getEmbeddedResourceFileName ("Default_bre"), "Default.bre");
    // File-name lookup also takes only resource names and returns null for anything else.
    EXPECT_EQ (getEmbeddedResourceFileName ("Default.bre"), nullptr);
    EXPECT_EQ (getEmbeddedResourceFileName (nullptr), nullptr);
}

TEST (EmbeddedResources, TableHoldsPresetsImagesAndFonts)
{
    int presets = 0, images = 0, fonts = 0;

    // Entries are classed by suffix: 14 presets, 5 images and 4 fonts, 23 in all.
    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        const juce::String name (embeddedResourceNames[i]);
        presets += name.endsWith ("_bre") ? 1 : 0;
        images += name.endsWith ("_png") ? 1 : 0;
        fonts += name.endsWith ("_ttf") ? 1 : 0;
    }

    EXPECT_EQ (presets, 14);
    EXPECT_EQ (images, 5);
    EXPECT_EQ (fonts, 4);

    const char* order[] = { "JUV_PEDALS_OD_LED_png", "JostBlack_ttf", "QAT_PEDALS_CMP_TOGGLE_png",
                            "QAT_PEDALS_OD_KNOB_png", "MontserratBold_ttf", "MontserratLight_ttf",
                            "MontserratMedium_ttf", "PEDALS_BG_png", "PEDALS_WHITE_KNOB_png" };
    // Images and fonts follow the presets at indices 14..22, in this order.
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ (embeddedResourceNames[14 + i], order[i]);
}

TEST (EmbeddedResources, ImagesHaveTheirSizes)
{
    struct ImageCase { const char* name; int width; int height; };
    const ImageCase images[] = {
        { "JUV_PEDALS_OD_LED_png", 120, 120 },   { "QAT_PEDALS_CMP_TOGGLE_png", 96, 96 },
        { "QAT_PEDALS_OD_KNOB_png", 121, 121 },  { "PEDALS_BG_png", 1024, 1056 },
        { "PEDALS_WHITE_KNOB_png", 128, 128 },
    };

    for (const auto& image : images)
    {
        int size = 0;
        const auto* data = getEmbeddedResource (image.name, size);
        // JUCE's image loader picks the decoder from the bytes themselves.
        const auto decoded = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
        EXPECT_TRUE (decoded.isValid()) << image.name;
        EXPECT_EQ (decoded.getWidth(), image.width) << image.name;
        EXPECT_EQ (decoded.getHeight(), image.height) << image.name;
        EXPECT_TRUE (decoded.hasAlphaChannel()) << image.name;
    }

    // Font sizes are read from the ZorBinaryData constants instead of the lookup table.
    const juce::int64 fontSizes[] = { ZorBinaryData::JostBlack_ttfSize, ZorBinaryData::MontserratBold_ttfSize,
                                      ZorBinaryData::MontserratLight_ttfSize, ZorBinaryData::MontserratMedium_ttfSize };
    EXPECT_EQ (fontSizes[0], 61692);
    EXPECT_EQ (fontSizes[1], 335788);
    EXPECT_EQ (fontSizes[2], 330888);
    EXPECT_EQ (fontSizes[3], 330872);
}
