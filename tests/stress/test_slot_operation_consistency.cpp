// A host that saves (and now and then restores) on its own thread while the
// user works through the editor must never catch a user operation half done:
// every state it saves holds, in its active slot, the values, name and
// baseline of one preset. And instances made at once on several threads, the
// first of their process, leave the factory presets as shipped.
#include "editor/editor_test_support.h"
#include "processor/dirty_tracking.h"
#include "preset_test_support.h"
#include "slot_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace slot_test;

namespace
{
constexpr int userOperations = 2000;
constexpr int restoreEvery = 8;

// What one factory preset leaves in a slot once loaded.
struct PresetSound
{
    juce::String name;
    std::vector<double> realValues;   // tracked order, as a slot blob stores them
    std::vector<float> baseline;      // tracked order, normalised
};

std::map<juce::String, PresetSound> factorySounds()
{
    ZorAudioProcessor scratch;
    std::map<juce::String, PresetSound> sounds;

    for (const auto& preset : scratch.presetManager->listPresetFiles())
    {
        if (! preset.name.startsWith ("Factory/") || ! scratch.presetManager->loadPresetFile (preset.file, true))
            continue;

        PresetSound sound { preset.name, {}, {} };

        for (const auto* id : Params::trackedParameterIds)
        {
            sound.realValues.push_back (real (scratch, id));
            sound.baseline.push_back (parameter (scratch, id).getValue());
        }

        sounds[preset.name] = sound;
    }

    return sounds;
}

// What a saved state says of its active slot.
struct SavedActiveSlot
{
    juce::String name;
    bool dirty = false;
    juce::StringArray baseline;
    juce::ValueTree state;
};

SavedActiveSlot readActiveSlot (const juce::MemoryBlock& block)
{
    SavedActiveSlot saved;
    const auto root = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (root == nullptr)
        return saved;

    const bool a = root->getStringAttribute ("isStateA") == "1";
    saved.name = root->getStringAttribute (a ? "slotPresetA" : "slotPresetB");
    saved.dirty = root->getStringAttribute (a ? "slotDirtyA" : "slotDirtyB") != "0";
    saved.baseline.addTokens (root->getStringAttribute (a ? "slotBaselineA01" : "slotBaselineB01"), ",", {});

    juce::MemoryBlock blob;

    if (const auto* element = root->getChildByName (a ? "STATE_A" : "STATE_B"))
        if (blob.fromBase64Encoding (element->getAllSubText()))
            saved.state = treeOf (blob);

    return saved;
}

// Empty when the saved slot is one preset, clean; else what does not fit.
juce::String mismatch (const SavedActiveSlot& saved, const std::map<juce::String, PresetSound>& sounds)
{
    const auto found = sounds.find (saved.name);

    if (found == sounds.end())
        return "a name that is no factory preset: " + saved.name;

    const auto& sound = found->second;

    if (saved.dirty)
        return saved.name + " is dirty";

    if (saved.baseline.size() != Params::numTrackedParameters)
        return saved.name + " has no full baseline";

    for (int i = 0; i < Params::numTrackedParameters; ++i)
    {
        const auto* id = Params::trackedParameterIds[(size_t) i];

        if (std::abs (saved.baseline[i].getDoubleValue() - sound.baseline[(size_t) i]) > 1.0e-6)
            return saved.name + ": the baseline of " + id + " is " + saved.baseline[i] + ", not " + juce::String (sound.baseline[(size_t) i]);

        const auto value = paramValueText (saved.state, id).getDoubleValue();

        if (std::abs (value - sound.realValues[(size_t) i]) > 1.0e-4 * std::max (1.0, std::abs (value)))
            return saved.name + ": " + id + " is " + juce::String (value) + ", not " + juce::String (sound.realValues[(size_t) i]);
    }

    return {};
}

// Saves back to back until stopped; every few saves restores an earlier one,
// as a host does for undo.
void saveBackToBack (ZorAudioProcessor& processor, const std::atomic<bool>& stop, std::vector<juce::MemoryBlock>& saved)
{
    for (int call = 1; ! stop.load(); ++call)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        saved.push_back (std::move (block));

        if (call % restoreEvery == 0)
        {
            const auto& earlier = saved[saved.size() / 2];
            processor.setStateInformation (earlier.getData(), (int) earlier.getSize());
        }
    }
}
} // namespace

