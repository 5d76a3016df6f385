// Randomly damaged copies of real host states, slot blobs and preset files:
// whatever arrives, the plug-in must neither crash nor let a non-finite value
// reach a parameter. The seeds are fixed, so a failure repeats.
#include "hostile_xml.h"
#include "long_numbers.h"
#include "processor/embedded_resources.h"
#include "processor_test_peer.h"
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <sys/resource.h>

namespace
{
// Rounds per test; ZOR_HOSTILE_ROUNDS raises it for a longer local run.
int rounds (int standard)
{
    const auto requested = juce::SystemStats::getEnvironmentVariable ("ZOR_HOSTILE_ROUNDS", {}).getIntValue();
    return requested > 0 ? requested : standard;
}

// One random change: flip a byte, drop a span, duplicate a span or splice in
// a piece that often confuses parsers.
void mutate (juce::MemoryBlock& data, juce::Random& random)
{
    static const char* const pieces[] = { "<", ">", "\"", "nan", "inf", "-1.", "999999999.", "<!DOCTYPE x>",
                                          "&amp;", "&#0;", "<a><a><a>", "</ZORStateV1>", "=", ".", "\0" };
    const auto size = static_cast<int> (data.getSize());

    if (size == 0)
    {
        data.append ("<", 1);
        return;
    }

    const auto at = random.nextInt (size);
    auto* bytes = static_cast<char*> (data.getData());

    switch (random.nextInt (4))
    {
        case 0:
            bytes[at] = static_cast<char> (random.nextInt (256));
            break;
        case 1:
            data.removeSection (static_cast<size_t> (at), static_cast<size_t> (random.nextInt (juce::jmin (64, size - at) + 1)));
            break;
        case 2:
        {
            const auto length = random.nextInt (juce::jmin (64, size - at) + 1);
            juce::MemoryBlock span (bytes + at, static_cast<size_t> (length));
            data.insert (span.getData(), span.getSize(), static_cast<size_t> (random.nextInt (size)));
            break;
        }
        default:
        {
            const auto* piece = pieces[random.nextInt (juce::numElementsInArray (pieces))];
            data.insert (piece, juce::jmax<size_t> (1, std::strlen (piece)), static_cast<size_t> (at));
            break;
        }
    }
}

void expectFiniteParameters (ZorAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        ASSERT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);
}

// The framework's binary XML wrapper (magic number, length, text) around any bytes.
juce::MemoryBlock wrapAsBinaryXml (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getSize()));
    out.write (text.getData(), text.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock damagedCopy (const juce::MemoryBlock& original, juce::Random& random)
{
    auto copy = original;
    for (int changes = 1 + random.nextInt (4); --changes >= 0;)
        mutate (copy, random);
    return copy;
}
} // namespace

TEST (HostileInput, DamagedHostStatesNeverCrash)
{
    ZorAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    source.switchToSlotB();
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // The XML text inside the framework's binary wrapper, to damage the text too.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString();
    const juce::MemoryBlock textBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    ZorAudioProcessor target;
    juce::Random random (20261212);

    for (int round = 0; round < rounds (4000); ++round)
    {
        const auto damaged = damagedCopy (state, random);
        target.setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));

        const auto wrapped = wrapAsBinaryXml (damagedCopy (textBytes, random));
        target.setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));

        expectFiniteParameters (target);
    }

    // Still a working instance afterwards.
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FALSE (target.isStateA.load());
}

TEST (HostileInput, DamagedSlotBlobsNeverCrash)
{
    ZorAudioProcessor processor;
    juce::MemoryBlock blob;
    testPeer (processor).captureCurrentState (blob);
    juce::Random random (7);

    for (int round = 0; round < rounds (4000); ++round)
    {
        const auto damaged = damagedCopy (blob, random);

        if (processor.isValidSlotState (damaged))
            processor.setSlotState (round % 2, damaged);

        expectFiniteParameters (processor);
    }
}

