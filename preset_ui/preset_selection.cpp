// The editor's side of choosing a preset: the cached preset list, its grouping
// for the preset menu, the fallback name, and loading a preset into the active slot.
#include "editor/plugin_editor.h"

#include "preset_ui/dialogs/dialog_launchers.h"
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"

#include <algorithm>
#include <map>

namespace
{
const juce::String factoryDefaultPath (factoryDefaultPresetName);

bool isFactoryDefault (const juce::String& path) { return path.equalsIgnoreCase (factoryDefaultPath); }

PresetEntry factoryDefaultEntry() { return { factoryDefaultPath, "Default", true }; }

using ListedPresets = std::vector<PresetManager::ListedPreset>;

/** A listed preset's path as the list and the steps know it. */
juce::String entryPathOf (const PresetManager::ListedPreset& preset) { return preset.name.trim(); }

/** The editor's preset list for a listing: natural order of the paths, and always an
    entry for "Factory/Default". */
std::vector<PresetEntry> presetEntriesFor (const ListedPresets& listed)
{
    std::vector<PresetEntry> entries;

    for (const auto& preset : listed)
    {
        const auto path = entryPathOf (preset);
        if (path.isEmpty())
            continue;

        juce::String folder, leaf;
        entries.push_back ({ path, ZorAudioProcessorEditor::splitPresetPath (path, folder, leaf) ? leaf : path,
                             ZorAudioProcessorEditor::isFactoryPresetPath (path) });
    }

    std::sort (entries.begin(), entries.end(), comparePresetEntriesByPath);

    if (std::none_of (entries.begin(), entries.end(), [] (const PresetEntry& e) { return isFactoryDefault (e.path); }))
        entries.push_back (factoryDefaultEntry());

    return entries;
}

/** The file each path of a listing stands for. Where two files give one path ("Lead.bre"
    and "Lead.BRE"), it stands for the one with the exact extension, as resolving the
    name by hand does. */
std::map<juce::String, juce::File> presetFilesByPath (const ListedPresets& listed)
{
    std::map<juce::String, juce::File> files;

    for (const auto& preset : listed)
    {
        auto& file = files[entryPathOf (preset)];
        if (file == juce::File() || preset.file.getFileName().endsWith (PresetManager::presetExtension))
            file = preset.file;
    }

    return files;
}

const juce::String loadFailedTitle ("Load Failed");
const juce::String loadFailedMessage ("The preset could not be loaded.");

/** Where a preset name stands in the list, or -1 when it is not listed. An exact match
    comes first: on a case-sensitive file system "User/a" and "User/A" are two presets,
    and each must find its own entry. */
int findPresetIndex (const std::vector<PresetEntry>& list, const juce::String& name)
{
    const auto indexWhere = [&list] (auto matches)
    {
        const auto found = std::find_if (list.begin(), list.end(), matches);
        return found == list.end() ? -1 : static_cast<int> (found - list.begin());
    };

    const int exact = indexWhere ([&name] (const PresetEntry& e) { return e.path == name; });
    return exact >= 0 ? exact : indexWhere ([&name] (const PresetEntry& e) { return e.path.equalsIgnoreCase (name); });
}
} // namespace

//==============================================================================
bool comparePresetEntriesByPath (const PresetEntry& a, const PresetEntry& b)
{
    return a.path.compareNatural (b.path, false) < 0;
}

bool comparePresetEntriesForMenu (const PresetEntry& a, const PresetEntry& b, bool pinDefault)
{
    if (pinDefault)
    {
        const bool aIsDefault = isFactoryDefault (a.path);
        const bool bIsDefault = isFactoryDefault (b.path);
        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }

    return a.displayName.toLowerCase().compareNatural (b.displayName.toLowerCase()) < 0;
}

void sortPresetEntriesForMenu (std::vector<PresetEntry>& entries, bool pinDefault)
{
    std::sort (entries.begin(), entries.end(),
               [pinDefault] (const PresetEntry& a, const PresetEntry& b) { return comparePresetEntriesForMenu (a, b, pinDefault); });
}

//==============================================================================
bool ZorAudioProcessorEditor::splitPresetPath (const juce::String& path, juce::String& folder, juce::String& leaf)
{
    const int firstSlash = path.indexOfChar ('/');
    if (firstSlash <= 0 || firstSlash == path.length() - 1)
        return false;

    folder = path.substring (0, firstSlash);
    leaf = path.fromLastOccurrenceOf ("/", false, false);
    return folder.isNotEmpty() && leaf.isNotEmpty();
}

bool ZorAudioProcessorEditor::isFactoryPresetPath (const juce::String& path)
{
    return path.startsWithIgnoreCase ("Factory/");
}

juce::File ZorAudioProcessorEditor::resolvePresetFileForName (const juce::String& name) const
{
    if (presetManager == nullptr || name.isEmpty())
        return {};
    return presetManager->resolvePresetFile (name);
}

bool ZorAudioProcessorEditor::presetFileExists (const juce::String& name) const
{
    return PresetManager::isRegularFile (resolvePresetFileForName (name));
}

void ZorAudioProcessorEditor::rebuildPresetList()
{
    if (presetManager == nullptr)
        return;

    presetList = presetEntriesFor (presetManager->listPresetFiles());
    presetListValid = true;
}

PresetFolderGroups ZorAudioProcessorEditor::groupPresetsByFolder() const
{
    PresetFolderGroups groups;

    for (const auto& entry : presetList)
    {
        juce::String folder, leaf;
        if (splitPresetPath (entry.path, folder, leaf))
            groups.folders[folder].push_back ({ entry.path, leaf, entry.isFactory });
        else
            groups.ungrouped.push_back (entry);
    }

    for (auto& [folder, entries] : groups.folders)
        sortPresetEntriesForMenu (entries, folder.equalsIgnoreCase ("Factory"));

    std::sort (groups.ungrouped.begin(), groups.ungrouped.end(), comparePresetEntriesByPath);

    if (groups.folders.empty() && groups.ungrouped.empty())
        groups.ungrouped.push_back (factoryDefaultEntry());

    return groups;
}

