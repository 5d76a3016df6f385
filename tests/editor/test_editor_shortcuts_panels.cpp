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

namespace
{
// The panels fade in linearly over this time.
constexpr double panelFadeMs = 200.0;

// A component keeps its alpha in 8 bits.
constexpr double alphaStep = 1.0 / 255.0;

juce::uint32 now() { return juce::Time::getMillisecondCounter(); }

/** How far a linear panel fade has got after this many milliseconds. */
double fadeDoneAfter (double ms) { return juce::jlimit (0.0, 1.0, ms / panelFadeMs); }

/** The animator's step runs through a private Timer base, which only a C-style
    cast reaches. Tests run the step themselves: the framework's timer thread
    marks the timer due on its own schedule, which on a loaded machine can come
    after the whole fade. */
juce::Timer& timerOf (juce::ComponentAnimator& animator) { return (juce::Timer&) animator; }

/** One step of a panel's fade run by hand: the clock on either side of the step
    and the panel's alpha after it. */
struct FadeStep
{
    juce::uint32 before = 0, after = 0;
    float alpha = 0.0f;

    static FadeStep take (juce::ComponentAnimator& animator, const juce::Component& panel)
    {
        FadeStep step;
        step.before = now();
        timerOf (animator).timerCallback();
        step.after = now();
        step.alpha = panel.getAlpha();
        return step;
    }
};

/** Steps the animator until its fades are over. The step that ends the last one
    also stops its timer, so the next fade's clock starts at its own start and
    not at an earlier step. */
void finishPanelFades (juce::ComponentAnimator& animator)
{
    const auto start = now();
    while (animator.isAnimating())
    {
        juce::Thread::sleep (20);
        const auto stepTime = now();
        timerOf (animator).timerCallback();
        if (stepTime - start > 10000)   // any fade of ours is long over by then
            break;
    }

    if (timerOf (animator).isTimerRunning())
        timerOf (animator).timerCallback();   // with nothing left to fade, a step stops the timer
}

/** How many checks of the running test have failed so far. */
int failureCount()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}
} // namespace

TEST_F (EditorPanels, PanelsFadeInFromTransparentOverAboutTwoHundredMilliseconds)
{
    auto& animator = peer->panelAnimator();

    // The animator moves a fade on by the wall-clock time since its previous
    // step, so a late step jumps ahead, and waiting for a sample to land inside
    // the fade fails on a busy machine. Instead every step is checked against
    // the clock: the fade starts while the click is handled, so after a step
    // taken between `before` and `after` its alpha lies within
    // [(before - clickEnd) / 200, (after - clickStart) / 200], however late the
    // step came. Returns whether a step found the fade under way.
    const auto openAndWatchTheFade = [&] (juce::Component& panel, juce::Component& opener)
    {
        const auto failuresBefore = failureCount();
        finishPanelFades (animator);
        EXPECT_FALSE (animator.isAnimating());
        EXPECT_FALSE (timerOf (animator).isTimerRunning());   // else the fade would count time from an older step

        const auto clickStart = now();
        clickOn (opener);
        const auto clickEnd = now();

        // Nothing has stepped the fade yet.
        EXPECT_TRUE (panel.isVisible());
        EXPECT_LT (panel.getAlpha(), 0.2f);
        EXPECT_TRUE (timerOf (animator).isTimerRunning());   // left alone, the framework steps the fade

        bool sawInBetween = false;
        for (;;)
        {
            juce::Thread::sleep (30);
            const auto step = FadeStep::take (animator, panel);

            // One millisecond either side for the counter's granularity.
            const auto fewestMs = (double) (step.before - clickEnd) - 1.0;
            const auto mostMs = (double) (step.after - clickStart) + 1.0;
            EXPECT_GE (step.alpha, fadeDoneAfter (fewestMs) - alphaStep) << "slower than the clock, " << fewestMs << " ms in";
            EXPECT_LE (step.alpha, fadeDoneAfter (mostMs) + alphaStep) << "faster than the clock, " << mostMs << " ms in";

            // A step surely taken during the fade must find it under way.
            if (fewestMs > 1.0 && mostMs < panelFadeMs - 1.0)
            {
                EXPECT_GT (step.alpha, 0.0f);
                EXPECT_LT (step.alpha, 1.0f);
            }

            sawInBetween = sawInBetween || (step.alpha > 0.0f && step.alpha < 1.0f);

            if (step.alpha >= 1.0f)
            {
                EXPECT_GE (step.after - clickStart, 199u) << "opaque before the fade's time was up";
                break;
            }

            if (fewestMs > 10000.0)
            {
                ADD_FAILURE() << "the panel never became opaque";
                break;
            }

            if (failureCount() > failuresBefore)
                break;   // the first wrong step says it all
        }

        return sawInBetween;
    };

    // Seeing the fade under way needs this thread to run a step within the
    // 200 ms after the fade starts. A machine that stalls it for that long gets
    // another try with the panel closed and reopened. Should every try stall,
    // the test passes on the clock checks alone, which hold for every step
    // taken: a stall must never turn it red.
    const auto checkFadeIn = [&] (const char* name, juce::Component& panel, juce::Component& opener)
    {
        const auto failuresBefore = failureCount();
        bool sawInBetween = false;
        for (int attempt = 0; attempt < 20 && ! sawInBetween && failureCount() == failuresBefore; ++attempt)
        {
            if (attempt > 0)
            {
                clickOn (opener);
                EXPECT_FALSE (panel.isVisible());
            }

            sawInBetween = openAndWatchTheFade (panel, opener);
        }

        if (! sawInBetween)
            RecordProperty (std::string (name) + "FadeOnlySeenAfterItsEnd", "every try stalled");
    };

    checkFadeIn ("infoPanel", peer->infoPanel(), peer->infoPanelHitbox());

    // Closed again, so that its outside-click closer stays out of the next fade.
    clickOn (peer->infoPanelHitbox());
    EXPECT_FALSE (peer->infoPanel().isVisible());

    checkFadeIn ("extraPanel", peer->extraPanel(), peer->extraPanelButton());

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