TEST (HostileInput, DamagedPresetFilesNeverCrash)
{
    ZorAudioProcessor processor;
    ASSERT_NE (processor.presetManager, nullptr);

    const auto folder = juce::File::createTempFile ("zor-hostile");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Damaged.bre");

    int size = 0;
    const auto* data = getEmbeddedResource ("Zorageddon_bre", size);
    ASSERT_NE (data, nullptr);
    const juce::MemoryBlock preset (data, static_cast<size_t> (size));
    juce::Random random (99);

    for (int round = 0; round < rounds (4000); ++round)
    {
        const auto damaged = damagedCopy (preset, random);
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
        processor.presetManager->loadPresetFile (file);
        expectFiniteParameters (processor);
    }

    folder.deleteRecursively();
}

// Each way untrusted XML comes in: the host's state block, a preset file and a
// pasted slot. Before the tag bound, each of these overflowed the stack.
TEST (HostileInput, QuoteTricksCannotNestDeepOnAnyPath)
{
    ZorAudioProcessor processor;
    processor.setCurrentPresetName (0, "Marker");
    const auto before = processor.apvts.copyState().toXmlString();

    const auto folder = juce::File::createTempFile ("zor-quotes");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Quotes.bre");

    const auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    for (const auto& text : hostileQuoteTexts ("ZORStateV1"))
    {
        const auto state = wrapAsBinaryXml (bytesOf (text));
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    for (const auto& text : hostileQuoteTexts ("ZORParamsV1"))
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FALSE (processor.presetManager->loadPresetFile (file));

        const auto blob = wrapAsBinaryXml (bytesOf (text));
        EXPECT_FALSE (processor.isValidSlotState (blob));
        EXPECT_FALSE (processor.setSlotState (1, blob));
    }

    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
    juce::String names[2];
    processor.getCurrentPresetNames (names[0], names[1]);
    EXPECT_EQ (names[0], "Marker");

    folder.deleteRecursively();
}

namespace
{
// The highest resident memory this process has had, in bytes.
size_t peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<size_t> (usage.ru_maxrss) * 1024;
}
} // namespace

