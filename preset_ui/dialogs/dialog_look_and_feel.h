#pragma once

#include "editor/look_and_feel/bre_global_lnf.h"

namespace BreDialog
{
/** The look of everything inside a dialog host: the embedded typefaces, a rounded
    text field whose white outline shows only while it has the focus, and no window
    frame or title bar. */
class LookAndFeel : public BreGlobalLNF
{
public:
    LookAndFeel();

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawResizableWindowBorder (juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border,
                                    juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width, int height,
                                     int titleSpaceX, int titleSpaceWidth, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;

    static constexpr float textFieldCornerSize = 12.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace BreDialog
