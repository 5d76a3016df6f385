// The A/B state menu (right click on "A" or "B") and the state clipboard shared by
// every instance in the process.
#include "editor_test_support.h"
#include "snapshot_helper.h"

#include "preset_ui/state_menu.h"

using namespace editor_test;

namespace
{
// Resets under the clipboard's lock every field that writeClipboard sets, because one clipboard
// serves every instance in the test process.
void clearClipboard()
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.stateData.reset();
    clipboard.presetName.clear();
    clipboard.dirty = false;
    clipboard.hasValues = false;
    clipboard.values.clear();
}

// An empty blob leaves stateData reset; every other field is filled in the same way (dirty, 13
// values of 0.25), so the tests below differ only in the blob.
void writeClipboard (const juce::MemoryBlock& blob, const juce::String& name = "User/Pasted")
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.stateData.reset();
    if (! blob.isEmpty())
        clipboard.stateData = blob;
    clipboard.presetName = name;
    clipboard.dirty = true;
    clipboard.hasValues = true;
    clipboard.values.assign (13, 0.25f);
}

/** A press and release in the middle of target, through the window's peer. */
void clickInWindow (juce::Component& window, juce::Component& target)
{
    auto* windowPeer = window.getPeer();
    ASSERT_NE (windowPeer, nullptr);
    const auto position = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();

    // A left-button press and then a release with no buttons, both at the same point;
    // currentModifiers is set first so the handling code sees the same button state as the event.
    for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
    {
        juce::ModifierKeys::currentModifiers = mods;
        windowPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                      juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                      juce::Time::currentTimeMillis());
    }
}

/** A parameter's real value as a slot's state tree holds it. */
float treeValue (const juce::ValueTree& tree, const juce::String& id)
{
    // Only direct children of type PARAM are searched; a missing id fails the test and gives 0.
    for (const auto& child : tree)
        if (child.hasType ("PARAM") && child["id"].toString() == id)
            return (float) child["value"];

    ADD_FAILURE() << "no " << id;
    return 0.0f;
}

class StateMenu : public EditorFixture
{
protected:
    // The clipboard is cleared before the editor is built, so the new editor sees nothing to
    // paste.
    void SetUp() override
    {
        clearClipboard();   // the clipboard lives as long as the test process
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        // The clipboard is cleared only after the pump, so delayed work that runs during it does
        // not leave state for the next test.
        pump (200);   // delayed dismissals and fades run out
        clearClipboard();
    }

    static juce::CallOutBox* boxOf (ZorEditorTestPeer& p) { return dynamic_cast<juce::CallOutBox*> (p.stateCallout()); }
    juce::CallOutBox* box() { return boxOf (*peer); }

    // The menu is the box's first child; null when no box is open or it has no children.
    static juce::Component* menuOf (ZorEditorTestPeer& p)
    {
        auto* b = boxOf (p);
        return b != nullptr && b->getNumChildComponents() > 0 ? b->getChildComponent (0) : nullptr;
    }

    // Null when there is no menu, or when the child at that index is missing or not a BarButton.
    static BarButton* rowOf (ZorEditorTestPeer& p, int index)
    {
        auto* menu = menuOf (p);
        return menu != nullptr ? dynamic_cast<BarButton*> (menu->getChildComponent (index)) : nullptr;
    }

    BarButton* row (int index) { return rowOf (*peer, index); }

    void openMenu (int slot)
    {
        clickOn (slot == 0 ? peer->slotA() : peer->slotB(), {}, true);
        ASSERT_NE (menuOf (*peer), nullptr);
    }

    void choose (int index)
    {
        auto* r = row (index);
        ASSERT_NE (r, nullptr);
        clickOn (*r);
    }

    juce::ValueTree slotTree (ZorAudioProcessor& p, int slot)
    {
        juce::ValueTree tree;
        // A failed read shows up as a test failure, and an empty tree is returned.
        EXPECT_TRUE (p.getSlotStateTree (slot, tree));
        return tree;
    }

    float defaultDrive()
    {
        auto& drive = parameter ("zorDriveDb");
        // The default is stored normalised and is converted to dB here to compare with the tree
        // values.
        return drive.convertFrom0to1 (drive.getDefaultValue());
    }

    BarButton& slotButton (int slot) { return slot == 0 ? peer->slotA() : peer->slotB(); }

