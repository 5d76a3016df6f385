// Structured mutations of our own host states, slots and presets, each sent
// through every way in from outside. Whatever comes in, nothing throws, every
// parameter stays finite and inside its range, a slot that was taken reads
// back and survives a save and restore, and the instance still answers. The
// seed is fixed, so a failure repeats.
#include "hostile_xml.h"
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"
#include "slot_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using slot_test::blobOfText;

namespace
{
// Rounds per run; ZOR_MUTATION_ROUNDS raises it for a longer local run.
int mutationRounds()
{
    const auto requested = juce::SystemStats::getEnvironmentVariable ("ZOR_MUTATION_ROUNDS", {}).getIntValue();
    return requested > 0 ? requested : 1000;
}

const char* const parameterIds[] = { ParamIDs::zorDriveDb, ParamIDs::zorAmount, ParamIDs::hpfHz, ParamIDs::lpfHz,
                                     ParamIDs::bypassOn, ParamIDs::globalMix, "unknown" };
const char* const hostileValues[] = { "nan", "inf", "-inf", "-0", "1e39", "-1e39", "text", "", "&#233;", "0x10", " 3 " };
const char* const hostileNames[] = { "User/A", "User/\xc3\xa9", "&#x1F3B8;", "&#x400000;", "&#xD800;", "a & b", "&#9;&#9;" };

// An exponent with more digits than a machine word holds: often 2^32 times a
// count plus a small part (so an exponent kept in 32 bits wraps to the small
// part), or a small exponent behind dozens of zeros, or dozens of any digits.
juce::String longExponent (juce::Random& random)
{
    switch (random.nextInt (3))
    {
        case 0:
            return juce::String ((1 + random.nextInt (1000)) * juce::int64 { 4294967296 } + random.nextInt (400));
        case 1:
            return juce::String::repeatedString ("0", 30 + random.nextInt (30)) + juce::String (random.nextInt (400));
        default:
        {
            juce::String digits;
            for (int i = 30 + random.nextInt (30); --i >= 0;)
                digits << random.nextInt (10);
            return digits;
        }
    }
}

juce::String longExponentNumber (juce::Random& random)
{
    return juce::String (random.nextBool() ? "-" : "") + juce::String (random.nextInt (100)) + "." + juce::String (random.nextInt (1000))
           + "e" + (random.nextBool() ? "-" : "") + longExponent (random);
}

juce::XmlElement* randomElement (juce::XmlElement& root, juce::Random& random)
{
    const auto count = root.getNumChildElements();
    return count == 0 || random.nextInt (4) == 0 ? &root : root.getChildElement (random.nextInt (count));
}

template <typename T, size_t n>
const T& pick (const T (&items)[n], juce::Random& random)
{
    return items[(size_t) random.nextInt ((int) n)];
}

// One change to the XML or to its text; the table of what a crafted document can do.
using Mutation = std::function<void (juce::XmlElement& root, juce::String& text, juce::Random& random)>;

const Mutation mutations[] = {
    // A child renamed, so a value may be bound through an element of another type.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    { randomElement (root, random)->setTagName (random.nextBool() ? "X" : "PARAM"); },
    // A child duplicated.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    {
        if (auto* child = root.getChildElement (random.nextInt (juce::jmax (1, root.getNumChildElements()))))
            root.addChildElement (new juce::XmlElement (*child));
    },
    // An id moved onto another element.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    { randomElement (root, random)->setAttribute ("id", pick (parameterIds, random)); },
    // A value replaced.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    { randomElement (root, random)->setAttribute ("value", pick (hostileValues, random)); },
    // Root attributes a host state or a slot reads, given odd values.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    {
        const char* const names[] = { "isStateA", "slotPresetA", "slotPresetB", "slotDirtyA", "slotHasBaselineB",
                                      "slotBaselineA01", "filterOffSentinelsVersion", "presetName" };
        root.setAttribute (pick (names, random), random.nextBool() ? juce::String (pick (hostileValues, random))
                                                                    : juce::String (juce::CharPointer_UTF8 (pick (hostileNames, random))));
    },
    // A name far past any preset name's length.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    { root.setAttribute (random.nextBool() ? "slotPresetA" : "slotPresetB", juce::String::repeatedString ("\xc3\xa9", 5000)); },
    // A value or a slot's baseline written with an exponent longer than a machine word.
    [] (juce::XmlElement& root, juce::String&, juce::Random& random)
    {
        const auto number = longExponentNumber (random);
        if (random.nextBool())
            randomElement (root, random)->setAttribute ("value", number);
        else
            root.setAttribute (random.nextBool() ? "slotBaselineA01" : "slotBaselineB01", number + "," + longExponentNumber (random));
    },
    // Attributes added by the thousand to an element, "base64:" among them
    // (written into the text: the framework's own setter looks for each name
    // among those already there).
    [] (juce::XmlElement&, juce::String& text, juce::Random& random)
    {
        const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), " ");
        if (at < 0)
            return;

        const auto count = random.nextInt (4) == 0 ? 20000 : 1 + random.nextInt (2000);
        juce::MemoryOutputStream attributes;
        for (int i = 0; i < count; ++i)
            attributes << (i % 97 == 0 ? " base64:a" : " a") << i << "=\"" << (i % 13 == 0 ? "-1." : "v") << "\"";
        text = text.substring (0, at) + attributes.toString() + text.substring (at);
    },
    // An attribute repeated in the text, as the parser keeps both.
    [] (juce::XmlElement&, juce::String& text, juce::Random& random)
    {
        const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "<PARAM ");
        if (at >= 0)
            text = text.substring (0, at + 7) + "value=\"" + pick (hostileValues, random) + "\" id=\"" + pick (parameterIds, random)
                   + "\" " + text.substring (at + 7);
    },
    // References written into the text, good and bad.
    [] (juce::XmlElement&, juce::String& text, juce::Random& random)
    {
        const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "=\"");
        if (at >= 0)
            text = text.substring (0, at + 2) + juce::String (juce::CharPointer_UTF8 (pick (hostileNames, random))) + text.substring (at + 2);
    },
    // Bytes cut.
    [] (juce::XmlElement&, juce::String& text, juce::Random& random)
    {
        const auto at = random.nextInt (juce::jmax (1, text.length()));
        text = text.substring (0, at) + text.substring (at + random.nextInt (64));
    },
    // Attribute and element names no document has used before in this process,
    // by the tens of thousands, each sorting ahead of all before it: the shape
    // that makes a process-wide sorted pool of names move every entry it holds.
    [] (juce::XmlElement&, juce::String& text, juce::Random& random)
    {
        const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), " ");
        if (at < 0)
            return;

        juce::MemoryOutputStream attributes;
        for (int i = random.nextInt (4) == 0 ? 80000 : 1 + random.nextInt (5000); --i >= 0;)
            attributes << " " << freshXmlName() << "=\"\"";
        text = text.substring (0, at) + attributes.toString() + text.substring (at);

        const auto end = text.lastIndexOf ("</");
        if (end > 0)
        {
            juce::MemoryOutputStream elements;
            for (int i = random.nextInt (200); --i >= 0;)
                elements << "<" << freshXmlName() << "/>";
            text = text.substring (0, end) + elements.toString() + text.substring (end);
        }
    },
    // Bytes repeated.
    [] (juce::XmlElement&, juce::String& text, juce::Random& random)
    {
        const auto at = random.nextInt (juce::jmax (1, text.length()));
        const auto span = text.substring (at, at + 1 + random.nextInt (128));
        text = text.substring (0, at) + juce::String::repeatedString (span, 1 + random.nextInt (200)) + text.substring (at);
    },
};

