#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** One preset of the editor's cached list. */
struct PresetEntry
{
    juce::String path;          // relative to the presets root, "/" separators, no extension
    juce::String displayName;   // the leaf name shown to the user
    bool isFactory = false;     // path starts with "Factory/" (any case)
};

/** The preset list grouped for the preset menu. */
struct PresetFolderGroups
{
    std::map<juce::String, std::vector<PresetEntry>> folders;   // keyed by the top folder
    std::vector<PresetEntry> ungrouped;                         // paths without a folder
};

/** Natural order of the full path, ignoring case ("Preset 9" before "Preset 10"). */
bool comparePresetEntriesByPath (const PresetEntry& a, const PresetEntry& b);

/** Menu order: "Factory/Default" first when pinDefault is set, then by the lower-cased
    display name in natural order. */
bool comparePresetEntriesForMenu (const PresetEntry& a, const PresetEntry& b, bool pinDefault);

void sortPresetEntriesForMenu (std::vector<PresetEntry>& entries, bool pinDefault);