    // Copy and reset flash with a 0.3 peak and paste with 0.35, all in white.
    void expectWhiteFlashOver (ZorEditorTestPeer& p, BarButton& button, float peak)
    {
        EXPECT_TRUE (p.slotFlashOverlay().isVisible());
        EXPECT_EQ (p.slotFlashOverlay().getBounds(), button.getBounds());
        EXPECT_EQ (p.slotFlashOverlay().fillColour, juce::Colour (0xFFFFFFFF));
        EXPECT_FLOAT_EQ (p.slotFlashOverlay().peakAlpha, peak);
    }
};

TEST_F (StateMenu, EachSlotHasItsFourRows)
{
    for (const auto& [slot, title] : { std::pair { 0, "Copy A to B" }, std::pair { 1, "Copy B to A" } })
    {
        openMenu (slot);
        EXPECT_EQ (box()->getParentComponent(), editor.get());
        EXPECT_EQ (&box()->getLookAndFeel(), peer->calloutLookAndFeel());
        EXPECT_EQ (menuOf (*peer)->getBounds().getWidth(), 160);
        // Four rows of 32 px: 4 * 32 = 128.
        EXPECT_EQ (menuOf (*peer)->getBounds().getHeight(), 128);

        const juce::StringArray texts { title, "Copy state", "Paste state", "Reset to default" };
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_NE (row (i), nullptr);
            EXPECT_EQ (row (i)->getButtonText(), texts[i]);
            EXPECT_EQ (row (i)->getBounds(), juce::Rectangle<int> (0, i * 32, 160, 32));
        }

        // Nothing was copied in this process yet.
        EXPECT_FALSE (row (2)->isEnabled());
        peer->closeStateMenu();
    }
}

TEST_F (StateMenu, RowsShareWhatHeightThereIs)
{
    openMenu (0);
    // 40 px cannot hold four 32 px rows: the first takes 32, the second the 8 that remain, and the
    // last two get 0.
    menuOf (*peer)->setSize (160, 40);

    const int expected[] { 32, 8, 0, 0 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (row (i)->getHeight(), expected[i]) << i;
}

TEST_F (StateMenu, CopyAToBTakesTheValuesJustSet)
{
    // A knob moved a moment ago: the parameter state has not written it to its tree yet.
    setNormalised ("zorDriveDb", 0.8f);
    const auto drive = realValue ("zorDriveDb");

    openMenu (0);
    choose (0);

    EXPECT_NEAR (treeValue (slotTree (*processor, 1), "zorDriveDb"), drive, 1.0e-3f);
    EXPECT_EQ (peer->stateCallout(), nullptr);

    // B's cache is reloaded and B flashes red twice.
    EXPECT_EQ (peer->slotPresetName (1), peer->slotPresetName (0));
    EXPECT_TRUE (peer->slotHasValues (1));
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotB().getBounds());
    EXPECT_EQ (peer->slotFlashOverlay().fillColour, juce::Colour (0xFFB84444));
    // A red flash that repeats twice marks a copy between slots; copy to the clipboard uses the
    // white flash instead.
    EXPECT_EQ (peer->slotFlashOverlay().repeatsLeft, 2);
}

TEST_F (StateMenu, CopyBToAReplacesTheLiveValues)
{
    setNormalised ("zorDriveDb", 0.3f);
    const auto driveOfB = realValue ("zorDriveDb");
    // B gets drive at 0.3, then A's live value moves to 0.9, so the two slots differ before the
    // copy.
    ASSERT_TRUE (processor->copySlot (0, 1));
    setNormalised ("zorDriveDb", 0.9f);

    openMenu (1);
    choose (0);

    EXPECT_NEAR (realValue ("zorDriveDb"), driveOfB, 1.0e-3f);
    // A stays the active slot, so the copied values become the sound at once.
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotA().getBounds());
    EXPECT_EQ (peer->slotFlashOverlay().fillColour, juce::Colour (0xFFB84444));
}

