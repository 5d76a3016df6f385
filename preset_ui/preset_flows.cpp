// Placeholder until the save and delete flows land.
#include "editor/plugin_editor.h"

void ZorAudioProcessorEditor::askPresetNameAndSave() {}
void ZorAudioProcessorEditor::confirmPresetOverwrite (int, const juce::String&) {}
void ZorAudioProcessorEditor::onOverwriteConfirmed (int, const juce::String&) {}
void ZorAudioProcessorEditor::saveNamedUserPreset (const juce::String&) {}
void ZorAudioProcessorEditor::askDeletePreset() {}
void ZorAudioProcessorEditor::selectFallbackAfterDelete (int, const juce::String&) {}
