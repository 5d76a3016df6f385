// One instance driven from four threads at once, as a host and a user drive it:
// audio blocks, host automation, host state calls every few milliseconds (with
// the states it got back and with damaged or edited ones), and the message
// thread switching, copying, resetting and pasting slots and loading presets.
// Built on its own so that ThreadSanitizer sees every lock it takes (see
// scripts/sanitize.sh); ZOR_STRESS_SECONDS sets how long the threads run.
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"
#include "slot_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace slot_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

double stressSeconds()
{
    const auto seconds = juce::SystemStats::getEnvironmentVariable ("ZOR_STRESS_SECONDS", {}).getDoubleValue();
    return seconds > 0.0 ? seconds : 1.5;
}

void pause (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}

juce::MemoryBlock blockOf (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

std::unique_ptr<juce::XmlElement> stateXmlOf (ZorAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

void setSlotText (juce::XmlElement& root, const char* element, const juce::String& text)
{
    root.getChildByName (element)->getFirstChildElement()->setText (text);
}

juce::String slotText (const juce::XmlElement& root, const char* element)
{
    return root.getChildByName (element)->getAllSubText();
}

// A slot that names the instance, holds values no parameter can take and
// carries elements and attributes we never write: it is still a slot.
juce::String editedSlotText()
{
    juce::ValueTree tree ("ZORParamsV1");
    tree.setProperty ("isStateA", 0, nullptr).setProperty ("presetName", "User/Smuggled", nullptr);

    const std::pair<const char*, const char*> values[] = {
        { ParamIDs::zorDriveDb, "1e9" }, { ParamIDs::zorAmount, "nan" }, { ParamIDs::zorFreq, "-inf" },
        { ParamIDs::hpfHz, "10" },       { ParamIDs::bypassOn, "1" },
    };

    for (const auto& [id, value] : values)
        tree.appendChild (juce::ValueTree ("PARAM").setProperty ("id", id, nullptr).setProperty ("value", value, nullptr), nullptr);

    tree.appendChild (juce::ValueTree ("Extra").setProperty ("n", 1, nullptr), nullptr);
    return blobOf (tree).toBase64Encoding();
}

// Host states made from one the instance wrote: each is either taken whole
// (edited but usable) or refused whole (damaged), so that whatever the host
// thread last restored, both slots hold a state.
std::vector<juce::MemoryBlock> hostStateVariants (const juce::XmlElement& base)
{
    const std::vector<std::function<void (juce::XmlElement&)>> edits {
        // Taken whole.
        [] (juce::XmlElement& e) { e.setAttribute ("isStateA", e.getStringAttribute ("isStateA") == "1" ? "0" : "1"); },
        [] (juce::XmlElement& e)
        {
            const auto a = slotText (e, "STATE_A");
            setSlotText (e, "STATE_A", slotText (e, "STATE_B"));
            setSlotText (e, "STATE_B", a);
        },
        [] (juce::XmlElement& e)
        {
            e.setAttribute ("slotPresetA", "User/Stress");
            e.setAttribute ("slotPresetB", juce::String::repeatedString ("x", 2000));
            e.setAttribute ("uiShortcutsEnabled", "0");
            e.setAttribute ("slotDirtyA", "1");
            e.setAttribute ("slotBaselineA01", "nan,inf,-1,2");
        },
        [] (juce::XmlElement& e) { setSlotText (e, "STATE_A", editedSlotText()); },
        [] (juce::XmlElement& e) { e.setTagName ("zorstatev1"); },
        // Refused whole.
        [] (juce::XmlElement& e)
        {
            setSlotText (e, "STATE_A", "300000000.AAAA");
            setSlotText (e, "STATE_B", "garbage");
        },
        [] (juce::XmlElement& e)
        {
            for (const auto* element : { "STATE_A", "STATE_B" })
                setSlotText (e, element, blobWithTags (257).toBase64Encoding());
        },
        [] (juce::XmlElement& e)
        {
            for (const auto* element : { "STATE_A", "STATE_B" })
                setSlotText (e, element, blobOfText ("<ZORParamsV2/>").toBase64Encoding());
        },
        [] (juce::XmlElement& e) { e.setTagName ("ZORStateV2"); },
    };

    std::vector<juce::MemoryBlock> blocks;

    for (const auto& edit : edits)
    {
        juce::XmlElement edited (base);
        edit (edited);
        blocks.push_back (blockOf (edited));
    }

    const auto whole = blockOf (base);
    blocks.emplace_back (whole.getData(), whole.getSize() / 2);
    const juce::String notWrapped ("<ZORStateV1 isStateA=\"0\"/>");
    blocks.emplace_back (notWrapped.toRawUTF8(), notWrapped.getNumBytesAsUTF8());
    blocks.emplace_back();
    return blocks;
}

// The instance the threads share: prepared, its slots holding different
// sounds, with a host state to edit.
struct StressedInstance
{
    ZorAudioProcessor processor;
    std::vector<juce::File> factoryPresets;

    StressedInstance()
    {
        processor.prepareToPlay (sampleRate, blockSize);
        setReal (processor, ParamIDs::zorAmount, 0.7f);
        processor.switchToSlotB();
        setReal (processor, ParamIDs::zorDriveDb, 30.0f);
        processor.switchToSlotA();

        for (const auto& preset : processor.presetManager->listPresetFiles())
            if (preset.name.startsWith ("Factory/"))
                factoryPresets.push_back (preset.file);
    }
};

//==============================================================================
// The host's threads; each runs until stop is raised.
void runAudio (ZorAudioProcessor& processor, const std::atomic<bool>& stop, std::atomic<int>& blocks, std::atomic<int>& nonFiniteSamples)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    while (! stop.load())
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);
        ++blocks;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    ++nonFiniteSamples;

        std::this_thread::yield();
    }
}

