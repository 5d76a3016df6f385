#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The preset every slot starts with and falls back to.
inline constexpr const char* factoryDefaultPresetName = "Factory/Default";

// A save writes a temporary file beside its target first, named after it: the
// stem, this marker, up to eight hex digits and this extension (never ".bre",
// so an interrupted save leaves nothing that lists as a preset).
inline constexpr const char* temporaryPresetMarker = "_temp";
inline constexpr const char* temporaryPresetExtension = ".tmp";
inline constexpr size_t maxTemporaryPresetHexDigits = 8;

// The message of a save refused because the name would not fit the file system.
inline constexpr const char* presetNameTooLongError = "Preset name is too long.";

// The outcome of a preset save: a code and the text that goes with it.
struct PresetResult
{
    static constexpr int ok = 0;
    static constexpr int invalidName = 1;
    static constexpr int presetFolderError = 2;
    static constexpr int noWriteAccess = 3;
    static constexpr int temporaryFileError = 4;
    static constexpr int writeError = 5;
    static constexpr int commitError = 6;
    static constexpr int serialiseError = 7;

    PresetResult() = default;
    PresetResult (int resultCode, const juce::String& resultMessage);

    int code = ok;
    juce::String message;
};

// Owns the preset folders (application data / company / product / "Presets",
// with "Factory" and "User" below) and the ".bre" preset files in them.
// Everything here runs on the message thread.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& state,
                   const juce::String& companyName,
                   const juce::String& productName,
                   std::atomic<bool>* loadingFlag,
                   std::atomic<bool>* applyingFlag,
                   std::function<void (const juce::String&)> onPresetLoaded);

    // Loads Factory "Default.bre" when it exists; true when the file was there.
    bool loadDefaultPreset();

    // Replaces the parameter state with a preset file's; true when it loaded.
    // A missing, oversized, malformed or foreign file changes nothing. With
    // keepLiveBypass the file's bypass value is replaced by the live one before
    // the state is replaced, so the load never moves (or re-announces) bypass.
    bool loadPresetFile (const juce::File& file, bool keepLiveBypass = false);

    // The two halves of a load, for callers that must not hold a lock while a
    // file is read: readPresetFile reads and checks the file and changes
    // nothing; applyPreset replaces the parameter state with what it read and
    // reports the load.
    struct LoadedPreset
    {
        juce::ValueTree state;
        juce::String name;
    };

    std::optional<LoadedPreset> readPresetFile (const juce::File& file) const;
    void applyPreset (const LoadedPreset& preset, bool keepLiveBypass);

    PresetResult savePreset (const juce::File& target);
    bool isValidPresetText (const juce::String& text) const;

    // Preset names are paths relative to presetsRoot with "/" separators and
    // without the extension ("Factory/Default", "User/My Preset").
    struct ListedPreset
    {
        juce::String name;
        juce::File file;
    };

    // Every preset file below presetsRoot with its name, sorted by name
    // ignoring case, from one walk of the folders: whoever needs the files
    // takes them from here instead of resolving each name again.
    std::vector<ListedPreset> listPresetFiles() const;
    juce::StringArray listPresets() const;
    juce::File getUserPresetFile (const juce::String& name) const;
    juce::File resolvePresetFile (const juce::String& name) const;
    static juce::String sanitisePresetName (const juce::String& input, juce::String& error);
    static bool isReservedDeviceName (const juce::String& upperCaseName);

    // A preset name is a path below the presets folder, so it can be no longer
    // than a path every system we run on can store (1024 bytes on macOS). A
    // name from outside (a host state, a slot, the clipboard) is taken only
    // when it is strict UTF-8 and within this bound.
    static constexpr int maxPresetNameBytes = 1024;
    static bool isAcceptablePresetName (const juce::String& name) noexcept;
    PresetResult saveUserPreset (const juce::String& name);

    static constexpr const char* presetExtension = ".bre";

    // Only regular files (or links to them) are presets: opening a FIFO or a
    // device named like one would block the message thread.
    static bool isRegularFile (const juce::File& file);

private:
    juce::AudioProcessorValueTreeState& apvts;
    std::atomic<bool>* loadingFlag = nullptr;
    std::atomic<bool>* applyingFlag = nullptr;
    std::function<void (const juce::String&)> onPresetLoaded;

public:
    // Fixed at construction; empty when the system names no application-data folder.
    juce::File presetsRoot;
    juce::File factoryDir;
    juce::File userDir;

private:
    PresetResult checkPresetTarget (const juce::File& target);
    juce::StringArray listFactoryPresets() const;
    juce::String getFactoryPresetText (const juce::String& fileName) const;
    bool installFactoryPreset (const juce::String& fileName, const juce::String& text, bool overwrite);
    void createDefaultFactoryPreset();

    juce::String presetNameForFile (const juce::File& file) const;

    // Lists one folder, calling back with each entry whose name is strict
    // UTF-8 (and the entry as a file). Other entries are passed over before the
    // framework makes a string of their bytes: they cannot be presets.
    template <typename Callback>
    void forEachEntryIn (const juce::File& folder, Callback&& callback) const;

    // One rule for listing, naming, resolving, loading and saving: the
    // extension is ".bre" in any letter case (a file copied from another
    // system may carry ".BRE").
    static bool hasPresetExtension (const juce::String& fileName);
    static juce::String withoutPresetExtension (const juce::String& name);
    juce::File presetFileIn (const juce::File& folder, const juce::String& name) const;

    // How many folders this manager has listed: the tests read it to see what
    // one operation costs without timing it.
    mutable int folderListings = 0;
    friend struct PresetManagerTestPeer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
