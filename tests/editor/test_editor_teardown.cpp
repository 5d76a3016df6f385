// Closing the window at awkward moments, idle cost, and snapshots of the window.
// Run these under AddressSanitizer too (see the README): a use after free shows
// there even where a normal build happens to survive it.
#include "editor_test_support.h"
#include "snapshot_helper.h"

#include <thread>

using namespace editor_test;

namespace
{
class EditorTeardown : public EditorFixture
{
protected:
    /** A click in a window of its own, after the editor has gone: the desktop
        hands it to every global mouse listener still registered. */
    static void clickInAnotherWindow()
    {
        juce::Component other;
        other.setBounds (600, 40, 100, 100);
        other.addToDesktop (0);
        other.setVisible (true);
        pump (20);
        auto* peer = other.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f },
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 50.0f }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 1);
        juce::ModifierKeys::currentModifiers = {};
        pump (50);
    }
};

/** The editor inside a parent that counts how often the window is painted. */
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        lastArea = g.getClipBounds();
    }

    int paints = 0;
    juce::Rectangle<int> lastArea;
};

juce::Colour pixelAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }
} // namespace

TEST_F (EditorTeardown, ClosingWithTheInfoPanelOpenLeavesNoGlobalListener)
{
    clickOn (peer->infoPanelHitbox());
    ASSERT_TRUE (peer->globalMouseCloserActive());

    closeEditor();
    clickInAnotherWindow();
    SUCCEED();
}

TEST_F (EditorTeardown, ClosingMidDragEndsEveryOpenGesture)
{
    GestureRecorder gestures (*processor);

    // Presses on a control, drags, and closes the window while still holding.
    const auto closeWhileDragging = [&] (juce::Component& control, juce::Point<int> pointInControl, const char* parameterId)
    {
        const auto start = editor->getLocalPoint (&control, pointInControl);
        pressAt (start);
        dragTo (start.translated (0, -30));
        ASSERT_EQ (gestures.beginsOf (parameterId), 1) << parameterId;
        closeEditor();
        clickInAnotherWindow();   // the pointer is released somewhere else
        EXPECT_EQ (gestures.endsOf (parameterId), 1) << parameterId;
        openEditor();
    };

    closeWhileDragging (peer->driveKnob(), peer->driveKnob().getLocalBounds().getCentre(), "zorDriveDb");

    const auto track = peer->inputSlider().getGeometry();
    closeWhileDragging (peer->inputSlider(), { peer->inputSlider().getWidth() / 2, track.trackTop + track.trackHeight / 2 }, "inputGain");

    clickOn (peer->extraPanelButton());
    pump (250);
    closeWhileDragging (peer->delayControl(), peer->delayControl().getLocalBounds().getCentre(), "msDelayForPhase");

    EXPECT_TRUE (gestures.allClosed());
}

TEST_F (EditorTeardown, PendingUpdatesAndPostedCallsReachNothingOnceClosed)
{
    clickOn (peer->infoPanelHitbox());
    clickOn (peer->extraPanelButton());
    pump (250);

    // Queue everything the editor posts: an async slot update, the channel
    // button's deferred restyle, the info panel's deferred close, a flash.
    testPeer (*processor).notifyStateChanged();
    parameter ("zorAmount").setValueNotifyingHost (0.2f);
    clickOn (peer->channelMode());
    clickAt ({ 400, 500 });
    pressKey (juce::KeyPress ('c', {}, 'c'));

    closeEditor();
    pump (300);
    clickInAnotherWindow();
    SUCCEED();
}

TEST_F (EditorTeardown, DeletingTheEditorFromAnotherThreadUnregistersItsListeners)
{
    clickOn (peer->infoPanelHitbox());
    ASSERT_TRUE (peer->globalMouseCloserActive());
    peer.reset();

    std::atomic<bool> done { false };
    std::thread host ([this, &done]
    {
        editor.reset();
        done = true;
    });

    // The message thread keeps running, as in a host, so the editor can take its lock.
    while (! done)
        pump (10);
    host.join();

    clickInAnotherWindow();
    SUCCEED();
}

