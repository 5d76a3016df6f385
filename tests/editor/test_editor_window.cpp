// The editor window as a user meets it: where everything is, what it shows at
// start, and how it follows parameters changed by the user or the host.
#include "editor_test_support.h"
#include "framework_assertions.h"
#include "snapshot_helper.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace editor_test;

namespace
{
// Adds nothing to EditorFixture; it only gives these window tests a suite name of their own.
class EditorWindow : public EditorFixture {};

// Maps c's bounds from its parent's coordinates into the editor's, so a child of a panel can be
// compared with a component that sits directly in the editor. c must have a parent.
juce::Rectangle<int> boundsInEditor (juce::Component& editor, juce::Component& c)
{
    return editor.getLocalArea (c.getParentComponent(), c.getBounds());
}

// A child's index is its place in the parent's z-order: a lower index is painted beneath a higher
// one. c must have a parent.
int indexInParent (juce::Component& c)
{
    return c.getParentComponent()->getIndexOfChildComponent (&c);
}
} // namespace

TEST_F (EditorWindow, EveryControlSitsOverItsPartOfThePicture)
{
    // The window has a fixed size of 512 by 528, and every rectangle in the table below assumes
    // it.
    EXPECT_EQ (editor->getWidth(), 512);
    EXPECT_EQ (editor->getHeight(), 528);

    struct Expected { juce::Component* c; juce::Rectangle<int> bounds; };
    // Each rectangle is relative to the component's own parent. For example, the manual button at
    // 56,152 inside the info panel at 8,72 lands at 64,224 in the editor.
    const Expected table[] = {
        { &peer->prevPreset(), { 134, 15, 34, 34 } },
        { &peer->presetName(), { 168, 15, 176, 34 } },
        { &peer->nextPreset(), { 344, 15, 34, 34 } },
        { &peer->slotA(), { 386, 15, 34, 34 } },
        { &peer->slotB(), { 420, 15, 34, 34 } },
        { &peer->extraPanelButton(), { 462, 15, 34, 34 } },
        { &peer->driveKnob(), { 152, 104, 80, 80 } },
        { &peer->amountKnob(), { 280, 104, 80, 80 } },
        { &peer->frequencyKnob(), { 216, 184, 80, 80 } },
        { &peer->led(), { 216, 280, 80, 80 } },
        { &peer->bypassButton(), { 232, 344, 48, 48 } },
        { &peer->inputSlider(), { 38, 162, 60, 266 } },
        { &peer->outputSlider(), { 414, 162, 60, 266 } },
        { &peer->inputMeter(), { 64, 176, 8, 176 } },
        { &peer->outputMeter(), { 440, 176, 8, 176 } },
        { &peer->infoPanelHitbox(), { 16, 0, 128, 64 } },
        { &peer->infoPanel(), { 8, 72, 240, 288 } },
        { &peer->extraPanel(), { 256, 72, 240, 344 } },
        { &peer->bypassOverlay(), { 0, 64, 512, 464 } },
        // Panel children, in their panel's coordinates.
        { &peer->manual(), { 56, 152, 128, 32 } },
        { &peer->shortcuts(), { 56, 232, 128, 32 } },
        { &peer->limiterMode(), { 56, 64, 128, 32 } },
        { &peer->delayControl(), { 124, 104, 60, 32 } },
        { &peer->mixKnob(), { 88, 200, 64, 64 } },
        { &peer->versionLabel(), { 16, 304, 208, 16 } },
    };

    // The control's name goes into the failure message, so a wrong row can be told apart from the
    // others.
    for (const auto& row : table)
        EXPECT_EQ (row.c->getBounds(), row.bounds) << row.c->getName();

    // Each meter lies inside its fader and behind it.
    EXPECT_TRUE (boundsInEditor (*editor, peer->inputSlider()).contains (boundsInEditor (*editor, peer->inputMeter())));
    // Index order means something only between children of one parent. This check holds each meter
    // under its fader, so the fader's thumb is drawn over the meter.
    EXPECT_LT (indexInParent (peer->inputMeter()), indexInParent (peer->inputSlider()));
    EXPECT_LT (indexInParent (peer->outputMeter()), indexInParent (peer->outputSlider()));

    // The cast gives the initializer list a single element type, because the peer's accessors
    // return different component classes.
    for (juce::Component* hidden : { (juce::Component*) &peer->infoPanel(), (juce::Component*) &peer->extraPanel(),
                                     (juce::Component*) &peer->bypassOverlay(), (juce::Component*) &peer->presetFlashOverlay(),
                                     (juce::Component*) &peer->slotFlashOverlay() })
        EXPECT_FALSE (hidden->isVisible());

    // Bottom to top: controls, dimming, info panel, extra panel, preset bar, flashes.
    juce::Component* const stack[] = { &peer->bypassButton(), &peer->bypassOverlay(), &peer->infoPanel(), &peer->extraPanel(),
                                       &peer->prevPreset(), &peer->nextPreset(), &peer->presetName(), &peer->slotA(),
                                       &peer->slotB(), &peer->extraPanelButton(), &peer->presetFlashOverlay(),
                                       &peer->slotFlashOverlay() };
    // Checking each neighbouring pair is enough, because the order is transitive; i names the pair
    // that fails.
    for (size_t i = 1; i < std::size (stack); ++i)
        EXPECT_LT (indexInParent (*stack[i - 1]), indexInParent (*stack[i])) << i;
}

