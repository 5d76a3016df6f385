// Placeholder until the preset menu lands: the editor's preset-menu members exist
// so that the preset bar and shortcuts can call them.
#include "editor/plugin_editor.h"

void ZorAudioProcessorEditor::showPresetMenu() {}

void ZorAudioProcessorEditor::closePresetMenu()
{
    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetCallout.getComponent()))
        box->dismiss();
    presetCallout = nullptr;
}

void ZorAudioProcessorEditor::togglePresetMenu()
{
    if (isBeingDestroyed)
        return;

    if (presetCallout != nullptr)
    {
        closePresetMenu();
        blockPresetMenuReopen();
        return;
    }

    if (! isPresetMenuReopenBlocked())
        showPresetMenu();
}

bool ZorAudioProcessorEditor::isPresetMenuReopenBlocked() const
{
    return juce::Time::getMillisecondCounter() < presetMenuReopenBlockedUntilMs;
}

void ZorAudioProcessorEditor::blockPresetMenuReopen()
{
    presetMenuReopenBlockedUntilMs = juce::Time::getMillisecondCounter() + 220;
}

void ZorAudioProcessorEditor::releasePresetBarHoverLock() {}
void ZorAudioProcessorEditor::refreshPresetBarHover() {}
