#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Soft panels: a rounded, translucent panel with a vertical gradient body shaded by
    two blurred layers, a sheen at the top, a shade at the bottom and a thin outline.
    The blurred layers are made once per geometry and colour and cached for the life of
    the process, so a repaint only composites cached images. Message thread only. */

struct PanelStyle
{
    juce::Colour shadowColour1 { 0x00000000 };
    int shadowRadius1 = 52;
    float shadowSpread1 = 8.0f;
    float shadowOffsetY1 = 16.0f;

    juce::Colour shadowColour2 { 0x00000000 };
    int shadowRadius2 = 28;
    float shadowSpread2 = 2.0f;
    float shadowOffsetY2 = 3.0f;

    juce::Colour fillTopColour { 0x00000000 };
    juce::Colour fillBottomColour { 0x00000000 };
    juce::Colour outlineColour { 0x00000000 };
    juce::Colour sheenColour { 0x00000000 };
    juce::Colour shadeColour { 0x00000000 };

    float cornerRadius = 18.0f;
    float outlineThickness = 1.0f;
};

/** Key of the shadow image cache; ordered field by field with signed comparisons. */
struct ShadowCacheKey
{
    int width = 1;
    int height = 1;
    int cornerRadiusHundredths = 0;
    int blurRadius = 2;
    int colour = 0;

    bool operator< (const ShadowCacheKey& other) const noexcept;
};

/** Paints one panel into bounds. Everything, the blurred layers included, is clipped to
    the panel's rounded rectangle; the layers take the context's current brush colour. */
void drawSoftPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** The dark neutral style of the info panel and the dialogs. */
PanelStyle defaultPanelStyle();

/** A style derived from a base colour (the preset callout's). */
PanelStyle makeTintedPanelStyle (juce::Colour base);

// Building blocks, exposed for the tests.
void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                      juce::Colour colour, int blurRadius, float spread, float offsetY);
const juce::Image& getShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius);
juce::Image makeShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius);

/** Number of images in the shadow cache. */
size_t getShadowCacheSize();

// In-place stack blur, one routine per pixel format (4, 3 and 1 bytes per pixel).
void stackBlurARGB (juce::Image& image, int radius);
void stackBlurRGB (juce::Image& image, int radius);
void stackBlurSingleChannel (juce::Image& image, int radius);

/** The stack blur's multiplier and exponent for radius r (0..254): multiplying by the
    first and shifting right by the second approximates a division by (r + 1)^2. */
juce::uint16 getStackBlurMultiplier (int radius);
juce::uint8 getStackBlurShift (int radius);