TEST_F (EditorWindow, ShowsTheProcessorsStateAtStart)
{
    // The preset name is shown without its folders and padded with one space on each side, as
    // "User/Bass/Lead" becomes " Lead ".
    EXPECT_EQ (peer->presetName().getButtonText(), " Default ");
    EXPECT_EQ (peer->limiterMode().getButtonText(), "OFF");
    EXPECT_EQ (peer->phase().getButtonText(), "PH 0");
    EXPECT_EQ (peer->filterPlacement().getButtonText(), "FILTERS: PRE");
    EXPECT_EQ (peer->channelMode().getButtonText(), "STEREO");
    EXPECT_EQ (peer->shortcuts().customBackgroundColour, juce::Colour (0xFFD368AC));
    EXPECT_TRUE (peer->shortcuts().getToggleState());
    EXPECT_EQ (peer->versionLabel().getText(), "ZOR v1.3.1");
    EXPECT_TRUE (peer->slotA().active);
    EXPECT_FALSE (peer->slotB().active);
    EXPECT_TRUE (peer->led().isVisible());
    EXPECT_EQ (peer->activeSlot(), 0);
    // The active slot's value cache is already filled when the window opens.
    EXPECT_TRUE (peer->slotHasValues (0));
}

TEST_F (EditorWindow, OpensOnSlotBAndWithBypassOn)
{
    // The editor is closed before the processor changes, so the new editor must read slot B and
    // the bypass in its constructor rather than from a later update.
    closeEditor();
    processor->switchToSlotB();
    setNormalised ("bypassOn", 1.0f);
    openEditor();

    EXPECT_EQ (peer->activeSlot(), 1);
    EXPECT_TRUE (peer->slotB().active);
    EXPECT_FALSE (peer->slotA().active);
    EXPECT_FALSE (peer->led().isVisible());
    EXPECT_TRUE (peer->isBypassDimmed());
    EXPECT_TRUE (peer->bypassOverlay().isVisible());
    // The dimming opens in fadeInHold mode, so it stays shown for as long as bypass is on.
    EXPECT_EQ (peer->bypassOverlay().mode, EphemeralOverlay::fadeInHold);
}

TEST_F (EditorWindow, HostChangesShowOnTheNextTickFromAnyThread)
{
    // From the message thread and from another thread, as automation arrives.
    setNormalised ("wetPolarity", 1.0f);
    // Writes from another thread imitate automation. The join makes sure every write has happened
    // before the tick reads them.
    std::thread automation ([this]
    {
        setNormalised ("filterButton", 1.0f);
        setNormalised ("limiterButton", 1.0f);
        setNormalised ("channelMode", 1.0f);
        setNormalised ("bypassOn", 1.0f);
    });
    automation.join();

    // A single tick is enough to bring all five changes onto the controls, whichever thread set
    // them.
    tick();
    EXPECT_EQ (peer->phase().getButtonText(), "PH 180");
    EXPECT_EQ (peer->filterPlacement().getButtonText(), "FILTERS: POST");
    EXPECT_EQ (peer->limiterMode().getButtonText(), "AGGRO");
    EXPECT_EQ (peer->channelMode().getButtonText(), "DUAL MONO");
    EXPECT_FALSE (peer->led().isVisible());
    EXPECT_TRUE (peer->isBypassDimmed());

    EXPECT_EQ (peer->phase().customBackgroundColour, juce::Colour (0xFFE6E7E8));
    EXPECT_EQ (peer->limiterMode().customTextColour, juce::Colour (0xFF2D2D2D));
    EXPECT_EQ (peer->channelMode().customTextColour, juce::Colour (0xFF000000));

    setNormalised ("bypassOn", 0.0f);
    tick();
    EXPECT_TRUE (peer->led().isVisible());
    EXPECT_FALSE (peer->isBypassDimmed());
}

