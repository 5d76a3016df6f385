// The A/B display: the slot buttons, the preset name with its dirty mark, the
// per-slot cache and the flashes, in step with the processor.
#include "editor_test_support.h"

using namespace editor_test;

namespace
{
class EditorSlots : public EditorFixture {};

// Before the first prepareToPlay slot B is empty and switching to it fails.
class EditorSlotsUnprepared : public EditorFixture
{
protected:
    void prepareProcessor (ZorAudioProcessor&) override {}
};

constexpr int driveIndex = 2;   // zorDriveDb in the tracked order

/** A host state whose active slot A holds "User/Loud" with a loud drive as its
    baseline, as a project saved with that preset would. */
juce::MemoryBlock loudProjectState()
{
    ZorAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    source.apvts.getParameter ("zorDriveDb")->setValueNotifyingHost (0.9f);
    source.setSlotPresetAndBaseline (0, "User/Loud");
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}
} // namespace

TEST_F (EditorSlots, ClickingASlotSwitchesAndFlashesIt)
{
    processor->setCurrentPresetName (1, "User/Bass/Lead");
    clickOn (peer->slotB());

    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_EQ (peer->activeSlot(), 1);
    EXPECT_TRUE (peer->slotB().active);
    EXPECT_FALSE (peer->slotA().active);
    EXPECT_EQ (peer->presetName().getButtonText(), " Lead ");

    auto& flash = peer->slotFlashOverlay();
    EXPECT_TRUE (flash.isVisible());
    EXPECT_EQ (flash.getBounds(), peer->slotB().getBounds());
    EXPECT_EQ (flash.fillColour, juce::Colour (0xFFFFFFFF));
    EXPECT_FLOAT_EQ (flash.peakAlpha, 0.4f);
    EXPECT_FALSE (flash.roundTopLeft);
    EXPECT_TRUE (flash.roundTopRight);

    // Clicking the active slot again flashes and keeps everything.
    clickOn (peer->slotB());
    EXPECT_EQ (peer->activeSlot(), 1);
    EXPECT_EQ (peer->presetName().getButtonText(), " Lead ");
}

TEST_F (EditorSlotsUnprepared, AFailedSwitchLeavesTheDisplayOnTheProcessorsSlot)
{
    clickOn (peer->slotB());
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_EQ (peer->activeSlot(), 0);
    EXPECT_TRUE (peer->slotA().active);
    EXPECT_FALSE (peer->slotB().active);

    pressLetter ('a');
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_EQ (peer->activeSlot(), 0);
    EXPECT_TRUE (peer->slotA().active);
}

TEST_F (EditorSlots, CopyReloadsTheOtherSlotAndAFailedCopyOnlyFlashes)
{
    processor->setCurrentPresetName (0, "User/Mine");
    parameter ("zorDriveDb").setValueNotifyingHost (0.9f);
    pressLetter ('c');

    juce::ValueTree stored;
    ASSERT_TRUE (processor->getSlotStateTree (1, stored));
    EXPECT_NEAR (stored.getChildWithProperty ("id", "zorDriveDb").getProperty ("value").toString().getFloatValue(),
                 parameter ("zorDriveDb").convertFrom0to1 (0.9f), 1.0e-3f);
    EXPECT_EQ (peer->slotPresetName (1), "User/Mine");
    EXPECT_EQ (peer->slotDirty (1), processor->slotDirty[1].load());
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotB().getBounds());
    EXPECT_EQ (peer->slotFlashOverlay().fillColour, juce::Colour (0xFFB84444));

    // A state too large for a slot cannot be copied: B flashes just the same,
    // but the editor does not reload B (it would pick up this new name).
    pump (700);
    processor->setCurrentPresetName (0, "User/Second");
    processor->setCurrentPresetName (1, "User/Not Reloaded");
    processor->apvts.state.setProperty ("oversized", juce::String::repeatedString ("x", 1100 * 1024), nullptr);
    pressLetter ('c');
    processor->apvts.state.removeProperty ("oversized", nullptr);

    EXPECT_TRUE (peer->slotFlashOverlay().isVisible());
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotB().getBounds());
    EXPECT_EQ (peer->slotFlashOverlay().fillColour, juce::Colour (0xFFB84444));
    EXPECT_EQ (peer->slotPresetName (1), "User/Mine");
    juce::String names[2];
    processor->getCurrentPresetNames (names[0], names[1]);
    EXPECT_EQ (names[1], "User/Not Reloaded") << "the copy must have failed";
}

