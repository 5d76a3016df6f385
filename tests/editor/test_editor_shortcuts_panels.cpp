// Keyboard shortcuts through real key presses, and the two pop-over panels.
#include "editor_test_support.h"

using namespace editor_test;

namespace
{
class EditorShortcuts : public EditorFixture {};
class EditorPanels : public EditorFixture {};

const juce::KeyPress shiftRight (juce::KeyPress::rightKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0);
const juce::KeyPress shiftLeft (juce::KeyPress::leftKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0);
} // namespace

TEST_F (EditorShortcuts, LettersDriveTheEditor)
{
    GestureRecorder gestures (*processor);

    pressLetter ('i');
    EXPECT_TRUE (peer->extraPanel().isVisible());
    EXPECT_EQ (peer->extraPanelButton().getButtonText(), "-");
    EXPECT_TRUE (peer->extraPanelButton().getToggleState());
    pressLetter ('I', juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (peer->extraPanel().isVisible());
    EXPECT_EQ (peer->extraPanelButton().getButtonText(), "+");

    pressLetter ('a');
    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_EQ (peer->activeSlot(), 1);
    EXPECT_TRUE (peer->slotB().active);
    pressLetter ('A');
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_TRUE (peer->slotA().active);

    pressLetter ('b');
    EXPECT_GT (parameter ("bypassOn").getValue(), 0.5f);
    pressLetter ('b');
    EXPECT_LT (parameter ("bypassOn").getValue(), 0.5f);
    EXPECT_EQ (gestures.beginsOf ("bypassOn"), 2);
    EXPECT_EQ (gestures.endsOf ("bypassOn"), 2);
}

TEST_F (EditorShortcuts, CopyShortcutCopiesTheActiveSlotOntoTheOther)
{
    parameter ("zorDriveDb").setValueNotifyingHost (0.8f);
    pressLetter ('c');

    EXPECT_TRUE (peer->slotFlashOverlay().isVisible());
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->slotB().getBounds());
    EXPECT_EQ (peer->slotFlashOverlay().fillColour, juce::Colour (0xFFB84444));
    EXPECT_EQ (peer->slotFlashOverlay().repeatsLeft, 2);

    // B now holds A's values.
    processor->switchToSlotB();
    EXPECT_NEAR (parameter ("zorDriveDb").getValue(), 0.8f, 1.0e-5f);
}

TEST_F (EditorShortcuts, ShiftArrowsStepThroughThePresets)
{
    pressKey (shiftRight);
    const auto next = peer->slotPresetName (0);
    EXPECT_NE (next, "Factory/Default");
    EXPECT_TRUE (peer->presetFlashOverlay().isVisible());
    EXPECT_EQ (peer->slotFlashOverlay().getBounds(), peer->nextPreset().getBounds());   // flashed like a click

    pressKey (shiftLeft);
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");

    // Without Shift the arrows are not shortcuts.
    pressKey (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
}

TEST_F (EditorShortcuts, ShortcutsSwitchedOffDoNothing)
{
    processor->uiShortcutsEnabled = false;

    auto* listener = peer->keyListener();
    ASSERT_NE (listener, nullptr);
    EXPECT_FALSE (listener->keyPressed (juce::KeyPress ('a', {}, 'a'), editor.get()));

    pressLetter ('a');
    pressLetter ('i');
    pressKey (shiftRight);
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_FALSE (peer->extraPanel().isVisible());
    EXPECT_EQ (peer->slotPresetName (0), "Factory/Default");
}

TEST_F (EditorShortcuts, AFocusedTextFieldKeepsItsLetters)
{
    juce::TextEditor field;
    editor->addAndMakeVisible (field);
    field.setBounds (10, 480, 200, 24);
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (true));

    pressLetter ('a');
    pressLetter ('b');

    EXPECT_EQ (field.getText(), "ab");
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_LT (parameter ("bypassOn").getValue(), 0.5f);
    editor->removeChildComponent (&field);
}

//==============================================================================
TEST_F (EditorPanels, TheLogoOpensTheInfoPanelAndAnOutsideClickClosesItOnce)
{
    clickOn (peer->infoPanelHitbox());
    EXPECT_TRUE (peer->infoPanel().isVisible());
    EXPECT_TRUE (peer->globalMouseCloserActive());

    // A click inside the panel leaves it open.
    clickAt ({ 30, 100 });
    pump (50);
    EXPECT_TRUE (peer->infoPanel().isVisible());

    // A click on the pedal closes it once: the editor and the global listener
    // both see the click, and the panel must not open again.
    clickAt ({ 400, 450 });
    pump (50);
    EXPECT_FALSE (peer->infoPanel().isVisible());
    EXPECT_FALSE (peer->globalMouseCloserActive());

    // Open again; a click on the logo closes it exactly once.
    clickOn (peer->infoPanelHitbox());
    ASSERT_TRUE (peer->infoPanel().isVisible());
    clickOn (peer->infoPanelHitbox());
    pump (50);
    EXPECT_FALSE (peer->infoPanel().isVisible());
}

TEST_F (EditorPanels, PanelsFadeInFromTransparentOverAboutTwoHundredMilliseconds)
{
    for (auto* panel : { &peer->infoPanel(), &peer->extraPanel() })
    {
        const auto start = juce::Time::getMillisecondCounter();
        if (panel == &peer->infoPanel())
            clickOn (peer->infoPanelHitbox());
        else
            clickOn (peer->extraPanelButton());

        EXPECT_TRUE (panel->isVisible());
        EXPECT_LT (panel->getAlpha(), 0.2f);

        // Watch the fade (a slow machine may take longer, never less).
        bool sawInBetween = false;
        while (panel->getAlpha() < 1.0f && juce::Time::getMillisecondCounter() - start < 2000)
        {
            pump (5);
            sawInBetween = sawInBetween || (panel->getAlpha() > 0.05f && panel->getAlpha() < 0.95f);
        }

        EXPECT_TRUE (sawInBetween);
        EXPECT_FLOAT_EQ (panel->getAlpha(), 1.0f);
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, 150u);
    }

    // The "+" button closes the extra panel again.
    EXPECT_EQ (peer->extraPanelButton().getButtonText(), "-");
    clickOn (peer->extraPanelButton());
    EXPECT_FALSE (peer->extraPanel().isVisible());
    EXPECT_EQ (peer->extraPanelButton().getButtonText(), "+");
}

TEST_F (EditorPanels, HidingTheWindowStopsTheTimerAndShowingItRestartsIt)
{
    EXPECT_TRUE (editor->isTimerRunning());
    editor->setVisible (false);
    EXPECT_FALSE (editor->isTimerRunning());

    // A name change while hidden is shown once the window is back.
    processor->setCurrentPresetName (0, "User/Later");
    testPeer (*processor).notifyStateChanged();
    pump (50);
    EXPECT_NE (peer->presetName().getButtonText(), " Later ");

    editor->setVisible (true);
    pump (50);
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (peer->presetName().getButtonText(), " Later ");
}