void runAutomation (ZorAudioProcessor& processor, const std::atomic<bool>& stop)
{
    juce::Random random (2);

    while (! stop.load())
    {
        const auto* id = Params::trackedParameterIds[(size_t) random.nextInt (Params::numTrackedParameters)];
        auto& p = parameter (processor, id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (random.nextFloat());
        p.endChangeGesture();
        pause (1);
    }
}

// Restores, in turn, a damaged or edited state and one it got a few calls ago.
void runHostState (ZorAudioProcessor& processor, const std::atomic<bool>& stop, const std::vector<juce::MemoryBlock>& variants,
                   std::atomic<int>& calls)
{
    juce::MemoryBlock got[4];

    for (int call = 0; ! stop.load(); ++call)
    {
        auto& latest = got[call % 4];
        processor.getStateInformation (latest);

        const auto& restored = call % 2 == 0 ? variants[(size_t) (call / 2) % variants.size()] : got[(call + 1) % 4];
        processor.setStateInformation (restored.getData(), (int) restored.getSize());
        ++calls;
        pause (2);
    }
}

//==============================================================================
// What the user does on the message thread, one step after another.
std::vector<std::function<void (int)>> messageThreadSteps (StressedInstance& instance)
{
    auto& processor = instance.processor;

    return {
        [&processor] (int) { processor.switchToSlotB(); },
        [&processor] (int step) { processor.copySlot (step % 2, 1 - step % 2); },
        [&processor] (int) { processor.switchToSlotA(); },
        [&processor] (int) { processor.copyActiveSlotToOther(); },
        [&processor] (int step) { processor.resetSlotToDefault (step % 2); },
        [&processor] (int step)
        {
            // Copy one slot to the clipboard and paste it into the other, as the state menu does.
            ZorAudioProcessor::SlotCopy clipboard;
            const int from = step % 2;

            if (processor.readSlot (from, clipboard))
            {
                // Pasted without a baseline, as a clipboard from an older instance may be.
                clipboard.presetName = "User/Pasted";
                clipboard.dirty = false;
                clipboard.hasBaseline = false;
                processor.writeSlot (1 - from, clipboard);
            }
        },
        [&instance] (int step)
        {
            // A preset chosen in the editor keeps the live bypass; the default one at start-up does not.
            const auto& file = instance.factoryPresets[(size_t) step % instance.factoryPresets.size()];
            const auto preset = instance.processor.presetManager->readPresetFile (file);

            if (preset.has_value())
                instance.processor.runSlotOperation ([&] (int active)
                                                     {
                                                         instance.processor.presetManager->applyPreset (*preset, step % 3 != 0);
                                                         instance.processor.setSlotPresetAndBaseline (active, "Factory/" + file.getFileNameWithoutExtension());
                                                     });
        },
    };
}

//==============================================================================
void expectUsableParameters (ZorAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        const auto value = p->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << p->getName (64) << " " << value;

        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto realValue = ranged->convertFrom0to1 (value);
            EXPECT_TRUE (realValue >= range.start && realValue <= range.end) << p->getName (64) << " " << realValue;
        }
    }
}