TEST_F (StateMenu, CopyAndPasteCarryASlotToAnotherInstance)
{
    // Slot A of the first instance: a named, dirty state.
    processor->setSlotInfo (0, "User/Lead", true, true, std::vector<float> (13, 0.5f));
    setNormalised ("zorDriveDb", 0.7f);
    const auto drive = realValue ("zorDriveDb");
    pump();

    openMenu (0);
    choose (1);   // Copy state
    expectWhiteFlashOver (*peer, peer->slotA(), 0.3f);

    // A second instance in the same process, with bypass on.
    auto otherProcessor = std::make_unique<ZorAudioProcessor>();
    // A separate processor and editor in the same process; bypass is turned on first to check that
    // a paste leaves it alone.
    otherProcessor->prepareToPlay (48000.0, 512);
    otherProcessor->apvts.getParameter ("bypassOn")->setValueNotifyingHost (1.0f);
    auto otherEditor = createHostedEditor (*otherProcessor);
    otherEditor->addToDesktop (0);
    otherEditor->setVisible (true);
    ZorEditorTestPeer otherPeer (*otherEditor);
    pump();

    otherPeer.showStateMenu (1, &otherPeer.slotB());
    auto* paste = rowOf (otherPeer, 2);
    ASSERT_NE (paste, nullptr);
    // Enabled because the clipboard is shared across instances and now holds slot A of the first
    // one.
    EXPECT_TRUE (paste->isEnabled());
    clickInWindow (*otherEditor, *paste);

    EXPECT_NEAR (treeValue (slotTree (*otherProcessor, 1), "zorDriveDb"), drive, 1.0e-3f);
    juce::String nameA, nameB;
    otherProcessor->getCurrentPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "User/Lead");
    // The name, dirty flag and baseline all travel with the pasted state.
    EXPECT_TRUE (otherProcessor->slotDirty[1].load());
    EXPECT_TRUE (otherProcessor->slotHasBaseline[1].load());
    EXPECT_EQ (otherPeer.slotPresetName (1), "User/Lead");
    EXPECT_TRUE (otherPeer.slotDirty (1));
    expectWhiteFlashOver (otherPeer, otherPeer.slotB(), 0.35f);
    EXPECT_EQ (otherPeer.stateCallout(), nullptr);
    EXPECT_GT (otherProcessor->apvts.getParameter ("bypassOn")->getValue(), 0.5f);   // bypass stays

    // The editor is destroyed before the processor it was created for.
    otherEditor.reset();
    otherProcessor.reset();
}

TEST_F (StateMenu, ACopyWithoutValuesPastesAsClean)
{
    ASSERT_TRUE (peer->copySlotToClipboard (0));
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        // With no values the paste has no baseline to compare against, so the slot is pasted as
        // clean even though dirty is set.
        clipboard.hasValues = false;
        clipboard.dirty = true;
        clipboard.presetName = "User/Copied";
    }

    ASSERT_TRUE (peer->pasteSlotFromClipboard (1));
    EXPECT_FALSE (processor->slotHasBaseline[1].load());
    EXPECT_FALSE (processor->slotDirty[1].load());
    EXPECT_EQ (peer->slotPresetName (1), "User/Copied");
}

TEST_F (StateMenu, ABlankNameIsCopiedAsTheDefaultPreset)
{
    // A name of only blanks is stored as "Factory/Default" on copy.
    processor->setSlotInfo (1, " \t", false, true, std::vector<float> (13, 0.5f));
    pump();
    ASSERT_TRUE (peer->copySlotToClipboard (1));

    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    EXPECT_EQ (clipboard.presetName, "Factory/Default");
    EXPECT_TRUE (clipboard.hasValues);
    EXPECT_EQ (clipboard.values.size(), 13u);
}

TEST_F (StateMenu, PasteRefusesAnythingButASlotState)
{
    juce::MemoryBlock oversized;
    // 2u << 20 is 2,097,152 zero-filled bytes.
    oversized.setSize (2u << 20, true);
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherPlugInState"), foreign);
    const char garbageBytes[] = "\x01\x02not a slot at all";
    const juce::MemoryBlock garbage (garbageBytes, sizeof (garbageBytes));

    for (const auto& [label, blob] : { std::pair { "empty", juce::MemoryBlock() }, std::pair { "oversized", oversized },
                                       std::pair { "foreign tree", foreign }, std::pair { "garbage", garbage } })
    {
        writeClipboard (blob);
        openMenu (1);
        // Each bad blob disables the paste row, and a direct paste must also fail and leave slot
        // B's name and flash untouched.
        EXPECT_FALSE (row (2)->isEnabled()) << label;
        peer->closeStateMenu();

        EXPECT_FALSE (peer->pasteSlotFromClipboard (1)) << label;
        EXPECT_EQ (peer->slotPresetName (1), "Factory/Default") << label;
        EXPECT_FALSE (peer->slotFlashOverlay().isVisible()) << label;
    }
}

