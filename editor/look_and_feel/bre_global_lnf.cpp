/*
 * Returns the embedded typeface findEmbeddedTypeface finds for a font, otherwise the medium-weight
 * fallback.
 */
#include "editor/look_and_feel/bre_global_lnf.h"

#include "editor/look_and_feel/fonts.h"

juce::Typeface::Ptr BreGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = findEmbeddedTypeface (font))
        return typeface;

    return getMontserratMediumTypeface();
}