TEST_F (EditorSlots, RedFlashGoesToTheInactiveSlotAndFollowsAcrossPanels)
{
    peer->flashSlotButton (-1);
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotB().getBounds());
    EXPECT_EQ (peer->slotFlashOverlay().repeatsLeft, 2);

    clickOn (peer->slotB());
    peer->flashSlotButton (-1);
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotA().getBounds());

    // A flash on a button inside the info panel draws inside that panel...
    clickOn (peer->infoPanelHitbox());
    peer->flashButtonOverlay (&peer->manual(), 0.4f);
    EXPECT_EQ (peer->slotFlashOverlay().getParentComponent(), &peer->infoPanel());
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->manual().getBounds());

    // ...and the next flash on "A" moves it back to the editor.
    peer->flashSlotButton (0);
    EXPECT_EQ (peer->slotFlashOverlay().getParentComponent(), editor.get());
}

TEST_F (EditorSlots, AHostStateRestoreMovesTheSlotDisplay)
{
    ZorAudioProcessor other;
    other.prepareToPlay (48000.0, 512);
    other.switchToSlotB();
    other.setCurrentPresetName (1, "User/From Host");
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor->setStateInformation (state.getData(), (int) state.getSize());
    pump (60);

    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_EQ (peer->activeSlot(), 1);
    EXPECT_TRUE (peer->slotB().active);
    EXPECT_FALSE (peer->slotA().active);
    EXPECT_EQ (peer->presetName().getButtonText(), " From Host ");
}

// A restore that moves the active slot reaches this window only through its
// asynchronous update. An operation handled before that update must still act
// on the slot the processor has active, not on the one the window last showed.
TEST_F (EditorSlots, AnOperationRightAfterARestoreActsOnTheRestoredActiveSlot)
{
    ZorAudioProcessor host;
    host.prepareToPlay (48000.0, 512);
    host.setCurrentPresetName (0, "User/Kept A");
    host.switchToSlotB();
    auto* drive = host.apvts.getParameter (ParamIDs::zorDriveDb);
    drive->setValueNotifyingHost (drive->convertTo0to1 (3.0f));
    host.setSlotPresetAndBaseline (1, "User/Restored B");
    juce::MemoryBlock state;
    host.getStateInformation (state);

    struct Case
    {
        const char* what;
        std::function<void (ZorEditorTestPeer&)> operation;
        juce::String nameOfB;   // the restored active slot after the operation
        juce::String nameOfA;   // the slot the window still showed
    };

    const Case cases[] = {
        { "load", [] (ZorEditorTestPeer& p) { p.applyPresetByName ("Factory/Bass Grind"); }, "Factory/Bass Grind", "User/Kept A" },
        { "step", [] (ZorEditorTestPeer& p) { p.stepPreset (1); }, {}, "User/Kept A" },
        { "missing name", [] (ZorEditorTestPeer& p) { p.applyPresetByName ("Missing"); }, "Factory/Default", "User/Kept A" },
        { "copy to the other slot", [] (ZorEditorTestPeer& p) { p.copyActiveSlotToOther(); }, "User/Restored B", "User/Restored B" },
    };

    for (const auto& c : cases)
    {
        peer->switchSlotTo (0);
        pump (20);
        ASSERT_EQ (peer->activeSlot(), 0) << c.what;

        processor->setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_EQ (processor->getActiveSlot(), 1) << c.what;
        c.operation (*peer);

        EXPECT_EQ (processor->getActiveSlot(), 1) << c.what;
        EXPECT_EQ (presetNameOf (*processor, 0), c.nameOfA) << c.what;

        if (c.nameOfB.isNotEmpty())
            EXPECT_EQ (presetNameOf (*processor, 1), c.nameOfB) << c.what;
        else
            EXPECT_NE (presetNameOf (*processor, 1), "User/Restored B") << c.what;

        // The active slot's baseline is the live state, and it is clean.
        EXPECT_FALSE (processor->slotDirty[1].load()) << c.what;
        for (int i = 0; i < ZorAudioProcessor::numTrackedParameters; ++i)
            EXPECT_NEAR (processor->slotBaselines[1][i].load(), parameter (Params::trackedParameterIds[(size_t) i]).getValue(), 1.0e-6)
                << c.what << " " << Params::trackedParameterIds[(size_t) i];

        EXPECT_EQ (peer->activeSlot(), 1) << c.what << ": the window follows the slot it acted on";
    }
}

