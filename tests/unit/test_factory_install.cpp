// Factory presets are written once per process, so the fresh-process cases
// run this executable again as a child with its own application-data folder.
#include "preset_test_support.h"

using namespace preset_test;

namespace
{
// The parent sets this variable to a temporary home folder; only when it is set does the child
// test actually run.
constexpr const char* childHomeVariable = "ZOR_FACTORY_CHILD_HOME";

struct EmbeddedPreset
{
    const char* resourceName;
    juce::String fileName;
};

// Collects the "_bre" entries with their file names, in table order.
std::vector<EmbeddedPreset> embeddedPresets()
{
    std::vector<EmbeddedPreset> presets;

    for (int i = 0; i < embeddedResourceCount; ++i)
        if (juce::String (embeddedResourceNames[i]).endsWith ("_bre"))
            presets.push_back ({ embeddedResourceNames[i], embeddedResourceFileNames[i] });

    return presets;
}
} // namespace

// Runs only as the child of the tests below: one processor in a fresh process.
TEST (FactoryInstallChild, ConstructOneProcessor)
{
    const char* home = std::getenv (childHomeVariable);

    if (home == nullptr)
        GTEST_SKIP() << "helper for FactoryInstall tests; runs in a child process";

    // HOME is set before the processor is built, so the factory folder it uses sits under the
    // temporary home.
    setenv ("HOME", home, 1);
    ZorAudioProcessor processor;
    ASSERT_NE (processor.presetManager, nullptr);
    EXPECT_EQ (processor.presetManager->factoryDir, factoryFolderBelow (juce::File (home)));
}

TEST (FactoryInstall, FreshProcessWritesEmbeddedPresetsAndRestoresOnlyDefault)
{
    const auto home = juce::File::createTempFile ("factory-home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    const auto factory = factoryFolderBelow (home);

    // Each run is a new child process, so a factory install happens there that could not happen
    // again inside this one.
    ASSERT_EQ (runSelfTest ("FactoryInstallChild.ConstructOneProcessor", childHomeVariable, home.getFullPathName()), 0);

    const auto presets = embeddedPresets();
    ASSERT_EQ (presets.size(), 14u);
    EXPECT_TRUE (factory.getSiblingFile ("User").isDirectory());
    // Counting folders and files together catches leftover temporary files or folders, not just
    // extra presets.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 14)
        << "only the presets, no temporary files";
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFiles, "*"), 14);

    for (const auto& preset : presets)
        EXPECT_EQ (bytesOf (factory.getChildFile (preset.fileName)), embeddedBytes (preset.resourceName)) << preset.fileName;

    // The user edits two factory presets and deletes a third, then the host restarts.
    const auto bassGrind = factory.getChildFile ("Bass Grind.bre");
    const auto defaultFile = factory.getChildFile ("Default.bre");
    const auto edited = presetText (param ("zorDriveDb", "12.0"));
    ASSERT_TRUE (writeText (bassGrind, edited));
    ASSERT_TRUE (writeText (defaultFile, edited));
    ASSERT_TRUE (factory.getChildFile ("Zorageddon.bre").deleteFile());

    // On the next fresh start the edited Bass Grind is kept, the edited Default is written back
    // from its embedded bytes, and the deleted Zorageddon is written again.
    ASSERT_EQ (runSelfTest ("FactoryInstallChild.ConstructOneProcessor", childHomeVariable, home.getFullPathName()), 0);

    EXPECT_EQ (bassGrind.loadFileAsString(), edited);
    EXPECT_EQ (bytesOf (defaultFile), embeddedBytes ("Default_bre"));
    EXPECT_EQ (bytesOf (factory.getChildFile ("Zorageddon.bre")), embeddedBytes ("Zorageddon_bre"));

    home.deleteRecursively();
}

TEST (FactoryInstall, LaterInstancesInTheProcessOnlyRecreateAMissingDefault)
{
    // Later instances in the same process do not write the presets again, so the deleted Bass
    // Grind stays gone and the edited Default stays as the user left it.
    ZorAudioProcessor first;
    const auto factory = first.presetManager->factoryDir;
    const auto defaultFile = factory.getChildFile ("Default.bre");
    ASSERT_TRUE (factory.getChildFile ("Bass Grind.bre").deleteFile());

    const auto edited = presetText (param ("zorDriveDb", "12.0"));
    ASSERT_TRUE (writeText (defaultFile, edited));

    {
        ZorAudioProcessor second;
        EXPECT_FALSE (factory.getChildFile ("Bass Grind.bre").exists());
        EXPECT_EQ (defaultFile.loadFileAsString(), edited);
        // The second instance loaded the edited Default, which sets zorDriveDb to 12.
        EXPECT_FLOAT_EQ (realValue (second, ParamIDs::zorDriveDb), 12.0f) << "the edited Default was loaded";
    }

    ASSERT_TRUE (defaultFile.deleteFile());
    // With Default missing, the new instance writes it from its own state, with CRLF line ends, so
    // its bytes differ from the embedded preset.
    ZorAudioProcessor third;

    // Recreated from the new instance's live (default) state, not from the embedded text.
    ASSERT_TRUE (defaultFile.existsAsFile());
    const auto text = defaultFile.loadFileAsString();
    EXPECT_NE (bytesOf (defaultFile), embeddedBytes ("Default_bre"));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (text.contains ("id=\"bypassOn\""));
    EXPECT_FALSE (factory.getChildFile ("Bass Grind.bre").exists());

    juce::String a, b;
    third.getCurrentPresetNames (a, b);
    EXPECT_EQ (a, "Factory/Default");
    // The recreated Default is then slot A's current preset, and its baseline has been captured.
    EXPECT_TRUE (third.slotHasBaseline[0].load());

    // Puts the preset folders back in order for the tests that follow.
    resetPresetFolders (*third.presetManager);
}
