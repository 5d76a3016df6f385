/*
 * Turns embedded TrueType bytes into shared typefaces and hands out FontSpec values that carry
 * them. makeEmbeddedTypeface checks the bytes (with FreeType on Linux and BSD) before asking the
 * platform for a typeface. Each getter keeps its result in a never-freed static made on its first
 * call. The font makers build a FontSpec from family name, height and style flags, swap in the
 * embedded typeface when there is one, and record the fallback flag; toFont then turns the spec
 * into a juce::Font. findEmbeddedTypeface maps a font's typeface name back to one of the four
 * shared typefaces.
 */
#include "editor/look_and_feel/fonts.h"

#include "processor/embedded_resources.h"

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace
{
/** True when the data can be opened as a font face. JUCE 7's FreeType typeface
    dereferences a face that failed to open, so unreadable data must never reach it. */
bool isReadableFontData (const void* data, int size)
{
   #if JUCE_LINUX || JUCE_BSD
    // Each check opens its own FreeType library instance and closes it before returning, so
    // nothing outlives the call.
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    // Face index 0 asks for the first face in the data. Only the result code decides the answer,
    // and any face that was made is closed at once.
    const bool opened = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data),
                                            static_cast<FT_Long> (size), 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return opened;
   #else
    // Other platforms accept the data unchecked; the null and size tests in makeEmbeddedTypeface
    // still apply.
    juce::ignoreUnused (data, size);
    return true;
   #endif
}

// Maps style flags to the style name kept in FontSpec, ignoring any other bits; e.g. bold|italic
// gives "Bold Italic" and zero gives "Regular".
juce::String styleNameForFlags (int flags)
{
    const bool bold = (flags & juce::Font::bold) != 0;
    const bool italic = (flags & juce::Font::italic) != 0;

    if (bold && italic) return "Bold Italic";
    if (bold)           return "Bold";
    if (italic)         return "Italic";
    return "Regular";
}
} // namespace

//==============================================================================
FontSpec::FontSpec (const juce::String& familyName, float h, int flags)
    : name (familyName),
      style (styleNameForFlags (flags)),
      styleFlags (flags),
      height (limitHeight (h))
{
}

// Clamps to 0.1 .. 10000; e.g. 0.05 -> 0.1, -3 -> 0.1, 20000 -> 10000, while 14 stays 14.
float FontSpec::limitHeight (float h) noexcept
{
    // Same limit as the framework's fonts; a NaN height ends up at the lower bound.
    if (! (h >= 0.1f))
        return 0.1f;
    return juce::jmin (h, 10000.0f);
}

FontSpec FontSpec::withTypeface (juce::Typeface::Ptr newTypeface) const
{
    // Works on a copy, so the spec it is called on is unchanged. Style flags and height are kept
    // even when name and style come from the typeface.
    auto copy = *this;
    copy.typeface = newTypeface;

    if (newTypeface != nullptr)
    {
        copy.name = newTypeface->getName();
        copy.style = newTypeface->getStyle();
    }

    return copy;
}

FontSpec FontSpec::withFallbackEnabled (bool enabled) const
{
    auto copy = *this;
    copy.fallbackEnabled = enabled;
    return copy;
}

juce::Font FontSpec::toFont() const
{
    // With a typeface, the font uses that typeface and only the spec's height; styleFlags then
    // play no part. Without one, the font is looked up by family name and flags.
    if (typeface != nullptr)
    {
        // Built from the typeface itself: never restyled afterwards, since JUCE 7 drops
        // the typeface pointer on any style change.
        juce::Font font (typeface);
        font.setHeight (height);
        return font;
    }

    return juce::Font (name, height, styleFlags);
}

//==============================================================================
const juce::String& getMontserratFamilyName()
{
    // Each family name is a function-local static made on the first call, so the returned
    // reference stays valid for every caller.
    static const juce::String name ("Montserrat");
    return name;
}

const juce::String& getMontserratLightFamilyName()
{
    static const juce::String name ("Montserrat Light");
    return name;
}

const juce::String& getJostFamilyName()
{
    static const juce::String name ("Jost");
    return name;
}

juce::Typeface::Ptr makeEmbeddedTypeface (const void* data, int size)
{
    // Null data and sizes of zero or less are rejected before FreeType sees them, so the cast to
    // size_t below only ever gets a positive value.
    if (data == nullptr || size <= 0 || ! isReadableFontData (data, size))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));

    // On Linux the platform hands back a nameless typeface for data it cannot read.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

