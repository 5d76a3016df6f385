#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded, shadowed panel behind the editor's pop-over panels (info and extra). */
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
