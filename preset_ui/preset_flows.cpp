// Saving, overwriting and deleting user presets through dialogs drawn in the editor.
#include "editor/plugin_editor.h"

#include "preset_ui/dialogs/dialog_launchers.h"
#include "processor/preset_manager.h"

namespace
{
const juce::String defaultNewPresetName ("My Preset");
const juce::String invalidNameTitle ("Invalid Name");
const juce::String invalidNameMessage ("That preset name is not valid on macOS/Windows. "
                                       "Remove reserved characters or trailing dots/spaces.");
const juce::String deletePresetTitle ("Delete Preset");

struct NoticeText
{
    juce::String title;
    juce::String message;
};

// What the user reads for a failed save: chosen by the code, never the
// manager's own text; only a name too long to store gets a notice of its own,
// as no character the user could remove would help.
NoticeText describeSaveFailure (const PresetResult& result)
{
    if (result.code == PresetResult::invalidName && result.message == presetNameTooLongError)
        return { invalidNameTitle, "That preset name is too long to be stored. Use a shorter name." };

    switch (result.code)
    {
        case PresetResult::invalidName:        return { invalidNameTitle, invalidNameMessage };
        case PresetResult::presetFolderError:  return { "Preset Folder Error", "The preset folder could not be created." };
        case PresetResult::noWriteAccess:      return { "No Write Access", "This preset location is not writable. Check folder permissions." };
        case PresetResult::temporaryFileError: return { "Temporary File Error", "A temporary preset file could not be created." };
        case PresetResult::writeError:         return { "Write Error", "The preset data could not be written to disk." };
        case PresetResult::commitError:        return { "Commit Error", "The preset file could not replace the target file." };
        case PresetResult::serialiseError:     return { "Save Failed", "The preset could not be saved." };
        default:                               return { "Save Failed", {} };
    }
}
} // namespace

void ZorAudioProcessorEditor::askPresetNameAndSave()
{
    if (! presetListValid)
        rebuildPresetList();

    const auto current = slotPresetNames[juce::jlimit (0, 1, activeSlot)].trim();
    auto initialText = defaultNewPresetName;

    // A user preset suggests its own (leaf) name, which leads to the overwrite
    // question; a factory preset suggests a new name.
    if (current.isNotEmpty() && ! isFactoryPresetPath (current))
    {
        juce::String folder, leaf;
        initialText = (splitPresetPath (current, folder, leaf) ? leaf : current).trim();

        if (initialText.isEmpty())
            initialText = defaultNewPresetName;
    }

    juce::Component::SafePointer<ZorAudioProcessorEditor> safeThis (this);

    BreDialog::showTextInputDialog (*this, "Save Preset", "Enter a name for the new preset", initialText,
                                    [safeThis] (int result, const juce::String& text)
                                    {
                                        if (safeThis != nullptr)
                                            safeThis->confirmPresetOverwrite (result, text);
                                    });
}

void ZorAudioProcessorEditor::confirmPresetOverwrite (int result, const juce::String& text)
{
    if (result != 1)
    {
        repaint();
        return;
    }

    juce::String error;
    const auto name = PresetManager::sanitisePresetName (text, error);

    if (name.isEmpty())
    {
        BreDialog::showNotice (*this, invalidNameTitle, invalidNameMessage);
        repaint();
        return;
    }

    const auto target = presetManager != nullptr ? presetManager->getUserPresetFile (name) : juce::File();

    if (! target.existsAsFile())
    {
        saveNamedUserPreset (name);
        repaint();
        return;
    }

    juce::Component::SafePointer<ZorAudioProcessorEditor> safeThis (this);

    BreDialog::showConfirmDialog (*this, "Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?",
                                  "Overwrite", "Cancel",
                                  [safeThis, name] (int answer)
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->onOverwriteConfirmed (answer, name);
                                  });
}

void ZorAudioProcessorEditor::onOverwriteConfirmed (int result, const juce::String& name)
{
    if (result == 1)
        saveNamedUserPreset (name);

    repaint();
}

void ZorAudioProcessorEditor::saveNamedUserPreset (const juce::String& name)
{
    if (presetManager == nullptr)
        return;

    const auto saved = presetManager->saveUserPreset (name);

    if (saved.code == PresetResult::ok)
    {
        rebuildPresetList();
        applyPresetByName ("User/" + name);
        return;
    }

    const auto notice = describeSaveFailure (saved);
    BreDialog::showNotice (*this, notice.title, notice.message);
}

void ZorAudioProcessorEditor::askDeletePreset()
{
    if (! presetListValid)
        rebuildPresetList();

    const auto current = slotPresetNames[juce::jlimit (0, 1, activeSlot)];

    if (current.isEmpty())
    {
        BreDialog::showNotice (*this, deletePresetTitle, "No preset selected. Select a preset to delete.");
        return;
    }

    if (isFactoryPresetPath (current))
    {
        BreDialog::showNotice (*this, deletePresetTitle, "Factory presets cannot be deleted.");
        return;
    }

    // The answer deletes the preset named in the question, whatever the slot shows by
    // the time it arrives (a slot switch or a host state restore may change it).
    juce::Component::SafePointer<ZorAudioProcessorEditor> safeThis (this);

    BreDialog::showConfirmDialog (*this, deletePresetTitle,
                                  "Are you sure you want to permanently delete\n\"" + current + "\"?", "Delete",
                                  "Cancel",
                                  [safeThis, current] (int answer)
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->selectFallbackAfterDelete (answer, current);
                                  });
}

void ZorAudioProcessorEditor::selectFallbackAfterDelete (int result, const juce::String& confirmedName)
{
    if (result != 1)
    {
        repaint();
        return;
    }

    // Only a file that the manager resolves (it refuses names that climb out of the
    // presets folder) and that lies in the User folder is ever deleted.
    const auto file = resolvePresetFileForName (confirmedName);
    const bool isUserFile = presetManager != nullptr && file.existsAsFile()
                            && ! file.isAChildOf (presetManager->factoryDir) && file.isAChildOf (presetManager->userDir);

    if (isUserFile && ! file.deleteFile())
    {
        // Nothing changed on disk: the slot keeps its preset.
        BreDialog::showNotice (*this, deletePresetTitle, "The preset could not be deleted.");
        repaint();
        return;
    }

    rebuildPresetList();
    applyPresetByName (factoryDefaultPresetName);
    repaint();
}