// Each holder is heap-allocated and never freed: the typefaces stay alive until the
// module unloads, and none is destroyed during static destruction at exit.
juce::Typeface::Ptr getMontserratMediumTypeface()
{
    // The static pointer is set once, on the first call, so the bytes are parsed only once. A
    // rejected face stays null for the life of the module and is never retried.
    static auto* holder = new juce::Typeface::Ptr (makeEmbeddedTypeface (ZorBinaryData::MontserratMedium_ttf,
                                                                ZorBinaryData::MontserratMedium_ttfSize));
    return *holder;
}

juce::Typeface::Ptr getMontserratLightTypeface()
{
    static auto* holder = new juce::Typeface::Ptr (makeEmbeddedTypeface (ZorBinaryData::MontserratLight_ttf,
                                                                ZorBinaryData::MontserratLight_ttfSize));
    return *holder;
}

juce::Typeface::Ptr getMontserratBoldTypeface()
{
    static auto* holder = new juce::Typeface::Ptr (makeEmbeddedTypeface (ZorBinaryData::MontserratBold_ttf,
                                                                ZorBinaryData::MontserratBold_ttfSize));
    return *holder;
}

juce::Typeface::Ptr getJostBlackTypeface()
{
    static auto* holder = new juce::Typeface::Ptr (makeEmbeddedTypeface (ZorBinaryData::JostBlack_ttf,
                                                                ZorBinaryData::JostBlack_ttfSize));
    return *holder;
}

void preloadEmbeddedTypefaces()
{
    // Calling each getter forces its static to be made; later calls only read the stored pointers.
    getMontserratMediumTypeface();
    getMontserratLightTypeface();
    getMontserratBoldTypeface();
    getJostBlackTypeface();
}

juce::Typeface::Ptr findEmbeddedTypeface (const juce::Font& font)
{
    preloadEmbeddedTypefaces();

    // The name is lowercased so the substring tests ignore case. E.g. "Montserrat Light" matches
    // both "montserrat" and "light" and gives the Light face, while a bold font named "Montserrat"
    // gives the Bold face.
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return getMontserratLightTypeface();

        return font.isBold() ? getMontserratBoldTypeface() : getMontserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return getJostBlackTypeface();

    // Any other name, including an empty one, gets the Medium face, which may be null if its data
    // was rejected.
    return getMontserratMediumTypeface();
}

//==============================================================================
namespace
{
// Shared body of the font makers. It builds the spec from the family name and flags, and only when
// the getter returns a typeface does it replace name and style with the typeface's own.
FontSpec makeEmbeddedFont (const juce::String& family, float height, int styleFlags,
                           juce::Typeface::Ptr (*getTypeface)(), bool fallback)
{
    preloadEmbeddedTypefaces();

    FontSpec spec (family, height, styleFlags);

    if (auto typeface = getTypeface())
        spec = spec.withTypeface (typeface);

    // The fallback flag is set last, so it holds whether or not a typeface was found.
    return spec.withFallbackEnabled (fallback);
}
} // namespace

// The makers differ only in family, flags, typeface getter and fallback flag. When there is no
// typeface, the spec stays a name-and-flags description.
FontSpec makeMontserratMediumFont (float height)
{
    return makeEmbeddedFont (getMontserratFamilyName(), height, juce::Font::plain, getMontserratMediumTypeface, false);
}

FontSpec makeMontserratMediumFontWithFallback (float height)
{
    return makeEmbeddedFont (getMontserratFamilyName(), height, juce::Font::plain, getMontserratMediumTypeface, true);
}

FontSpec makeMontserratBoldFont (float height)
{
    return makeEmbeddedFont (getMontserratFamilyName(), height, juce::Font::bold, getMontserratBoldTypeface, false);
}

FontSpec makeMontserratBoldFontWithFallback (float height)
{
    return makeEmbeddedFont (getMontserratFamilyName(), height, juce::Font::bold, getMontserratBoldTypeface, true);
}

FontSpec makeMontserratLightFontWithFallback (float height)
{
    return makeEmbeddedFont (getMontserratLightFamilyName(), height, juce::Font::plain, getMontserratLightTypeface, true);
}

FontSpec makeJostBlackFont (float height)
{
    return makeEmbeddedFont (getJostFamilyName(), height, juce::Font::plain, getJostBlackTypeface, false);
}
