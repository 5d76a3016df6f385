#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Supplies the embedded typefaces to every font drawn through it that carries no
    typeface of its own; otherwise the framework's V4 look. Base of the callout and
    dialog look-and-feels. */
class BreGlobalLNF : public juce::LookAndFeel_V4
{
public:
    BreGlobalLNF() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BreGlobalLNF)
};