TEST_F (EditorWindow, LimiterButtonStepsThroughItsModesAsHostGestures)
{
    GestureRecorder gestures (*processor);
    // Starting from 0 (OFF) makes the cycle known: click i sets (i + 1) % 3, so 0 goes to 1
    // (SAFE), 1 to 2 (AGGRO), and 2 back to 0 (OFF).
    setNormalised ("limiterButton", 0.0f);
    tick();

    // The limiter button lives in the extra panel. The 250 ms pump lets the panel open and settle
    // before the first click.
    clickOn (peer->extraPanelButton());
    pump (250);

    const char* const expected[] = { "SAFE", "AGGRO", "OFF" };
    for (int i = 0; i < 3; ++i)
    {
        clickOn (peer->limiterMode());
        EXPECT_EQ (peer->limiterMode().getButtonText(), expected[i]);
        EXPECT_EQ (juce::roundToInt (realValue ("limiterButton")), (i + 1) % 3);
    }

    // Each click is its own begin and end pair, which gives three of each for three clicks.
    EXPECT_EQ (gestures.beginsOf ("limiterButton"), 3);
    EXPECT_EQ (gestures.endsOf ("limiterButton"), 3);
}

TEST_F (EditorWindow, ToggleButtonsInTheExtraPanelFlipTheirParameters)
{
    clickOn (peer->extraPanelButton());
    pump (250);

    clickOn (peer->phase());
    clickOn (peer->filterPlacement());
    clickOn (peer->channelMode());
    // The pump runs deferred restyles, and the tick brings the button texts into step before they
    // are read.
    pump (30);
    tick();

    EXPECT_GT (parameter ("wetPolarity").getValue(), 0.5f);
    EXPECT_GT (parameter ("filterButton").getValue(), 0.5f);
    EXPECT_GT (parameter ("channelMode").getValue(), 0.5f);
    EXPECT_EQ (peer->phase().getButtonText(), "PH 180");
    EXPECT_EQ (peer->channelMode().getButtonText(), "DUAL MONO");
}

TEST_F (EditorWindow, OnAMonoBusTheChannelButtonReadsMonoAndTakesNoClicks)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor->setBusesLayout (mono));
    // The parameter is set after the switch to mono, so the button must keep its toggle state
    // while showing "MONO".
    setNormalised ("channelMode", 1.0f);

    tick();
    EXPECT_EQ (peer->channelMode().getButtonText(), "MONO");
    EXPECT_TRUE (peer->channelMode().getToggleState());   // keeps the parameter's state

    clickOn (peer->extraPanelButton());
    pump (250);
    clickOn (peer->channelMode());
    pump (30);
    // A click on a mono bus changes nothing, and the parameter stays on.
    EXPECT_GT (parameter ("channelMode").getValue(), 0.5f);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (stereo));
    tick();
    // Back on stereo, the parameter is still 1, so the button reads "DUAL MONO" and takes clicks
    // again.
    EXPECT_EQ (peer->channelMode().getButtonText(), "DUAL MONO");
    clickOn (peer->channelMode());
    pump (30);
    EXPECT_LT (parameter ("channelMode").getValue(), 0.5f);
}

TEST_F (EditorWindow, DoubleClickAndAltClickResetEachKnobToItsDefault)
{
    struct Knob { juce::Slider& knob; const char* id; };
    const Knob knobs[] = { { peer->driveKnob(), "zorDriveDb" }, { peer->amountKnob(), "zorAmount" },
                           { peer->frequencyKnob(), "zorFreq" }, { peer->hpfKnob(), "hpfHz" },
                           { peer->mixKnob(), "globalMix" }, { peer->lpfKnob(), "lpfHz" } };

    for (const auto& k : knobs)
    {
        // The small knobs live in the extra panel, which covers two main knobs.
        if (&k.knob == &peer->hpfKnob())
        {
            clickOn (peer->extraPanelButton());
            pump (250);
        }

        auto& p = parameter (k.id);
        const auto centre = editor->getLocalPoint (&k.knob, k.knob.getLocalBounds().getCentre());

        for (int way = 0; way < 2; ++way)
        {
            // This moves the value to the side away from the default. A default of 0.3, for
            // example, gives 0.9. The assert below catches a default that equals the value chosen.
            p.setValueNotifyingHost (p.getDefaultValue() > 0.5f ? 0.1f : 0.9f);
            pump (10);
            ASSERT_NE (p.getValue(), p.getDefaultValue()) << k.id;

            if (way == 0)
                doubleClickAt (centre);
            else
                clickAt (centre, juce::ModifierKeys (juce::ModifierKeys::altModifier));

            pump (10);
            EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-6f) << k.id << (way == 0 ? " double-click" : " alt-click");
            // Waiting past the double-click timeout keeps the next click from being joined to this
            // one as a double click.
            juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 20);   // keep clicks apart
        }
    }
}

