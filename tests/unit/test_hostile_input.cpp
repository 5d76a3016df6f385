// Randomly damaged copies of real host states, slot blobs and preset files:
// whatever arrives, the plug-in must neither crash nor let a non-finite value
// reach a parameter. The seeds are fixed, so a failure repeats.
#include "framework_assertions.h"
#include "hostile_xml.h"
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

// Damaged text makes the framework's parser create elements and attributes whose
// names are not valid XML names; it asserts about each one and carries on.
struct ParserComplaintsExpected
{
    FrameworkAssertionLog::ScopedExpectation expectation { "juce_XmlElement.cpp" };
};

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
    const ParserComplaintsExpected parserComplaints;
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
    const ParserComplaintsExpected parserComplaints;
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
    const ParserComplaintsExpected parserComplaints;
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
// for a gigabyte, "3500000." for enough to take the next host state past its
// limit. Text that holds one is not ours, on whichever path it comes in.
TEST (HostileInput, BinaryAttributesAreRefusedOnEveryPath)
{
    ZorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setCurrentPresetName (0, "Marker");
    const auto before = processor.apvts.copyState().toXmlString();

    const auto folder = juce::File::createTempFile ("zor-binary-attributes");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Binary.bre");

    const auto peakBefore = peakResidentBytes();

    for (const juce::String size : { "-1.", "1000000000.", "3500000." })
    {
        for (const auto& text : { "<ZORParamsV1 base64:x=\"" + size + "\"/>",
                                  "<ZORParamsV1><PARAM id=\"zorAmount\" value=\"0.1\" base64:x=\"" + size + "\"/></ZORParamsV1>" })
        {
            SCOPED_TRACE (text);
            const auto blob = wrapAsBinaryXml ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });

            // Paste.
            EXPECT_FALSE (processor.isValidSlotState (blob));
            EXPECT_FALSE (processor.setSlotState (0, blob));
            EXPECT_FALSE (processor.setSlotState (1, blob));

            // Preset file.
            ASSERT_TRUE (file.replaceWithText (text));
            EXPECT_FALSE (processor.presetManager->loadPresetFile (file));

            // Host state, the blob in both slots.
            juce::XmlElement root ("ZORStateV1");
            root.setAttribute ("slotPresetA", "Crafted");
            root.createNewChildElement ("STATE_A")->addTextElement (blob.toBase64Encoding());
            root.createNewChildElement ("STATE_B")->addTextElement (blob.toBase64Encoding());
            juce::MemoryBlock state;
            juce::AudioProcessor::copyXmlToBinary (root, state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
    }

    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
    juce::String names[2];
    processor.getCurrentPresetNames (names[0], names[1]);
    EXPECT_EQ (names[0], "Marker");

    EXPECT_LT (peakResidentBytes() - peakBefore, size_t (64) << 20);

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
