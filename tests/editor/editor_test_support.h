#pragma once

// Editor tests run a real processor and its editor in a desktop window under
// xvfb: clicks and key presses go through the window's peer, as a user's would.
#include "editor/plugin_editor.h"
#include "processor_test_peer.h"
#include "processor/plugin_processor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

/** Reaches the editor's private members, so tests can find its children and read
    the slot cache without widening the editor's public surface. */
class ZorEditorTestPeer
{
public:
    explicit ZorEditorTestPeer (ZorAudioProcessorEditor& e) : editor (e) {}

    ZorAudioProcessorEditor& editor;

    BarButton& presetName() { return editor.presetNameButton; }
    BarButton& prevPreset() { return editor.prevPresetButton; }
    BarButton& nextPreset() { return editor.nextPresetButton; }
    BarButton& slotA() { return editor.slotAButton; }
    BarButton& slotB() { return editor.slotBButton; }
    BarButton& extraPanelButton() { return editor.extraPanelButton; }
    BarButton& channelMode() { return editor.channelModeButton; }
    BarButton& limiterMode() { return editor.limiterModeButton; }
    BarButton& phase() { return editor.phaseButton; }
    BarButton& filterPlacement() { return editor.filterPlacementButton; }
    BarButton& manual() { return editor.manualButton; }
    BarButton& website() { return editor.websiteButton; }
    BarButton& shortcuts() { return editor.shortcutsButton; }
    InteractiveSlider& driveKnob() { return editor.driveKnob; }
    InteractiveSlider& amountKnob() { return editor.amountKnob; }
    InteractiveSlider& frequencyKnob() { return editor.frequencyKnob; }
    InteractiveSlider& hpfKnob() { return editor.hpfKnob; }
    InteractiveSlider& mixKnob() { return editor.mixKnob; }
    InteractiveSlider& lpfKnob() { return editor.lpfKnob; }
    IOVerticalSlider& inputSlider() { return editor.inputSlider; }
    IOVerticalSlider& outputSlider() { return editor.outputSlider; }
    SimpleVUMeter& inputMeter() { return editor.inputMeter; }
    SimpleVUMeter& outputMeter() { return editor.outputMeter; }
    MsDelayForPhaseControl& delayControl() { return editor.delayControl; }
    ToggleImageButton& bypassButton() { return editor.bypassButton; }
    juce::ImageComponent& led() { return editor.ledImageComponent; }
    InfoPanel& infoPanel() { return editor.infoPanel; }
    InfoPanel& extraPanel() { return editor.extraPanel; }
    BrevokPanelToggleHitboxButton& infoPanelHitbox() { return editor.infoPanelHitbox; }
    juce::ComponentAnimator& panelAnimator() { return editor.panelAnimator; }
    EphemeralOverlay& bypassOverlay() { return editor.bypassOverlay; }
    EphemeralOverlay& presetFlashOverlay() { return editor.presetFlashOverlay; }
    EphemeralOverlay& slotFlashOverlay() { return editor.slotFlashOverlay; }
    juce::Label& versionLabel() { return editor.versionLabel; }

    int activeSlot() const { return editor.activeSlot; }
    const juce::String& slotPresetName (int slot) const { return editor.slotPresetNames[slot]; }
    bool slotDirty (int slot) const { return editor.slotDirty[slot]; }
    bool slotHasValues (int slot) const { return editor.slotHasValues[slot]; }
    float slotValue (int slot, int index) const { return editor.slotValues[slot][index]; }
    bool globalMouseCloserActive() const { return editor.globalMouseCloserActive; }
    bool isBypassDimmed() const { return editor.bypassDimmed; }
    int dialogOverlayCount() const { return editor.dialogOverlayCount; }
    const std::vector<PresetEntry>& presetList() const { return editor.presetList; }
    TransparentCalloutLookAndFeel* calloutLookAndFeel() const { return editor.calloutLookAndFeel.get(); }
    juce::Component* presetCallout() const { return editor.presetCallout.getComponent(); }
    juce::Component* stateCallout() const { return editor.stateCallout.getComponent(); }

    juce::KeyListener* keyListener() const { return editor.keyListener.get(); }

    juce::Component* topDialog() const { return editor.topDialogOverlay.getComponent(); }
    size_t dialogStackSize() const { return editor.dialogOverlays.size(); }
    bool presetListValid() const { return editor.presetListValid; }
    void askPresetNameAndSave() { editor.askPresetNameAndSave(); }
    void askDeletePreset() { editor.askDeletePreset(); }
    void setSlotPresetName (int slot, const juce::String& name) { editor.slotPresetNames[slot] = name; }

    void timerTick() { editor.timerCallback(); }
    void applyPresetByName (const juce::String& name) { editor.applyPresetByName (name); }
    void stepPreset (int direction) { editor.stepPreset (direction); }
    void switchSlotTo (int slot) { editor.switchSlotTo (slot); }
    void copyActiveSlotToOther()
    {
        editor.handleCommandMessage (static_cast<int> (ZorAudioProcessorEditor::ShortcutCommand::copySlotToOther));
    }
    void rebuildPresetList() { editor.rebuildPresetList(); }
    PresetFolderGroups groupPresetsByFolder() const { return editor.groupPresetsByFolder(); }
    juce::String getFallbackPresetName() { return editor.getFallbackPresetName(); }
    void flashSlotButton (int slot) { editor.flashSlotButton (slot); }
    void flashButtonOverlay (juce::Component* c, float peak) { editor.flashButtonOverlay (c, peak); }