TEST_F (EditorWindow, DraggingAKnobIsOneHostGesture)
{
    GestureRecorder gestures (*processor);
    const auto centre = editor->getLocalPoint (&peer->driveKnob(), peer->driveKnob().getLocalBounds().getCentre());
    const auto before = parameter ("zorDriveDb").getValue();

    // An upward drag of 40 pixels raises the knob. The press and release must frame exactly one
    // gesture.
    pressAt (centre);
    dragTo (centre.translated (0, -40));
    releaseAt (centre.translated (0, -40));

    EXPECT_GT (parameter ("zorDriveDb").getValue(), before);
    EXPECT_EQ (gestures.beginsOf ("zorDriveDb"), 1);
    EXPECT_EQ (gestures.endsOf ("zorDriveDb"), 1);
}

TEST_F (EditorWindow, FootswitchTogglesBypass)
{
    clickOn (peer->bypassButton());
    EXPECT_GT (parameter ("bypassOn").getValue(), 0.5f);
    tick();
    EXPECT_FALSE (peer->led().isVisible());
    clickOn (peer->bypassButton());
    EXPECT_LT (parameter ("bypassOn").getValue(), 0.5f);
}

TEST_F (EditorWindow, ShortcutsButtonFlipsTheSwitchAndItsColours)
{
    clickOn (peer->infoPanelHitbox());
    pump (250);
    // Shortcuts start enabled (see ShowsTheProcessorsStateAtStart), so the first click turns them
    // off and the button goes dark.
    clickOn (peer->shortcuts());
    EXPECT_FALSE (processor->uiShortcutsEnabled.load());
    EXPECT_EQ (peer->shortcuts().customBackgroundColour, juce::Colour (0xFF2D2D2D));
    clickOn (peer->shortcuts());
    EXPECT_TRUE (processor->uiShortcutsEnabled.load());
    EXPECT_EQ (peer->shortcuts().customBackgroundColour, juce::Colour (0xFFD368AC));
}

// A VST3 host may send a parameter NaN; the framework's client passes it on and
// tells the parameter's listeners. No control may take it: a slider given NaN
// re-posts its value for as long as the window is open.
TEST_F (EditorWindow, ANaNFromTheHostLeavesEveryControlSettled)
{
    // The framework's parameters take NaN and complain each time it is mapped
    // into their range; that much is the host's doing.
    const FrameworkAssertionLog::ScopedExpectation rangeComplaints ("juce_NormalisableRange.h");

    // Counts every change posted to a slider's Value, which is where a slider that keeps
    // re-posting would show.
    struct ChangeCounter : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++changes; }
        int changes = 0;
    };

    juce::Slider* sliders[] = { &peer->driveKnob(), &peer->amountKnob(), &peer->frequencyKnob(), &peer->hpfKnob(),
                                &peer->mixKnob(), &peer->lpfKnob(), &peer->inputSlider(), &peer->outputSlider() };
    // There is one counter per slider, paired with it by index.
    ChangeCounter counters[std::size (sliders)];

    for (size_t i = 0; i < std::size (sliders); ++i)
        sliders[i]->getValueObject().addListener (&counters[i]);

    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (auto* parameter : processor->getParameters())
    {
        // setValue alone does not tell the listeners. The explicit send delivers NaN to them as
        // the host path does.
        parameter->setValue (nan);
        parameter->sendValueChangedMessageToListeners (nan);
    }

    // Pumping, ticking and pumping again gives both the asynchronous updates and the timer time to
    // run. A slider caught in a loop would keep adding changes over these 400 ms.
    pump (300);
    tick();
    pump (100);

    for (size_t i = 0; i < std::size (sliders); ++i)
    {
        SCOPED_TRACE (sliders[i]->getName());
        EXPECT_TRUE (std::isfinite (sliders[i]->getValue()));
        // Settling may post a value once or twice; more than that counts as a loop.
        EXPECT_LE (counters[i].changes, 2) << "the slider keeps re-posting its value";
        // The counters die with this test while the sliders outlive it, so each listener is
        // removed before that happens.
        sliders[i]->getValueObject().removeListener (&counters[i]);
    }
}