TEST_F (StateMenu, ResetToDefaultOnTheInactiveSlot)
{
    setNormalised ("zorDriveDb", 0.9f);
    // The copy first makes B match A's 0.9 drive, so the reset has a value to change.
    ASSERT_TRUE (processor->copySlot (0, 1));
    processor->setSlotInfo (1, "User/Loud", true, true, std::vector<float> (13, 0.5f));
    const auto liveDrive = realValue ("zorDriveDb");
    pump();

    openMenu (1);
    choose (3);

    EXPECT_NEAR (treeValue (slotTree (*processor, 1), "zorDriveDb"), defaultDrive(), 1.0e-3f);
    EXPECT_EQ (peer->slotPresetName (1), "Factory/Default");
    EXPECT_FALSE (peer->slotDirty (1));
    // B is not the active slot, so resetting it does not touch the live parameters.
    EXPECT_NEAR (realValue ("zorDriveDb"), liveDrive, 1.0e-6f);   // the sound is unchanged
    expectWhiteFlashOver (*peer, peer->slotB(), 0.3f);
}

TEST_F (StateMenu, ASecondMenuReplacesTheFirst)
{
    openMenu (0);
    juce::Component::SafePointer<juce::Component> first (box());

    peer->showStateMenu (1, &peer->slotB());
    ASSERT_NE (box(), nullptr);
    EXPECT_NE (box(), first.getComponent());
    EXPECT_EQ (row (0)->getButtonText(), "Copy B to A");
    // The old box may already be deleted; when it still exists, it must at least be hidden.
    if (first != nullptr)
    {
        EXPECT_FALSE (first->isVisible());
    }
}

TEST_F (StateMenu, AChoiceFadesTheMenuOut)
{
    openMenu (0);
    finishFade (*box());
    juce::Component::SafePointer<juce::Component> opened (box());

    choose (1);
    // The callout pointer and the modal state are cleared at once, while the box is kept hidden
    // for its fade-out until the pump deletes it.
    EXPECT_EQ (peer->stateCallout(), nullptr);
    ASSERT_NE (opened, nullptr);
    EXPECT_FALSE (opened->isVisible());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    pump (200);
    EXPECT_EQ (opened, nullptr);
}

TEST_F (StateMenu, Snapshot)
{
    setNormalised ("zorDriveDb", 0.6f);
    // A copy first, so the Paste state row is drawn enabled in the snapshot.
    ASSERT_TRUE (peer->copySlotToClipboard (0));   // paste enabled

    openMenu (0);
    finishFade (*box());
    const auto image = zor::test::snapshot (*editor, "state_menu_open");

    // The "Copy state" row's resting fill, left of its text.
    auto* copyRow = row (1);
    // (4, 16) is near the left edge of the 32 px copy row, at mid-height, before its text.
    const auto point = editor->getLocalPoint (copyRow, juce::Point<int> (4, 16));
    EXPECT_EQ (image.getPixelAt (point.x, point.y).getARGB(), juce::Colour::fromString ("FF383838").getARGB());
}

//==============================================================================
class StateMenuTeardown : public StateMenu {};

// Closing the editor drops the modal state at once and hides the box, which is deleted only after
// the pump.
TEST_F (StateMenuTeardown, ClosingTheWindowWithTheMenuOpenLeavesNothingBehind)
{
    openMenu (1);
    juce::Component::SafePointer<juce::Component> opened (box());

    closeEditor();

    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    ASSERT_NE (opened, nullptr);
    EXPECT_FALSE (opened->isVisible());
    pump (60);
    EXPECT_EQ (opened, nullptr);
}

TEST_F (StateMenuTeardown, ClosingTheWindowDuringTheFadeOut)
{
    openMenu (0);
    finishFade (*box());
    // Choosing a row starts the fade-out; the editor is closed before the delayed dismissal runs,
    // and nothing modal may remain afterwards.
    choose (1);   // fade-out and delayed dismissal under way

    closeEditor();
    pump (250);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
} // namespace
