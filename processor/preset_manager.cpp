#include "processor/preset_manager.h"

#include "processor/app_data_folder.h"
#include "processor/embedded_resources.h"
#include "processor/parameters.h"
#include "processor/safe_xml.h"
#include "processor/state_tree.h"

#include <mutex>
#include <utility>

namespace
{
// Set by the first PresetManager of the process, never reset: the factory
// presets are written once per process, not once per instance. Instances made
// at the same time on several threads take turns under the mutex, so a later
// one finds the install finished (and "Default.bre" in place) rather than
// writing its own state there while the first is still installing.
std::mutex factoryInstallMutex;
bool factoryPresetsInstalled = false;

// The framework's shared random generator is not safe to use from two
// threads at once; instances may save from different threads.
std::mutex temporaryNameMutex;

int nextTemporaryNameNumber()
{
    const std::scoped_lock lock (temporaryNameMutex);
    return juce::Random::getSystemRandom().nextInt();
}

// Preset files are small; anything larger is not one of ours.
constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

constexpr int saveBufferBytes = 0x8000;

const juce::Identifier isStateAProperty ("isStateA");
const juce::Identifier presetNameProperty ("presetName");

juce::String embeddedText (const char* resourceName)
{
    int size = 0;
    const auto* data = getEmbeddedResource (resourceName, size);

    if (data == nullptr || size < 1)
        return {};

    return juce::String::fromUTF8 (data, size);
}

bool isPresetResourceName (const char* resourceName)
{
    return resourceName != nullptr && juce::String (resourceName).endsWithIgnoreCase ("_bre");
}

// A temporary file beside the target whose name never ends in ".bre", so an
// interrupted save leaves nothing that lists as a preset.
juce::File makeTemporarySibling (const juce::File& target, bool hidden)
{
    const auto prefix = juce::String (hidden ? "." : "") + target.getFileNameWithoutExtension() + temporaryPresetMarker
                        + juce::String::toHexString (nextTemporaryNameNumber());

    return target.getParentDirectory().getNonexistentChildFile (prefix, temporaryPresetExtension, false);
}

bool ensureFolderExists (const juce::File& folder)
{
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

// Reads at most maxPresetFileBytes; false for a larger or unreadable file.
bool readBoundedText (const juce::File& file, juce::String& text)
{
    if (file.getSize() > maxPresetFileBytes)
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    juce::MemoryBlock data;
    const auto bytesRead = in.readIntoMemoryBlock (data, maxPresetFileBytes + 1);

    if (bytesRead > static_cast<size_t> (maxPresetFileBytes))
        return false;

    text = stringFromUntrustedText (data.getData(), data.getSize());
    return true;
}

// Raises the processor's loading flags for the duration of a state
// replacement and lowers them again on every way out.
class ScopedLoadFlags
{
public:
    ScopedLoadFlags (std::atomic<bool>* loadingFlagToUse, std::atomic<bool>* applyingFlagToUse)
        : loading (loadingFlagToUse), applying (applyingFlagToUse)
    {
        if (applying != nullptr)
            applying->store (true, std::memory_order_release);

        if (loading != nullptr)
            loading->store (true, std::memory_order_release);
    }

    ~ScopedLoadFlags()
    {
        if (loading != nullptr)
            loading->store (false, std::memory_order_release);

        if (applying != nullptr)
            applying->store (false, std::memory_order_release);
    }

private:
    std::atomic<bool>* loading;
    std::atomic<bool>* applying;

    JUCE_DECLARE_NON_COPYABLE (ScopedLoadFlags)
};
} // namespace

//==============================================================================
PresetResult::PresetResult (int resultCode, const juce::String& resultMessage)
    : code (resultCode), message (resultCode == ok ? juce::String() : resultMessage)
{
}

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              const juce::String& companyName,
                              const juce::String& productName,
                              std::atomic<bool>* loadingFlagToUse,
                              std::atomic<bool>* applyingFlagToUse,
                              std::function<void (const juce::String&)> onPresetLoadedToUse)
    : apvts (state),
      loadingFlag (loadingFlagToUse),
      applyingFlag (applyingFlagToUse),
      onPresetLoaded (std::move (onPresetLoadedToUse))
{
    const auto applicationData = getUserApplicationDataFolder();

    // Without an application-data folder every folder stays empty and every
    // save reports a folder error: an empty base would put presets at the root.
    if (applicationData.getFullPathName().isNotEmpty())
    {
        presetsRoot = applicationData.getChildFile (companyName).getChildFile (productName).getChildFile ("Presets");
        factoryDir = presetsRoot.getChildFile ("Factory");
        userDir = presetsRoot.getChildFile ("User");

        // Failures show up later, when a save reports them.
        presetsRoot.createDirectory();
        factoryDir.createDirectory();
        userDir.createDirectory();
    }

    const std::scoped_lock install (factoryInstallMutex);

    if (! std::exchange (factoryPresetsInstalled, true))
    {
        // "Default.bre" is rewritten on every start; the others are only
        // restored when missing, so a user's edits to them survive.
        for (const auto& fileName : listFactoryPresets())
            installFactoryPreset (fileName, getFactoryPresetText (fileName), fileName.equalsIgnoreCase ("Default.bre"));
    }

    const auto defaultFile = factoryDir.getChildFile ("Default.bre");

    if (factoryDir.getFullPathName().isEmpty() || ! defaultFile.existsAsFile())
        createDefaultFactoryPreset();
}

//==============================================================================
bool PresetManager::isValidPresetText (const juce::String& text) const
{
    if (text.isEmpty())
        return false;

    const auto xml = parseUntrustedXml (text);

    if (xml == nullptr)
        return false;

    return parameterTreeFromUntrustedXml (*xml, apvts).isValid();
}