constexpr int firstTextualMutation = 7;

// A copy of the document with a few mutations: structural ones on the element,
// then textual ones on its text.
juce::String mutant (const juce::XmlElement& original, juce::Random& random)
{
    juce::XmlElement root (original);
    std::vector<const Mutation*> textual;

    for (int changes = 1 + random.nextInt (3); --changes >= 0;)
    {
        const auto index = random.nextInt ((int) std::size (mutations));
        if (index >= firstTextualMutation)
            textual.push_back (&mutations[index]);
        else
        {
            juce::String unused;
            mutations[index] (root, unused, random);
        }
    }

    auto text = root.toString (juce::XmlElement::TextFormat().singleLine());
    for (const auto* mutation : textual)
    {
        juce::XmlElement unused ("unused");
        (*mutation) (unused, text, random);
    }

    return text;
}

void expectParametersInRange (ZorAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        const auto normalised = p->getValue();
        ASSERT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f) << p->getName (64) << " " << normalised;

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto real = ranged->convertFrom0to1 (normalised);
            ASSERT_TRUE (real >= range.start && real <= range.end) << ranged->paramID << " " << real;
        }
    }
}

// The instance still takes a host state, writes one and processes audio.
void expectStillAnswers (ZorAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.1f * std::sin (0.2f * (float) i));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}

