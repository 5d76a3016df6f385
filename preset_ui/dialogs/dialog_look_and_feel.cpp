/*
 * Dialog look built on the global one: it sets the window background colour, paints each text
 * field as a rounded rectangle in its own background colour, adds a white outline only while the
 * focus is inside the field, and draws no window border or title bar.
 */
#include "preset_ui/dialogs/dialog_look_and_feel.h"

#include "editor/look_and_feel/palette.h"

namespace BreDialog
{
LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (Palette::raised));
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The fill and the outline share textFieldCornerSize, so the stroke follows the fill's
    // corners.
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), textFieldCornerSize);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true counts focus held by a child of the editor as well.
    if (! editor.hasKeyboardFocus (true))
        return;

    juce::Path outline;
    // The half-pixel inset keeps the 2 px stroke inside the field's bounds.
    outline.addRoundedRectangle (0.5f, 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f,
                                 textFieldCornerSize);
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (2.0f));
}

// Dialogs are drawn inside the editor, never as windows: no frame, no title bar.
void LookAndFeel::drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                             juce::ResizableWindow&)
{
}

// Left empty, as with the border above.
void LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                              const juce::Image*, bool)
{
}
} // namespace BreDialog
