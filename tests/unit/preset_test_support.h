#pragma once

#include "processor/plugin_processor.h"
#include "processor/embedded_resources.h"
#include "processor/preset_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// What a preset operation costs, counted rather than timed.
struct PresetManagerTestPeer
{
    explicit PresetManagerTestPeer (const PresetManager& p) : presets (p) {}

    int folderListings() const { return presets.folderListings; }

    const PresetManager& presets;
};

// Shared by the preset manager, preset name and factory install tests.
namespace preset_test
{
inline float realValue (ZorAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

inline void setRealValue (ZorAudioProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

inline float defaultValue (ZorAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getDefaultValue()) : 0.0f;
}

// A preset file's text with the given PARAM lines.
inline juce::String presetText (const juce::String& params, const juce::String& rootAttributes = "filterOffSentinelsVersion=\"1\"",
                                 const juce::String& rootName = "ZORParamsV1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" + rootName + " " + rootAttributes + ">\n" + params + "</"
           + rootName + ">\n";
}

inline juce::String param (const juce::String& id, const juce::String& value)
{
    return "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\n";
}

// Writes the text exactly as given (the framework's default turns line ends into CRLF).
inline bool writeText (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, nullptr);
}

// Tests that run in one process share one HOME: each starts from an empty
// User folder and a complete Factory folder.
inline void resetPresetFolders (PresetManager& presets)
{
    presets.userDir.deleteRecursively();
    presets.userDir.createDirectory();

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        if (! juce::String (embeddedResourceNames[i]).endsWith ("_bre"))
            continue;

        int size = 0;
        const auto* data = getEmbeddedResource (embeddedResourceNames[i], size);
        presets.factoryDir.getChildFile (embeddedResourceFileNames[i]).replaceWithData (data, static_cast<size_t> (size));
    }
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

inline juce::MemoryBlock embeddedBytes (const char* resourceName)
{
    int size = 0;
    const auto* data = getEmbeddedResource (resourceName, size);
    return data != nullptr ? juce::MemoryBlock (data, static_cast<size_t> (size)) : juce::MemoryBlock();
}

// Every file and folder below a folder, as sorted relative paths; links are not followed.
inline juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (folder));

    paths.sort (false);
    return paths;
}

// Files and folders named with bytes that are not strict UTF-8: an overlong
// NUL, a surrogate and a code point above U+10FFFF, each before a short and a
// long run of letters. Every file is a good preset with its own drive value
// (so is "Inside.bre" in every folder), so anything that reads one shows it;
// the good names "Link.bre" and "Linked" are links to the first file and
// folder. They are made and removed through the standard library, which takes
// the bytes as they are: the framework's own file functions would make
// strings of them.
class NamesThatAreNotUtf8
{
public:
    static constexpr float driveDb = 33.25f;

    explicit NamesThatAreNotUtf8 (const juce::File& folder) : base (folder.getFullPathName().toStdString())
    {
        std::filesystem::create_directories (base);
        const auto text = presetText (param ("zorDriveDb", juce::String (driveDb, 2))).toStdString();

        for (const char* prefix : { "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80" })
        {
            for (const size_t letters : { 12u, 200u })
            {
                const auto name = prefix + std::string (letters, 'q');
                add (base / (name + ".bre"), text);
                add (base / name, {});
                add (base / name / "Inside.bre", text);
            }
        }

        std::error_code error;
        std::filesystem::create_symlink (entries[0].path.filename(), base / "Link.bre", error);
        EXPECT_FALSE (error) << error.message();
        std::filesystem::create_directory_symlink (entries[1].path.filename(), base / "Linked", error);
        EXPECT_FALSE (error) << error.message();
    }

    ~NamesThatAreNotUtf8()
    {
        std::error_code error;

        for (const auto* link : { "Link.bre", "Linked" })
            std::filesystem::remove (base / link, error);

        for (const auto& entry : entries)
            std::filesystem::remove_all (entry.path, error);
    }

    // Every file still holds what it was made with, and every folder is there.
    bool allInPlace() const
    {
        for (const auto& entry : entries)
        {
            if (entry.text.empty())
            {
                if (! std::filesystem::is_directory (entry.path))
                    return false;

                continue;
            }

            std::ifstream in (entry.path, std::ios::binary);
            const std::string found { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };

            if (found != entry.text)
                return false;
        }

        return true;
    }

private:
    struct Entry
    {
        std::filesystem::path path;
        std::string text;   // empty for a folder
    };

    void add (const std::filesystem::path& path, const std::string& text)
    {
        if (text.empty())
        {
            EXPECT_TRUE (std::filesystem::create_directory (path)) << path;
        }
        else
        {
            std::ofstream out (path, std::ios::binary);
            out << text;
            EXPECT_TRUE (out.good()) << path;
        }

        entries.push_back ({ path, text });
    }

    std::filesystem::path base;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (NamesThatAreNotUtf8)
};

// The factory folder of a process whose HOME is home (Linux's application data).
inline juce::File factoryFolderBelow (const juce::File& home)
{
    return home.getChildFile (".config/brevok/ZOR/Presets/Factory");
}

// Runs one test of this executable in a child process with an extra
// environment variable; returns the child's exit code (-1 when it did not run).
inline int runSelfTest (const juce::String& testName, const char* variable, const juce::String& value)
{
    setenv (variable, value.toRawUTF8(), 1);

    juce::ChildProcess child;
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const bool started = child.start (juce::StringArray { exe, "--gtest_filter=" + testName });

    unsetenv (variable);

    if (! started)
        return -1;

    const auto output = child.readAllProcessOutput();
    const auto exitCode = static_cast<int> (child.getExitCode());

    if (exitCode != 0 || ! output.contains ("[  PASSED  ] 1 test"))
    {
        ADD_FAILURE() << "child " << testName << " failed:\n" << output;
        return exitCode != 0 ? exitCode : 1;
    }

    return 0;
}

// A processor and its preset manager, with the preset folders reset before each test.
class PresetFixture : public ::testing::Test
{
protected:
    ZorAudioProcessor processor;
    PresetManager& presets = *processor.presetManager;

    void SetUp() override { resetPresetFolders (presets); }

    juce::File user (const juce::String& path) const { return presets.userDir.getChildFile (path); }
    juce::File factory (const juce::String& path) const { return presets.factoryDir.getChildFile (path); }

    juce::File writeUserFile (const juce::String& fileName, const juce::String& text) const
    {
        const auto file = user (fileName);
        EXPECT_TRUE (writeText (file, text));
        return file;
    }

    // The preset name of the slot that is active.
    juce::String activePresetName()
    {
        juce::String a, b;
        processor.getCurrentPresetNames (a, b);
        return processor.isStateA.load() ? a : b;
    }

    // Every parameter's normalised value, in the processor's order.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }
};
} // namespace preset_test
