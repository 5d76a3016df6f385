// Placeholder until the dialog host lands: the editor keeps a stack of overlays.
#include "editor/plugin_editor.h"

void ZorAudioProcessorEditor::pushDialogOverlay (std::unique_ptr<juce::Component> overlay)
{
    if (overlay == nullptr || isBeingDestroyed)
        return;
    addAndMakeVisible (*overlay);
    dialogOverlays.push_back (std::move (overlay));
    updateTopDialogOverlay();
    updateZOrder();
}

void ZorAudioProcessorEditor::removeDialogOverlay (juce::Component* overlay)
{
    for (auto it = dialogOverlays.begin(); it != dialogOverlays.end(); ++it)
    {
        if (it->get() == overlay)
        {
            removeChildComponent (overlay);
            dialogOverlays.erase (it);
            break;
        }
    }
    updateTopDialogOverlay();
}

void ZorAudioProcessorEditor::updateTopDialogOverlay()
{
    dialogOverlayCount = static_cast<int> (dialogOverlays.size());
    topDialogOverlay = dialogOverlays.empty() ? nullptr : dialogOverlays.back().get();
}