// The framework reads an attribute named "base64:..." as binary data and
// allocates the byte count in front of its payload before decoding anything:
// "-1." asks for SIZE_MAX (an exception out of the host's call), "1000000000."
// for a gigabyte. On every path such an attribute is left behind unread, and
// nothing we store or write afterwards carries it.
TEST (HostileInput, BinaryAttributesAreNeverDecoded)
{
    ZorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto folder = juce::File::createTempFile ("zor-binary-attributes");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Binary.bre");

    const auto peakBefore = peakResidentBytes();

    for (const juce::String size : { "-1.", "1000000000.", "3500000." })
    {
        for (const auto& text : { "<ZORParamsV1 base64:x=\"" + size + "\"><PARAM id=\"zorAmount\" value=\"0.1\"/></ZORParamsV1>",
                                  "<ZORParamsV1><PARAM id=\"zorAmount\" value=\"0.1\" base64:x=\"" + size + "\"/></ZORParamsV1>" })
        {
            SCOPED_TRACE (text);
            const auto blob = wrapAsBinaryXml ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

            // Paste.
            EXPECT_TRUE (processor.isValidSlotState (blob));
            EXPECT_TRUE (processor.setSlotState (0, blob));
            EXPECT_TRUE (processor.setSlotState (1, blob));

            // Preset file.
            ASSERT_TRUE (file.replaceWithText (text));
            EXPECT_TRUE (processor.presetManager->loadPresetFile (file));

            // Host state, the blob in both slots.
            juce::XmlElement root ("ZORStateV1");
            root.createNewChildElement ("STATE_A")->addTextElement (blob.toBase64Encoding());
            root.createNewChildElement ("STATE_B")->addTextElement (blob.toBase64Encoding());
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (root, state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

            EXPECT_NEAR (processor.apvts.getParameter (ParamIDs::zorAmount)->convertFrom0to1 (
                             processor.apvts.getParameter (ParamIDs::zorAmount)->getValue()), 0.1f, 1.0e-6f);
        }
    }

    EXPECT_LT (peakResidentBytes() - peakBefore, size_t (64) << 20);

    for (int slot = 0; slot < 2; ++slot)
    {
        juce::MemoryBlock stored;
        ASSERT_TRUE (processor.getSlotState (slot, stored));
        EXPECT_FALSE (stored.toString().contains ("base64")) << "slot " << slot;
    }

    folder.deleteRecursively();
}

// Random names built from the characters that make paths interesting: whatever
// is saved lands inside the User folder, and the factory presets stay as they are.
TEST (HostileInput, RandomPresetNamesStayInsideTheUserFolder)
{
    ZorAudioProcessor processor;
    auto& presets = *processor.presetManager;
    ASSERT_TRUE (presets.userDir.isDirectory());

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto factoryDefault = presets.factoryDir.getChildFile ("Default.bre");
    const auto factoryBytes = factoryDefault.loadFileAsString();
    const auto filesBefore = home.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size();

    const juce::String pieces[] = { "/", "//", ".", "..", "~", "\\", " ", "a", "B", "Factory", "User", "CON",
                                    "nul", ":", "*", "?", "\"", "<", ">", "|", ".bre", "\t", juce::CharPointer_UTF8 ("\xc3\xa4") };
    juce::Random random (4242);
    int saved = 0;

    for (int round = 0; round < rounds (600); ++round)
    {
        juce::String name;
        for (int i = 1 + random.nextInt (8); --i >= 0;)
            name << pieces[random.nextInt (juce::numElementsInArray (pieces))];

        if (presets.saveUserPreset (name).code == PresetResult::ok)
            ++saved;
    }

    EXPECT_GT (saved, 0);
    EXPECT_EQ (factoryDefault.loadFileAsString(), factoryBytes);

    for (const auto& file : home.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        EXPECT_TRUE (file.isAChildOf (presets.factoryDir) || file.isAChildOf (presets.userDir)) << file.getFullPathName();

    const auto userFiles = presets.userDir.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size();
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size(), filesBefore + userFiles);
}

namespace
{
// The same slot text through each way in: a host state (both slots), a paste
// into the active slot, and a preset file.
struct EveryEntryPoint
{
    ZorAudioProcessor processor;
    juce::File file = juce::File::createTempFile ("zor-crafted.bre");

    EveryEntryPoint() { processor.prepareToPlay (48000.0, 256); }
    ~EveryEntryPoint() { file.deleteFile(); }

    static juce::MemoryBlock slotBlob (const juce::String& text)
    {
        return wrapAsBinaryXml ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
    }

    void throughHostState (const juce::String& text)
    {
        juce::XmlElement root ("ZORStateV1");
        root.createNewChildElement ("STATE_A")->addTextElement (slotBlob (text).toBase64Encoding());
        root.createNewChildElement ("STATE_B")->addTextElement (slotBlob (text).toBase64Encoding());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (root, state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    bool throughPaste (const juce::String& text) { return processor.setSlotState (processor.isStateA ? 0 : 1, slotBlob (text)); }

    bool throughPresetFile (const juce::String& text)
    {
        return file.replaceWithText (text) && processor.presetManager->loadPresetFile (file);
    }

    float real (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Everything we would write of the instance now: both slots of the host
    // state and a saved preset.
    juce::String everythingWeWrite()
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        juce::String text;

        for (int slot = 0; slot < 2; ++slot)
        {
            juce::MemoryBlock blob;
            if (processor.getSlotState (slot, blob))
                text << blob.toString();
        }

        const auto saved = file.getSiblingFile ("zor-saved.bre");
        EXPECT_EQ (processor.presetManager->savePreset (saved).code, PresetResult::ok);
        text << saved.loadFileAsString();
        saved.deleteFile();
        return text;
    }
};
} // namespace

// The framework binds a parameter to any child whose "id" names it, whatever
// the child's type; a value reaches a parameter only from its own PARAM, only
// as a finite number and only inside the parameter's range.
TEST (HostileInput, ValuesReachParametersOnlyThroughTheirOwnPARAM)
{
    const auto param = [] (const juce::String& value) { return "<PARAM id=\"zorDriveDb\" value=\"" + value + "\"/>"; };
    const struct
    {
        juce::String child;
        float expectedDrive;
    } cases[] = {
        { "<X id=\"zorDriveDb\" value=\"nan\"/>", 18.0f },
        { "<X id=\"zorDriveDb\" value=\"30\"/>", 18.0f },
        { "<PARAM id=\"zorDriveDb\" value=\"nan\"/>", 18.0f },
        { "<PARAM id=\"zorDriveDb\" value=\"-inf\"/>", 18.0f },
        { "<PARAM id=\"zorDriveDb\" value=\"12dB\"/>", 18.0f },
        { "<PARAM id=\"zorDriveDb\" value=\"1e39\"/>", 36.0f },
        { "<PARAM id=\"zorDriveDb\" value=\"-1e300\"/>", 0.0f },
        { "<PARAM id=\"zorDriveDb\" value=\"-0\"/>", 0.0f },
        { "<PARAM id=\"zorDriveDb\" value=\" 7.5 \"/>", 7.5f },
        // Exponents past 32 bits: infinite (refused, as "1e400" is) or zero.
        { param ("1e4294967297"), 18.0f },
        { param ("-1e4294967297"), 18.0f },
        { param ("3e4294967296000000000000000000001"), 18.0f },
        { param ("5e-4294967295"), 0.0f },
        { param ("1e-4294967297"), 0.0f },
        { param ("2e-4294967296000000000000000000001"), 0.0f },
        { param (long_numbers::oneAndAThousandZerosFarBelowOne()), 0.0f },
        { param (long_numbers::twentyFiveBehindAThousandZeros()), 25.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.child);
        const auto text = juce::String ("<ZORParamsV1 filterOffSentinelsVersion=\"1\"><PARAM id=\"zorAmount\" value=\"0.3\"/>")
                          + c.child + "</ZORParamsV1>";

        for (int path = 0; path < 3; ++path)
        {
            SCOPED_TRACE (path);
            EveryEntryPoint entry;

            if (path == 0)
                entry.throughHostState (text);
            else
                ASSERT_TRUE (path == 1 ? entry.throughPaste (text) : entry.throughPresetFile (text));

            EXPECT_FLOAT_EQ (entry.real (ParamIDs::zorAmount), 0.3f);
            EXPECT_FLOAT_EQ (entry.real (ParamIDs::zorDriveDb), c.expectedDrive);
            expectFiniteParameters (entry.processor);

            const auto written = entry.everythingWeWrite();
            EXPECT_FALSE (written.contains ("<X")) << "a crafted child is carried on";
            EXPECT_FALSE (written.containsIgnoreCase ("nan") || written.containsIgnoreCase ("inf"));
        }
    }
}

// The parser keeps both of two equal attribute names; the value tree reads the
// first, the writer keeps the last. A load applies what a save of it writes.
TEST (HostileInput, RepeatedAttributesLoadAsTheyAreSaved)
{
    for (const auto* child : { "<PARAM id=\"zorDriveDb\" value=\"30.0\" value=\"0.0\"/>",
                               "<PARAM id=\"zorDriveDb\" id=\"zorFreq\" value=\"30.0\"/>" })
    {
        SCOPED_TRACE (child);
        EveryEntryPoint entry;
        const auto text = juce::String ("<ZORParamsV1 filterOffSentinelsVersion=\"1\">") + child + "</ZORParamsV1>";
        ASSERT_TRUE (entry.throughPresetFile (text));
        const auto loaded = entry.real (ParamIDs::zorDriveDb);
        const auto frequency = entry.real (ParamIDs::zorFreq);
        EXPECT_FLOAT_EQ (loaded, 30.0f);

        // Saved and loaded again.
        ASSERT_EQ (entry.processor.presetManager->savePreset (entry.file).code, PresetResult::ok);
        entry.processor.setCurrentPresetName (0, "Other");
        ASSERT_TRUE (entry.processor.presetManager->loadPresetFile (entry.file));
        EXPECT_FLOAT_EQ (entry.real (ParamIDs::zorDriveDb), loaded);
        EXPECT_FLOAT_EQ (entry.real (ParamIDs::zorFreq), frequency);

        // Through the host state, the slot still matches what was loaded.
        juce::MemoryBlock state;
        entry.processor.getStateInformation (state);
        ZorAudioProcessor restored;
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        auto* drive = restored.apvts.getParameter (ParamIDs::zorDriveDb);
        EXPECT_FLOAT_EQ (drive->convertFrom0to1 (drive->getValue()), loaded);
        EXPECT_FALSE (restored.slotDirty[0].load());
    }
}