TEST (SlotOperationConsistency, AHostSaveNeverCatchesAUserOperationHalfDone)
{
    const auto sounds = factorySounds();
    ASSERT_GE (sounds.size(), 4u);

    std::vector<juce::String> names;
    for (const auto& [name, sound] : sounds)
        names.push_back (name);

    ZorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto editor = editor_test::createHostedEditor (processor);
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ZorEditorTestPeer peer (*editor);

    // Both slots start as a preset each.
    peer.applyPresetByName (names[1]);
    peer.switchSlotTo (1);
    peer.applyPresetByName (names[2]);
    editor_test::pump (20);

    std::atomic<bool> stop { false };
    std::vector<juce::MemoryBlock> saved;
    saved.reserve (200000);
    std::thread host (saveBackToBack, std::ref (processor), std::cref (stop), std::ref (saved));

    for (int operation = 0; operation < userOperations; ++operation)
    {
        const int slot = (operation / 7) % 2;

        switch (operation % 7)
        {
            case 0: peer.applyPresetByName (names[(size_t) operation % names.size()]); break;
            case 1: peer.stepPreset (1); break;
            case 2: peer.stepPreset (-1); break;
            case 3: peer.copySlotToClipboard (slot); break;
            case 4: peer.pasteSlotFromClipboard (1 - slot); break;
            case 5: peer.switchSlotTo (1 - processor.getActiveSlot()); break;
            default: peer.copyActiveSlotToOther(); break;
        }

        if (operation % 16 == 0)
            editor_test::pump (1);
    }

    stop = true;
    host.join();
    saved.emplace_back();
    processor.getStateInformation (saved.back());

    int mixed = 0;
    juce::String firstMismatch;

    for (const auto& block : saved)
    {
        const auto problem = mismatch (readActiveSlot (block), sounds);

        if (problem.isNotEmpty() && mixed++ == 0)
            firstMismatch = problem;
    }

    EXPECT_EQ (mixed, 0) << "of " << saved.size() << " saves; the first: " << firstMismatch;
    EXPECT_GT (saved.size(), (size_t) restoreEvery);

    editor.reset();
}

//==============================================================================
namespace
{
// Whether the slot's baseline and the live values read alike, as the dirty
// test compares them.
bool liveMatchesBaseline (ZorAudioProcessor& processor, int slot)
{
    for (int i = 0; i < Params::numTrackedParameters; ++i)
    {
        const auto* id = Params::trackedParameterIds[(size_t) i];

        if (! parameterValuesMatch (processor.apvts, id, processor.slotBaselines[slot][i].load(), parameter (processor, id).getValue()))
            return false;
    }

    return true;
}
} // namespace

// A capture holds the listener back while it reads the values; a host change
// that lands in that moment must still leave the slot marked once it is over.
TEST (BaselineCapture, AHostChangeDuringTheCaptureStillMarksTheSlot)
{
    constexpr int tries = 3000;

    ZorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& amount = parameter (processor, ParamIDs::zorAmount);

    std::atomic<int> requested { 0 }, done { 0 };
    std::thread automation ([&]
    {
        for (int attempt = 1; attempt <= tries; ++attempt)
        {
            while (requested.load() < attempt)
                std::this_thread::yield();

            // A different moment of the capture each time.
            for (volatile int spin = 0; spin < (attempt * 7) % 400; ++spin) {}

            amount.setValueNotifyingHost (attempt % 2 == 0 ? 0.2f : 0.8f);
            done = attempt;
        }
    });

    int unmarked = 0;

    for (int attempt = 1; attempt <= tries; ++attempt)
    {
        const int slot = processor.getActiveSlot();
        requested = attempt;
        processor.captureSlotBaseline (slot);

        while (done.load() < attempt)
            std::this_thread::yield();

        // What the timer does for a change made off the message thread.
        processor.timerCallback();

        if (processor.slotDirty[slot].load() == liveMatchesBaseline (processor, slot))
            ++unmarked;
    }

    automation.join();
    EXPECT_EQ (unmarked, 0) << "of " << tries << " captures";
}

//==============================================================================
namespace
{
constexpr const char* firstInstancesHomeVariable = "ZOR_FIRST_INSTANCES_HOME";
} // namespace

// Runs only as the child of the test below: the first instances of a fresh
// process, made at the same moment on several threads.
TEST (FirstInstancesChild, ConstructProcessorsAtOnce)
{
    const char* home = std::getenv (firstInstancesHomeVariable);

    if (home == nullptr)
        GTEST_SKIP() << "helper for FirstInstances; runs in a child process";

    setenv ("HOME", home, 1);

    // Every thread starts its instance at the same moment.
    constexpr int instances = 4;
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;

    for (int i = 0; i < instances; ++i)
        threads.emplace_back ([&ready]
        {
            ++ready;
            while (ready.load() < instances)
                std::this_thread::yield();

            ZorAudioProcessor processor;
        });

    for (auto& thread : threads)
        thread.join();
}

TEST (FirstInstances, MadeAtOnceLeaveTheFactoryPresetsAsShipped)
{
    for (int run = 0; run < 10; ++run)
    {
        const auto home = juce::File::createTempFile ("first-instances-home");
        ASSERT_TRUE (home.createDirectory().wasOk());

        ASSERT_EQ (preset_test::runSelfTest ("FirstInstancesChild.ConstructProcessorsAtOnce", firstInstancesHomeVariable,
                                             home.getFullPathName()),
                   0);

        const auto factory = preset_test::factoryFolderBelow (home);
        EXPECT_TRUE (preset_test::bytesOf (factory.getChildFile ("Default.bre")) == preset_test::embeddedBytes ("Default_bre"))
            << "run " << run << ": Default.bre is an instance's own save, not the shipped preset";
        EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 14) << run;

        home.deleteRecursively();
    }
}