juce::StringArray PresetManager::listFactoryPresets() const
{
    juce::StringArray names;

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        const auto* resourceName = embeddedResourceNames[i];
        const auto* fileName = embeddedResourceFileNames[i];

        if (! isPresetResourceName (resourceName) || fileName == nullptr || fileName[0] == 0)
            continue;

        if (isValidPresetText (embeddedText (resourceName)))
            names.add (juce::String::fromUTF8 (fileName));
    }

    names.sort (true);
    return names;
}

juce::String PresetManager::getFactoryPresetText (const juce::String& fileName) const
{
    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        const auto* resourceName = embeddedResourceNames[i];
        const auto* sourceName = embeddedResourceFileNames[i];

        if (! isPresetResourceName (resourceName) || sourceName == nullptr)
            continue;

        if (juce::String::fromUTF8 (sourceName).equalsIgnoreCase (fileName))
        {
            const auto text = embeddedText (resourceName);
            return isValidPresetText (text) ? text : juce::String();
        }
    }

    return {};
}

bool PresetManager::installFactoryPreset (const juce::String& fileName, const juce::String& text, bool overwrite)
{
    if (factoryDir.getFullPathName().isEmpty())
        return false;

    const auto target = factoryDir.getChildFile (fileName);

    if (! overwrite && target.getFullPathName().isNotEmpty() && target.existsAsFile())
        return true;

    if (text.isEmpty())
        return false;

    const auto parent = target.getParentDirectory();

    if (! ensureFolderExists (parent))
        return false;

    if (! (target.existsAsFile() ? target.hasWriteAccess() : parent.hasWriteAccess()))
        return false;

    juce::TemporaryFile temporary (target, makeTemporarySibling (target, true));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return false;

        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary() && target.existsAsFile() && target.getSize() > 0;
}

void PresetManager::createDefaultFactoryPreset()
{
    // With no factory folder the save reports a folder error, which is ignored.
    savePreset (factoryDir.getFullPathName().isEmpty() ? juce::File()
                                                       : factoryDir.getChildFile (juce::String ("Default").trim() + presetExtension));
}

bool PresetManager::loadDefaultPreset()
{
    if (factoryDir.getFullPathName().isEmpty())
        return false;

    const auto file = factoryDir.getChildFile ("Default.bre");

    if (! file.existsAsFile())
        return false;

    loadPresetFile (file);
    return true;
}

//==============================================================================
juce::String PresetManager::presetNameForFile (const juce::File& file) const
{
    return withoutPresetExtension (file.getRelativePathFrom (presetsRoot).replace ("\\", "/"));
}

bool PresetManager::loadPresetFile (const juce::File& file, bool keepLiveBypass)
{
    const auto preset = readPresetFile (file);

    if (! preset.has_value())
        return false;

    applyPreset (*preset, keepLiveBypass);
    return true;
}

std::optional<PresetManager::LoadedPreset> PresetManager::readPresetFile (const juce::File& file) const
{
    if (! isRegularFile (file))
        return std::nullopt;

    // Parsed from text: the framework's file-based document would follow
    // external DOCTYPE references, and deep nesting would overflow its parser.
    juce::String text;

    if (! readBoundedText (file, text))
        return std::nullopt;

    const auto xml = parseUntrustedXml (text);

    if (xml == nullptr)
        return std::nullopt;

    // Rebuilt in our own shape: the names "isStateA" and "presetName" and
    // anything else a file may carry beside the parameters are left behind.
    auto tree = parameterTreeFromUntrustedXml (*xml, apvts);

    if (! tree.isValid())
        return std::nullopt;

    return LoadedPreset { std::move (tree), presetNameForFile (file) };
}

void PresetManager::applyPreset (const LoadedPreset& preset, bool keepLiveBypass)
{
    auto tree = preset.state.createCopy();

    if (keepLiveBypass)
        copyParamFromTree (apvts.copyState(), tree, ParamIDs::bypassOn);

    {
        const ScopedLoadFlags flags (loadingFlag, applyingFlag);
        apvts.replaceState (tree);
    }

    if (onPresetLoaded)
        onPresetLoaded (preset.name);
}

//==============================================================================
PresetResult PresetManager::checkPresetTarget (const juce::File& target)
{
    const auto parent = target.getParentDirectory();

    if (target.getFullPathName().isEmpty() || ! ensureFolderExists (parent))
        return { PresetResult::presetFolderError, "Failed to create preset parent directory." };

    if (! (target.existsAsFile() ? target.hasWriteAccess() : parent.hasWriteAccess()))
        return { PresetResult::noWriteAccess, "Write access denied for preset target." };

    return {};
}

PresetResult PresetManager::savePreset (const juce::File& target)
{
    const auto check = checkPresetTarget (target);

    if (check.code != PresetResult::ok)
        return check;

    auto state = apvts.copyState();
    state.removeProperty (isStateAProperty, nullptr);
    state.removeProperty (presetNameProperty, nullptr);

    const auto xml = state.createXml();

    if (xml == nullptr)
        return { PresetResult::serialiseError, "Could not serialise preset state." };

    juce::TemporaryFile temporary (target, makeTemporarySibling (target, false));

    {
        juce::FileOutputStream out (temporary.getFile(), saveBufferBytes);

        if (out.failedToOpen())
            return { PresetResult::temporaryFileError, "Failed to open temporary preset file." };

        xml->writeTo (out, juce::XmlElement::TextFormat());
        out.flush();

        if (out.getStatus().failed())
            return { PresetResult::writeError, "Failed while writing temporary preset file." };
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return { PresetResult::commitError, "Failed to replace preset target with temporary file." };

    return {};
}