    void closePresetMenu() { editor.closePresetMenu(); }
    void showStateMenu (int slot, juce::Component* anchor) { editor.showStateMenu (slot, anchor); }
    void closeStateMenu() { editor.closeStateMenu(); }
    bool copySlotToClipboard (int slot) { return editor.copySlotToClipboard (slot); }
    bool pasteSlotFromClipboard (int slot) { return editor.pasteSlotFromClipboard (slot); }
    const std::map<juce::String, bool>& presetFolderExpanded() const { return editor.presetFolderExpanded; }

    /** Stands in for the preset folders: the menu lists exactly these entries. */
    void setPresetList (std::vector<PresetEntry> entries)
    {
        editor.presetList = std::move (entries);
        editor.presetListValid = true;
    }
};

namespace editor_test
{
/** Deletes an editor as a host's plug-in client does: the processor hears first
    that its editor goes. */
struct HostEditorDeleter
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        if (editor == nullptr)
            return;

        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }
};

template <typename EditorType = ZorAudioProcessorEditor>
using HostedEditor = std::unique_ptr<EditorType, HostEditorDeleter>;

/** The processor's editor, created as a host creates it. */
inline HostedEditor<> createHostedEditor (juce::AudioProcessor& processor)
{
    auto* editor = processor.createEditorIfNeeded();
    auto* zorEditor = dynamic_cast<ZorAudioProcessorEditor*> (editor);

    if (zorEditor == nullptr)
        HostEditorDeleter() (editor);

    return HostedEditor<> (zorEditor);
}

/** The processor's preset name of a slot, as the host state would store it. */
inline juce::String presetNameOf (ZorAudioProcessor& processor, int slot)
{
    juce::String names[2];
    processor.getCurrentPresetNames (names[0], names[1]);
    return names[slot];
}

/** Lets posted calls, async updates and timers run for a while. */
inline void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Ends a running fade of a component the way the desktop's animator does at its
    end. Tests finish fades rather than wait for them: a test process whose window
    loses the keyboard focus to another test's window counts as in the background,
    and the framework then closes its call-out boxes within 200 ms. */
inline void finishFade (juce::Component& c)
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&c, true);
}

/** Counts begin and end of change gestures per parameter, as a host sees them. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int index, bool starting) override
    {
        const juce::ScopedLock lock (mutex);
        auto id = juce::String();
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            id = withId->paramID;
        (starting ? begins : ends)[id]++;
    }

    int beginsOf (const juce::String& id) const { const juce::ScopedLock lock (mutex); auto it = begins.find (id); return it == begins.end() ? 0 : it->second; }
    int endsOf (const juce::String& id) const   { const juce::ScopedLock lock (mutex); auto it = ends.find (id); return it == ends.end() ? 0 : it->second; }

    /** Every gesture that began has ended. */
    bool allClosed() const
    {
        const juce::ScopedLock lock (mutex);
        for (auto& [id, count] : begins)
            if (endsOf (id) != count)
                return false;
        return true;
    }

    juce::AudioProcessor& processor;
    juce::CriticalSection mutex;
    std::map<juce::String, int> begins, ends;
};

/** A processor prepared for stereo playback and its editor open in a desktop window. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override { openEditor(); }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    virtual void prepareProcessor (ZorAudioProcessor& p) { p.prepareToPlay (48000.0, 512); }

    void openEditor()
    {
        if (processor == nullptr)
        {
            processor = std::make_unique<ZorAudioProcessor>();
            prepareProcessor (*processor);
        }

        editor = createHostedEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        peer = std::make_unique<ZorEditorTestPeer> (*editor);
        pump (20);
    }

    void closeEditor()
    {
        peer.reset();
        editor.reset();
    }

    juce::ComponentPeer& windowPeer()
    {
        auto* p = editor->getPeer();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    /** A real press and release at a point in editor coordinates, delivered
        through the window like the system's own mouse events. */
    void clickAt (juce::Point<int> position, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        pressAt (position, keys, rightButton);
        releaseAt (position, keys);
    }

    void pressAt (juce::Point<int> position, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        const auto button = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        sendMouse (position, keys.withFlags (button));
    }

    void dragTo (juce::Point<int> position, juce::ModifierKeys keys = {})
    {
        sendMouse (position, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void releaseAt (juce::Point<int> position, juce::ModifierKeys keys = {})
    {
        sendMouse (position, keys.withoutMouseButtons());
    }

    void doubleClickAt (juce::Point<int> position)
    {
        clickAt (position);
        clickAt (position);
    }

    /** Clicks the middle of a child of the editor (or of one of its panels). */
    void clickOn (juce::Component& c, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        clickAt (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()), keys, rightButton);
    }

    void pressKey (const juce::KeyPress& key)
    {
        windowPeer().handleKeyPress (key);
    }

    void pressLetter (char letter, juce::ModifierKeys keys = {})
    {
        pressKey (juce::KeyPress ((int) letter, keys, (juce::juce_wchar) letter));
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void setNormalised (const juce::String& id, float value)
    {
        parameter (id).setValueNotifyingHost (value);
    }

    float realValue (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

    /** One editor timer tick with the 16 ms gate open. */
    void tick()
    {
        juce::Thread::sleep (17);
        peer->timerTick();
    }

    std::unique_ptr<ZorAudioProcessor> processor;
    HostedEditor<> editor;
    std::unique_ptr<ZorEditorTestPeer> peer;

private:
    void sendMouse (juce::Point<int> position, juce::ModifierKeys mods)
    {
        // Keep the global modifier state in step, as the platform layer does.
        juce::ModifierKeys::currentModifiers = mods;
        windowPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                       juce::Time::currentTimeMillis());
    }
};
} // namespace editor_test