juce::String ZorAudioProcessorEditor::getFallbackPresetName()
{
    if (! presetListValid)
        rebuildPresetList();

    if (presetFileExists (factoryDefaultPath))
        return factoryDefaultPath;

    if (presetFileExists ("Default"))
        return "Default";

    for (const auto& entry : presetList)
        if (entry.path.isNotEmpty() && presetFileExists (entry.path))
            return entry.path;

    return factoryDefaultPath;
}

void ZorAudioProcessorEditor::applyPresetByName (const juce::String& name)
{
    if (presetManager == nullptr)
        return;

    closePresetMenu();

    auto n = name.trim();
    if (n.isEmpty())
        n = getFallbackPresetName();

    auto file = resolvePresetFileForName (n);
    if (! PresetManager::isRegularFile (file) && ! isFactoryDefault (n) && presetFileExists (factoryDefaultPath))
    {
        n = factoryDefaultPath;
        file = resolvePresetFileForName (n);
    }
    if (! PresetManager::isRegularFile (file) && ! n.equalsIgnoreCase ("Default") && presetFileExists ("Default"))
    {
        n = "Default";
        file = resolvePresetFileForName (n);
    }

    if (! PresetManager::isRegularFile (file))
    {
        // Nothing can be loaded: only the slot's name changes.
        const auto fallback = getFallbackPresetName();
        const int slot = processorRef.runSlotOperation ([this, &fallback] (int active)
                                                        {
                                                            processorRef.setCurrentPresetName (active, fallback);
                                                            processorRef.ensureSlotBaseline (active);
                                                            return active;
                                                        });
        followProcessorActiveSlot();
        slotPresetNames[slot] = fallback;
        refreshModeDisplays();
        ensureSlotCache (slot);
    }
    else if (! loadPresetIntoActiveSlot (n, file))
    {
        // The file is there but the manager refused it: nothing changed, and the
        // slot keeps its name and baseline.
        BreDialog::showNotice (*this, loadFailedTitle, loadFailedMessage);
    }

    updatePresetNameDisplay();
}

bool ZorAudioProcessorEditor::loadPresetIntoActiveSlot (const juce::String& name, const juce::File& file)
{
    if (presetManager == nullptr)
        return false;

    // The file is read first: a host state call waits only for the apply.
    const auto preset = presetManager->readPresetFile (file);

    if (! preset.has_value())
        return false;

    // Values, name and baseline change in one step, on the slot that is active
    // by then, so a host state call sees the whole load or none of it. A preset
    // never switches the pedal in or out: the loaded state carries the live
    // bypass value, so the host hears of no bypass change at all.
    const int slot = processorRef.runSlotOperation ([this, &preset, &name] (int active)
                                                    {
                                                        presetManager->applyPreset (*preset, true);
                                                        processorRef.setCurrentPresetName (active, name);
                                                        recaptureSlotBaseline (active);
                                                        return active;
                                                    });

    followProcessorActiveSlot();
    slotPresetNames[slot] = name;
    refreshModeDisplays();

    presetFlashOverlay.setBounds (presetNameButton.getBounds());
    presetFlashOverlay.toFront (false);
    presetFlashOverlay.trigger (50, 300, 0.4f, 1);
    if (dialogOverlayCount > 0)
        if (auto* top = topDialogOverlay.getComponent())
            top->toFront (true);

    updatePresetNameDisplay();
    return true;
}

void ZorAudioProcessorEditor::stepPreset (int direction)
{
    if (dialogOverlayCount > 0 || presetManager == nullptr)
        return;

    // One look at the folders serves the whole step: it gives the list when there is
    // none yet and every entry's file, so passing over many files that do not load
    // lists no folder again for each of them.
    const auto listed = presetManager->listPresetFiles();

    if (! presetListValid)
    {
        presetList = presetEntriesFor (listed);
        presetListValid = true;
    }

    if (presetList.empty())
        return;

    closePresetMenu();

    // Steps from the preset of the slot that is active now: a host restore may
    // have changed it before its update reached this editor.
    auto name = processorRef.runSlotOperation ([this] (int active) { return processorRef.getCurrentPresetName (active); }).trim();
    if (name.isEmpty())
        name = presetList.front().path;

    const int count = static_cast<int> (presetList.size());
    const int step = direction < 0 ? -1 : 1;
    const int current = findPresetIndex (presetList, name);
    const int index = juce::jmax (0, current);

    // One step lands on the next preset in that direction that loads: a file that
    // cannot be read (or is gone) is passed over rather than holding the step back.
    // From a listed preset every other entry gets its turn (with a single entry, that
    // entry is the step); from a name that is not listed, every entry does.
    const int lastDistance = current < 0 ? count : juce::jmax (1, count - 1);
    const auto files = presetFilesByPath (listed);

    for (int distance = 1; distance <= lastDistance; ++distance)
    {
        const auto& entry = presetList[(size_t) (((index + step * distance) % count + count) % count)];
        const auto file = files.find (entry.path);

        if (file != files.end() && loadPresetIntoActiveSlot (entry.path, file->second))
        {
            updatePresetNameDisplay();
            return;
        }
    }

    // Nothing else loads: the slot stays as it is.
    BreDialog::showNotice (*this, loadFailedTitle, loadFailedMessage);
    updatePresetNameDisplay();
}