bool nearlyEqual (double a, double b)
{
    return std::abs (a - b) <= 1.0e-5 * std::max (1.0, std::abs (a));
}

// The same value for every parameter a slot holds (bypass belongs to the
// instance, not to a slot).
void expectSameSlot (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual, int slot)
{
    const auto expectedTree = treeOf (expected);
    const auto actualTree = treeOf (actual);

    for (const auto* id : Params::trackedParameterIds)
    {
        const auto wanted = paramValueText (expectedTree, id);
        const auto got = paramValueText (actualTree, id);
        EXPECT_TRUE (wanted.isNotEmpty() && nearlyEqual (got.getDoubleValue(), wanted.getDoubleValue()))
            << "slot " << slot << " " << id << ": " << got << " instead of " << wanted;
    }
}

// What a host state carries, read back from a fresh instance.
void expectRestoredInto (ZorAudioProcessor& source, ZorAudioProcessor& restored)
{
    EXPECT_EQ (restored.isStateA.load(), source.isStateA.load());
    EXPECT_EQ (restored.uiShortcutsEnabled.load(), source.uiShortcutsEnabled.load());

    juce::String sourceNames[2], restoredNames[2];
    source.getCurrentPresetNames (sourceNames[0], sourceNames[1]);
    restored.getCurrentPresetNames (restoredNames[0], restoredNames[1]);

    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ (restoredNames[slot], sourceNames[slot]);

        // A restore gives the active slot a baseline when it has none (a
        // pasted slot may come without one).
        const bool hadBaseline = source.slotHasBaseline[slot].load();
        const bool isActive = slot == (source.isStateA.load() ? 0 : 1);
        EXPECT_EQ (restored.slotHasBaseline[slot].load(), hadBaseline || isActive) << slot;

        for (int i = 0; hadBaseline && i < ZorAudioProcessor::numTrackedParameters; ++i)
            EXPECT_NEAR (restored.slotBaselines[slot][i].load(), source.slotBaselines[slot][i].load(), 1.0e-6) << slot << " " << i;

        juce::MemoryBlock expected, actual;
        ASSERT_TRUE (source.getSlotState (slot, expected)) << slot;
        ASSERT_TRUE (restored.getSlotState (slot, actual)) << slot;
        expectSameSlot (expected, actual, slot);
    }

    // Compared as the values they stand for: a switch set to 0.2 by the host is off.
    for (const auto* id : Params::trackedParameterIds)
        EXPECT_TRUE (nearlyEqual (real (restored, id), real (source, id))) << id << ": " << real (restored, id) << " instead of " << real (source, id);
}
} // namespace

TEST (StateThreadStress, FourThreadsLeaveAConsistentInstance)
{
    StressedInstance instance;
    auto& processor = instance.processor;
    ASSERT_FALSE (instance.factoryPresets.empty());

    const auto base = stateXmlOf (processor);
    ASSERT_NE (base, nullptr);
    const auto variants = hostStateVariants (*base);
    const auto steps = messageThreadSteps (instance);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, nonFiniteSamples { 0 }, hostCalls { 0 };
    std::thread audio (runAudio, std::ref (processor), std::cref (stop), std::ref (blocks), std::ref (nonFiniteSamples));
    std::thread automation (runAutomation, std::ref (processor), std::cref (stop));
    std::thread host (runHostState, std::ref (processor), std::cref (stop), std::cref (variants), std::ref (hostCalls));

    // The message thread also delivers the processor's timer and change messages between steps.
    const auto end = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;
    int stepsTaken = 0;

    for (; juce::Time::getMillisecondCounterHiRes() < end; ++stepsTaken)
    {
        steps[(size_t) stepsTaken % steps.size()] (stepsTaken / (int) steps.size());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop = true;
    audio.join();
    automation.join();
    host.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Every step, every host state variant and some audio ran while the others did.
    EXPECT_GE (stepsTaken, (int) steps.size());
    EXPECT_GE (hostCalls.load(), 2 * (int) variants.size());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFiniteSamples.load(), 0);
    expectUsableParameters (processor);

    for (int slot = 0; slot < 2; ++slot)
    {
        juce::MemoryBlock blob;
        EXPECT_TRUE (processor.getSlotState (slot, blob)) << "slot " << slot;
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ZorAudioProcessor fresh;
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    expectUsableParameters (fresh);
    expectRestoredInto (processor, fresh);
}
