// Placeholder until the A/B state menu lands.
#include "editor/plugin_editor.h"

void ZorAudioProcessorEditor::showStateMenu (int, juce::Component*) {}

void ZorAudioProcessorEditor::closeStateMenu()
{
    if (auto* box = dynamic_cast<juce::CallOutBox*> (stateCallout.getComponent()))
        box->dismiss();
    stateCallout = nullptr;
}

bool ZorAudioProcessorEditor::copySlotToClipboard (int) { return false; }
bool ZorAudioProcessorEditor::pasteSlotFromClipboard (int) { return false; }