// Hosts restore a project and then release and prepare the audio before their
// message loop runs; the restore must still reach the open window.
TEST_F (EditorSlots, ARestoreFollowedByReleaseAndPrepareStillShowsTheRestoredPreset)
{
    const auto state = loudProjectState();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    processor->releaseResources();
    processor->prepareToPlay (44100.0, 256);
    pump (60);

    EXPECT_EQ (presetNameOf (*processor, 0), "User/Loud");
    EXPECT_EQ (peer->presetName().getButtonText(), " Loud ");
}

TEST_F (EditorSlots, CopyStateAfterARestoreCarriesTheRestoredBaseline)
{
    const auto state = loudProjectState();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    pump (60);
    ASSERT_EQ (peer->presetName().getButtonText(), " Loud ");

    const auto baseline = [this]
    {
        std::vector<float> values;
        for (const auto& value : processor->slotBaselines[0])
            values.push_back (value.load());
        return values;
    };
    const auto restoredBaseline = baseline();

    // Pasted back onto the very same slot, the copy changes nothing.
    ASSERT_TRUE (peer->copySlotToClipboard (0));
    ASSERT_TRUE (peer->pasteSlotFromClipboard (0));
    EXPECT_EQ (baseline(), restoredBaseline);

    // A knob moved away and back finds the slot as it was loaded.
    auto& amount = parameter ("zorAmount");
    const auto amountValue = amount.getValue();
    amount.setValueNotifyingHost (0.1f);
    amount.setValueNotifyingHost (amountValue);
    pump (60);
    tick();

    EXPECT_FALSE (processor->slotDirty[0].load());
    EXPECT_EQ (peer->presetName().getButtonText(), " Loud ");
}

TEST_F (EditorSlots, ADirtySlotShowsItsMark)
{
    parameter ("zorAmount").setValueNotifyingHost (0.95f);
    pump (60);
    tick();
    EXPECT_EQ (peer->presetName().getButtonText(), " Default * ");

    // The inactive slot's mark does not show until the user switches to it.
    processor->setSlotInfo (1, "User/Other", true, true, std::vector<float> (13, 0.0f));
    testPeer (*processor).notifyStateChanged();
    pump (60);
    EXPECT_EQ (peer->presetName().getButtonText(), " Default * ");
}

TEST_F (EditorSlots, ASlotWithoutBaselineShowsItsOwnStoredValues)
{
    closeEditor();
    parameter ("zorDriveDb").setValueNotifyingHost (0.9f);
    juce::MemoryBlock blob;
    ASSERT_TRUE (processor->getSlotState (0, blob));
    ASSERT_TRUE (processor->setSlotState (1, blob));
    processor->setSlotInfo (1, "User/Stored", false, false, {});
    parameter ("zorDriveDb").setValueNotifyingHost (0.2f);
    openEditor();

    ASSERT_TRUE (peer->slotHasValues (1));
    EXPECT_NEAR (peer->slotValue (1, driveIndex), 0.9f, 1.0e-4f);
    EXPECT_EQ (peer->slotPresetName (1), "User/Stored");
}

TEST (EditorFreeFunctions, TreeLookupsSearchDepthFirstAndRejectWhatIsNotANumber)
{
    juce::ValueTree tree ("ROOT");
    juce::ValueTree child ("CHILD");
    child.setProperty ("depth", 2, nullptr);
    child.setProperty ("text", " 1.5 ", nullptr);
    child.setProperty ("empty", "  ", nullptr);
    child.setProperty ("nan", "nan", nullptr);
    child.setProperty ("hugeExponent", "1e4294967297", nullptr);
    child.setProperty ("tinyExponent", "5e-4294967295", nullptr);
    tree.appendChild (child, nullptr);
    tree.setProperty ("top", 1.0, nullptr);

    juce::var found;
    EXPECT_TRUE (findPropertyInTree (tree, "depth", found));
    EXPECT_EQ ((int) found, 2);
    EXPECT_FALSE (findPropertyInTree (tree, "missing", found));

    float value = -1.0f;
    EXPECT_TRUE (readTreeFloat (tree, "top", value));
    EXPECT_FLOAT_EQ (value, 1.0f);
    EXPECT_TRUE (readTreeFloat (tree, "text", value));
    EXPECT_FLOAT_EQ (value, 1.5f);
    value = -1.0f;
    EXPECT_FALSE (readTreeFloat (tree, "empty", value));
    EXPECT_FALSE (readTreeFloat (tree, "nan", value));
    EXPECT_FALSE (readTreeFloat (tree, "hugeExponent", value)) << "infinite";
    EXPECT_FLOAT_EQ (value, -1.0f);
    EXPECT_TRUE (readTreeFloat (tree, "tinyExponent", value));
    EXPECT_EQ (value, 0.0f);
}