// What the instance writes now comes back whole in a fresh restore: the
// slots it holds read back, and the live values are the same.
void expectSurvivesSaveAndRestore (ZorAudioProcessor& processor, ZorAudioProcessor& restored)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_LE (state.getSize(), 4194304u);
    restored.setStateInformation (state.getData(), (int) state.getSize());

    for (int slot = 0; slot < 2; ++slot)
    {
        juce::MemoryBlock blob;
        if (processor.getSlotState (slot, blob))
        {
            juce::MemoryBlock restoredBlob;
            EXPECT_TRUE (restored.getSlotState (slot, restoredBlob)) << "slot " << slot;
        }
    }

    juce::String names[2], restoredNames[2];
    processor.getCurrentPresetNames (names[0], names[1]);
    restored.getCurrentPresetNames (restoredNames[0], restoredNames[1]);
    EXPECT_EQ (names[0], restoredNames[0]);
    EXPECT_EQ (names[1], restoredNames[1]);

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged != nullptr && ranged->paramID != ParamIDs::bypassOn)
        {
            EXPECT_NEAR (p->getValue(), restored.apvts.getParameter (ranged->paramID)->getValue(), 1.0e-6f) << ranged->paramID;
        }
    }
}
} // namespace

TEST (StateMutations, EveryEntryPointHoldsForEveryMutant)
{

    ZorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.setCurrentPresetNames ("User/Lead", juce::String (juce::CharPointer_UTF8 ("User/B\xc3\xa4ss")));

    juce::MemoryBlock state, slot;
    processor.getStateInformation (state);
    ASSERT_TRUE (processor.getSlotState (0, slot));
    const auto stateXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto slotXml = juce::AudioProcessor::getXmlFromBinary (slot.getData(), (int) slot.getSize());
    ASSERT_NE (stateXml, nullptr);
    ASSERT_NE (slotXml, nullptr);

    juce::XmlElement presetXml (*slotXml);
    presetXml.setAttribute ("presetName", "Mine");

    const auto presetFile = juce::File::createTempFile ("zor-mutant.bre");
    ZorAudioProcessor restored;
    juce::Random random (20261213);

    for (int round = 0; round < mutationRounds(); ++round)
    {
        SCOPED_TRACE (round);

        // A slot's text: paste check and paste into either slot, and a host
        // state carrying it in both slots.
        const auto slotText = mutant (*slotXml, random);
        const auto blob = blobOfText (slotText);
        const auto valid = processor.isValidSlotState (blob);
        const auto target = random.nextInt (2);
        ASSERT_NO_THROW ({
            EXPECT_EQ (processor.setSlotState (target, blob), valid);
        });
        expectParametersInRange (processor);

        if (valid)
        {
            juce::MemoryBlock readBack;
            EXPECT_TRUE (processor.getSlotState (target, readBack));
        }

        // A whole host state.
        auto hostRoot = juce::XmlElement (*stateXml);
        if (random.nextBool())
        {
            hostRoot.getChildByName ("STATE_A")->deleteAllTextElements();
            hostRoot.getChildByName ("STATE_A")->addTextElement (blob.toBase64Encoding());
        }
        const auto hostBlock = blobOfText (mutant (hostRoot, random));
        ASSERT_NO_THROW (processor.setStateInformation (hostBlock.getData(), (int) hostBlock.getSize()));
        expectParametersInRange (processor);

        // A preset file.
        ASSERT_TRUE (presetFile.replaceWithText (mutant (presetXml, random), false, false, nullptr));
        ASSERT_NO_THROW (processor.presetManager->loadPresetFile (presetFile));
        expectParametersInRange (processor);

        if (round % 10 == 0)
        {
            expectSurvivesSaveAndRestore (processor, restored);
            expectStillAnswers (processor);
        }

        if (HasFatalFailure() || HasFailure())
            break;
    }

    expectSurvivesSaveAndRestore (processor, restored);
    expectStillAnswers (processor);
    presetFile.deleteFile();
}