TEST_F (EditorTeardown, TwoEditorsShareOneCalloutLookAndFeelAndOutliveEachOther)
{
    ZorAudioProcessor secondProcessor;
    secondProcessor.prepareToPlay (48000.0, 512);
    auto second = createHostedEditor (secondProcessor);
    ASSERT_NE (second, nullptr);
    second->addToDesktop (0);
    second->setVisible (true);
    ZorEditorTestPeer secondPeer (*second);

    EXPECT_EQ (peer->calloutLookAndFeel(), secondPeer.calloutLookAndFeel());

    closeEditor();

    // The second editor still works after the first has gone.
    second->getPeer()->handleKeyPress (juce::KeyPress ('a', {}, 'a'));
    EXPECT_FALSE (secondProcessor.isStateA.load());
    EXPECT_EQ (secondPeer.activeSlot(), 1);
    EXPECT_NE (secondPeer.calloutLookAndFeel(), nullptr);
    second.reset();
}

TEST (EditorIdleCost, ASettledWindowRepaintsNothingWhileNothingChanges)
{
    ZorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = createHostedEditor (processor);
    ASSERT_NE (editor, nullptr);

    PaintCounter window;
    window.setBounds (40, 40, editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);

    pump (800);   // first paint and every start-up animation settle
    window.paints = 0;

    pump (500);   // about thirty timer ticks with nothing changing
    EXPECT_EQ (window.paints, 0) << "last painted area " << window.lastArea.toString();

    // A real change does repaint.
    processor.apvts.getParameter ("wetPolarity")->setValueNotifyingHost (1.0f);
    pump (100);
    EXPECT_GT (window.paints, 0);

    window.removeChildComponent (editor.get());
    editor.reset();
}

//==============================================================================
TEST_F (EditorTeardown, SnapshotsOfTheWindowInItsStates)
{
    pump (300);
    const auto rest = zor::test::snapshot (*editor, "editor_at_rest");
    ASSERT_TRUE (rest.isValid());

    // The background picture fills the window; the top bar is dark.
    EXPECT_EQ (pixelAt (rest, 5, 5).getAlpha(), 255);
    EXPECT_LT (brightness (pixelAt (rest, 300, 60)), 0.35f);

    setNormalised ("bypassOn", 1.0f);
    tick();
    pump (300);
    const auto bypassed = zor::test::snapshot (*editor, "editor_bypassed");
    // The pedal is dimmed, the preset bar is not.
    EXPECT_LT (brightness (pixelAt (bypassed, 256, 470)), brightness (pixelAt (rest, 256, 470)));
    EXPECT_EQ (pixelAt (bypassed, 140, 30), pixelAt (rest, 140, 30));
    setNormalised ("bypassOn", 0.0f);
    tick();
    pump (300);

    clickOn (peer->infoPanelHitbox());
    pump (300);
    const auto info = zor::test::snapshot (*editor, "editor_info_panel");
    EXPECT_NE (pixelAt (info, 20, 300), pixelAt (rest, 20, 300));
    clickOn (peer->infoPanelHitbox());
    pump (300);

    clickOn (peer->extraPanelButton());
    pump (300);
    const auto extra = zor::test::snapshot (*editor, "editor_extra_panel");
    EXPECT_NE (pixelAt (extra, 480, 400), pixelAt (rest, 480, 400));
    clickOn (peer->extraPanelButton());
    pump (300);

    pressLetter ('c');
    auto& overlay = peer->slotFlashOverlay();
    overlay.tick (overlay.phaseStartMs + 60);   // at the peak of the first flash
    const auto flash = zor::test::snapshot (*editor, "editor_slot_flash");
    const auto b = peer->slotB().getBounds().getCentre();
    EXPECT_NE (pixelAt (flash, b.x - 10, b.y + 10), pixelAt (rest, b.x - 10, b.y + 10));
}
