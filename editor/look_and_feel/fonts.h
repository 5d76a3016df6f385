#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The editor draws all of its text with four typefaces carried as embedded TrueType
    data. Every font handed out here carries its typeface pointer: JUCE 7 does not
    register memory typefaces by name, so a font without one would fall back to a
    system face.

    JUCE 7 has no juce::FontOptions; FontSpec is the small stand-in the font makers
    return. It converts to a juce::Font (implicitly, or with toFont()). */

/** Description of a font to be made: family name, style flags, height (kept within
    the framework's 0.1 .. 10000 limit), typeface and the font-fallback flag. The
    fallback flag is recorded only; JUCE 7 has no per-font fallback. */
class FontSpec
{
public:
    FontSpec (const juce::String& familyName, float height, int styleFlags);

    /** The same spec with the given typeface; name and style are taken from it.
        A null typeface leaves name and style as they were. */
    FontSpec withTypeface (juce::Typeface::Ptr newTypeface) const;
    FontSpec withFallbackEnabled (bool enabled) const;

    const juce::String& getName() const noexcept       { return name; }
    const juce::String& getStyle() const noexcept      { return style; }
    int getStyleFlags() const noexcept                 { return styleFlags; }
    float getHeight() const noexcept                   { return height; }
    juce::Typeface::Ptr getTypeface() const noexcept   { return typeface; }
    bool getFallbackEnabled() const noexcept           { return fallbackEnabled; }

    juce::Font toFont() const;
    operator juce::Font() const   { return toFont(); }

    static float limitHeight (float h) noexcept;

private:
    juce::String name;
    juce::String style;
    int styleFlags = juce::Font::plain;
    float height = 14.0f;
    juce::Typeface::Ptr typeface;
    bool fallbackEnabled = true;
};

// Family names (function-local statics).
const juce::String& getMontserratFamilyName();
const juce::String& getMontserratLightFamilyName();
const juce::String& getJostFamilyName();

/** Null when data is null, else the platform typeface for those bytes. On Linux the
    platform never returns null; a typeface without a name counts as rejected and
    gives null here. */
juce::Typeface::Ptr makeEmbeddedTypeface (const void* data, int size);

// One shared typeface per embedded face, made on first use; null when the data was rejected.
juce::Typeface::Ptr getMontserratMediumTypeface();
juce::Typeface::Ptr getMontserratLightTypeface();
juce::Typeface::Ptr getMontserratBoldTypeface();
juce::Typeface::Ptr getJostBlackTypeface();

/** Makes all four typefaces (Medium, Light, Bold, Jost Black). Cheap after the first call. */
void preloadEmbeddedTypefaces();

/** The embedded face that matches the font's typeface name (case-insensitive substring
    match: "montserrat" + "light" -> Light, "montserrat" and bold -> Bold,
    "montserrat" -> Medium, "jost" -> Jost Black, anything else -> Medium). */
juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font);

// Font makers: height in pixels.
FontSpec makeMontserratMediumFont (float height);
FontSpec makeMontserratMediumFontWithFallback (float height);
FontSpec makeMontserratBoldFont (float height);
FontSpec makeMontserratBoldFontWithFallback (float height);
FontSpec makeMontserratLightFontWithFallback (float height);
FontSpec makeJostBlackFont (float height);
