/*
 * Declares the plug-in editor and the free helpers it uses to read, set and step choice parameters
 * as host gestures and to search a ValueTree for a property. The editor listens to its own
 * buttons, to change broadcasters, to async updates, to a timer and to child components being
 * hidden or deleted. Next to its widgets it keeps a two-slot A/B cache of tracked parameter
 * values. TeardownLock is the first base, so C++ constructs it before the JUCE bases and destroys
 * it after them. Dialog overlays are owned by a vector, while callouts and the top overlay are
 * held through SafePointers that become null once those components are deleted.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "editor/finite_slider_attachment.h"
#include "editor/look_and_feel/brevok_hitbox_lnf.h"
#include "editor/look_and_feel/fonts.h"
#include "editor/look_and_feel/phat_look_and_feel.h"
#include "editor/look_and_feel/transparent_callout_look_and_feel.h"
#include "editor/teardown_lock.h"
#include "editor/widgets/bar_button.h"
#include "editor/widgets/ephemeral_overlay.h"
#include "editor/widgets/info_panel.h"
#include "editor/widgets/interactive_slider.h"
#include "editor/widgets/io_vertical_slider.h"
#include "editor/widgets/ms_delay_for_phase_control.h"
#include "editor/widgets/panel_toggle_hitbox_button.h"
#include "editor/widgets/simple_vu_meter.h"
#include "editor/widgets/small_knob_text_overlay.h"
#include "editor/widgets/toggle_image_button.h"
#include "preset_ui/preset_entry.h"
#include "processor/parameters.h"
#include "processor/preset_manager.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// A forward declaration is enough because the editor holds the processor only by reference.
class ZorAudioProcessor;
class PresetManager;

/** The choice parameter's index within its own choices (0 when the parameter is missing). */
int getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

/** Sets a choice parameter to index (clamped to its choices) as one host gesture. */
void setChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int index);

/** Moves a choice parameter to its next index (wrapping after its last choice) as one
    host gesture; returns the new index. */
int stepChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

/** Depth-first search of the tree's properties; copies the first match into out. */
bool findPropertyInTree (const juce::ValueTree& tree, const juce::Identifier& name, juce::var& out);

/** A property found anywhere in the tree, read as a finite float. */
bool readTreeFloat (const juce::ValueTree& tree, const juce::Identifier& name, float& out);

/** The plug-in window: a fixed 512 x 528 pedal with the preset bar on top, the three
    main knobs, the IN/OUT faders with their meters, the footswitch, and two pop-over
    panels (info and advanced controls). */
class ZorAudioProcessorEditor : private TeardownLock,
                                public juce::AudioProcessorEditor,
                                public juce::Button::Listener,
                                public juce::ChangeListener,
                                public juce::AsyncUpdater,
                                public juce::Timer,
                                public juce::ComponentListener
{
public:
    // These are compile-time constants, so the window size can be read without an editor instance.
    static constexpr int editorWidth = 512;
    static constexpr int editorHeight = 528;
    // The count is taken from Params, so slotValues and trackedParameters always have one entry
    // per tracked parameter.
    static constexpr int numTrackedParameters = Params::numTrackedParameters;

    /** "User/Bass/Lead" gives "User" and "Lead"; false for a path without both. */
    static bool splitPresetPath (const juce::String& path, juce::String& folder, juce::String& leaf);
    static bool isFactoryPresetPath (const juce::String& path);

    /** Command IDs of the keyboard shortcuts (handleCommandMessage). */
    enum class ShortcutCommand : int
    {
        // Each value arrives as a plain int in handleCommandMessage, so every value must stay
        // distinct from the others and from any other command ID the editor handles.
        toggleExtraPanel = 0xB7E1,
        switchSlot = 0xB7E2,
        toggleBypass = 0xB7E3,
        copySlotToOther = 0xB7E4,
        togglePresetMenu = 0xB7EA,
        nextPreset = 0xB7EB,
        previousPreset = 0xB7EC
    };

    /** A bar button's background and text colours. */
    struct ButtonColourSet
    {
        juce::Colour background;
        juce::Colour text;
    };

    // darkText defaults to false, so callers that pass only the background flag get the default
    // text choice.
    static ButtonColourSet makeButtonColourSet (bool lightBackground, bool darkText = false);
    static ButtonColourSet limiterModeColours (int mode);
    static ButtonColourSet shortcutsButtonColours (bool enabled);
    static void applyButtonColourSet (BarButton& button, const ButtonColourSet& set);

    /** Closes the info panel on a click anywhere outside it while registered with the
        desktop. */
    class BrevokGlobalMouseCloser : public juce::MouseListener
    {
    public:
        // The closer is a member that is built with this while the editor is still under
        // construction, so its constructor must not call into the editor.
        explicit BrevokGlobalMouseCloser (ZorAudioProcessorEditor* editor);
        ~BrevokGlobalMouseCloser() override;

        void mouseDown (const juce::MouseEvent& e) override;

    private:
        // A SafePointer, so a mouseDown delivered after the editor is gone finds null instead of a
        // dangling pointer.
        juce::Component::SafePointer<ZorAudioProcessorEditor> editor;
    };

    /** Turns key presses into shortcut commands. */
    class InfoKeyListener : public juce::KeyListener
    {
    public:
        explicit InfoKeyListener (juce::Component* editor);

        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    private:
        // This is held the same way as the closer's pointer, so a key press that arrives after the
        // component is deleted sees null.
        juce::Component::SafePointer<juce::Component> editor;
    };

    explicit ZorAudioProcessorEditor (ZorAudioProcessor& p);
    ~ZorAudioProcessorEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void focusGained (FocusChangeType cause) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    //==============================================================================
    // Dialogs drawn over the editor (the dialog host pushes and removes itself)
    void pushDialogOverlay (std::unique_ptr<juce::Component> overlay);
    // The overlay is passed as a raw pointer because ownership stays in dialogOverlays.
    void removeDialogOverlay (juce::Component* overlay);
    void updateTopDialogOverlay();

private:
    //==============================================================================
    // Layout
    void updateZOrder();

    // Controls and commands
    void updateChannelModeButton();
    void updatePhaseAndFilterButtons();
    void updateLimiterModeButton();
    void updateShortcutsButton();
    void refreshParameterDisplays();
    void tickAnimations (juce::uint32 now);

    // Panels
    void toggleInfoPanel();
    void setExtraPanelVisible (bool visible);
    void setGlobalMouseCloserActive (bool active);
    bool isClickOutsideInfoPanel (juce::Point<int> screenPosition) const;

    // A/B slot display and flashes
    void ensureSlotCache (int slot);
    void recaptureSlotBaseline (int slot);
    void refreshSlotPresetName (int slot);
    void updatePresetNameDisplay();
    bool refreshSlotCache (int slot);
    void reloadSlotFromProcessor (int slot);
    void flashButtonOverlay (juce::Component* button, float peakAlpha);
    void flashSlotButton (int slot);

    // Preset selection
    void rebuildPresetList();
    void applyPresetByName (const juce::String& name);
    void stepPreset (int direction);
    bool loadPresetIntoActiveSlot (const juce::String& name, const juce::File& file);
    void refreshModeDisplays();
    juce::String getFallbackPresetName();
    PresetFolderGroups groupPresetsByFolder() const;
    bool presetFileExists (const juce::String& name) const;
    juce::File resolvePresetFileForName (const juce::String& name) const;

    // Preset save and delete flows
    void askPresetNameAndSave();
    void confirmPresetOverwrite (int result, const juce::String& text);
    void onOverwriteConfirmed (int result, const juce::String& name);
    void saveNamedUserPreset (const juce::String& name);
    void askDeletePreset();
    void selectFallbackAfterDelete (int result, const juce::String& confirmedName);

    // Preset menu
    void showPresetMenu();
    void closePresetMenu();
    void togglePresetMenu();
    bool isPresetMenuReopenBlocked() const;
    void blockPresetMenuReopen();
    void releasePresetBarHoverLock();
    void refreshPresetBarHover();

    // A/B state menu
    void showStateMenu (int slot, juce::Component* anchorButton);
    void closeStateMenu();
    bool copySlotToClipboard (int slot);
    bool pasteSlotFromClipboard (int slot);

    //==============================================================================
    // Construction steps
    void lookUpParameters();
    void setupMainKnob (InteractiveSlider& knob);
    void setupSmallKnob (InteractiveSlider& knob);
    void setupKnobOverlay (SmallKnobTextOverlay& overlay, InteractiveSlider& knob, const juce::String& label, int percentMode);
    void setupBarButton (BarButton& button, bool toggles);
    void setDoubleClickDefault (juce::Slider& knob, const char* parameterId);
    void setupInfoPanel();
    void setupExtraPanel();
    void setupModeToggle (BarButton& button, std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment,
                          const char* parameterId);
    void setupPresetBar();
    void setupOverlays();

    // Teardown steps
    void endOpenGestures();
    void clearCallbacksAndListeners();
    void releaseAttachments();
    void stopWidgetActivity();
    void destroyDialogOverlays();

    // Helpers
    void switchSlotTo (int target);
    void syncActiveSlotWithProcessor();
    void followProcessorActiveSlot();
    void copyBaselineIntoCache (int slot);
    void fadeOutPanel (juce::Component& panel);
    void fadeInPanel (juce::Component& panel);
    void handleOutsideClick (const juce::MouseEvent& e);
    void placeFlashOverlay (juce::Component* target, juce::Colour colour);
    void startTimerAndTickOnce();
    juce::RangedAudioParameter* getParameter (const char* parameterId) const;
    static bool isOn (const juce::RangedAudioParameter* parameter);
    int readLimiterMode() const;

    // Grants ZorEditorTestPeer access to all private members and helpers.
    friend class ZorEditorTestPeer;

    //==============================================================================
    // Slot cache
    juce::String slotPresetNames[2] { factoryDefaultPresetName, factoryDefaultPresetName };
    // Indexes the first dimension of every two-element slot array below, so it must stay 0 or 1.
    int activeSlot = 0;
    bool slotDirty[2] { false, false };
    // One row per slot and one column per tracked parameter, zero-initialised, so a row holds
    // zeros until values are written.
    float slotValues[2][numTrackedParameters] {};
    // Rows start as zeros, so this flag is what tells a captured row apart from one that was never
    // filled.
    bool slotHasValues[2] { false, false };
    // Starts all null. Each entry lines up with the same column of slotValues.
    juce::RangedAudioParameter* trackedParameters[numTrackedParameters] {};

    // These non-owning pointers start null and stay null for any parameter that is never looked
    // up.
    juce::RangedAudioParameter* bypassOnParameter = nullptr;
    juce::RangedAudioParameter* filterButtonParameter = nullptr;
    juce::RangedAudioParameter* wetPolarityParameter = nullptr;
    juce::RangedAudioParameter* channelModeParameter = nullptr;
    juce::RangedAudioParameter* limiterButtonParameter = nullptr;
    // These remember the last state shown for each toggle, so changes can be detected by
    // comparison.
    bool lastBypassOn = true, lastFilterButton = true, lastWetPolarity = true, lastChannelMode = true;
    // Starts at -1, which can never equal a choice index, because getChoiceIndex returns 0 or
    // more.
    int lastLimiterMode = -1;

    // This is a reference, so the processor must outlive the editor.
    ZorAudioProcessor& processorRef;
    PhatLookAndFeel phatLookAndFeel;
    juce::Image backgroundImage;
    // This is non-owning and starts null.
    PresetManager* presetManager = nullptr;
    std::vector<PresetEntry> presetList;
    // Tells whether presetList is current. When it is false, the list has to be rebuilt before
    // use.
    bool presetListValid = false;
    // Keyed by folder name. A folder with no entry has no stored expanded state.
    std::map<juce::String, bool> presetFolderExpanded;
    // Atomic so that it can be written and read from different threads without a data race.
    std::atomic<bool> slotStatePending { false };
    // Both start at -1, below any real channel count, so the first bus poll never matches them.
    int lastInputChannels = -1, lastOutputChannels = -1;
    juce::uint32 lastBusPollMs = 0;

    // Owns every pushed overlay. Removing an entry here destroys that overlay.
    std::vector<std::unique_ptr<juce::Component>> dialogOverlays;
    int dialogOverlayCount = 0;
    // Becomes null by itself if the overlay it points to is deleted.
    juce::Component::SafePointer<juce::Component> topDialogOverlay;

    juce::Image ledImage;
    juce::Image toggleImage;
    juce::ImageComponent ledImageComponent;
    InteractiveSlider driveKnob, amountKnob, frequencyKnob;
    bool hostIsPlaying = true;
    // The strings passed in are the fader labels, IN and OUT.
    IOVerticalSlider inputSlider { "IN" }, outputSlider { "OUT" };
    SimpleVUMeter inputMeter, outputMeter;
    // Constructed with the bypassOn parameter ID.
    ToggleImageButton bypassButton { ParamIDs::bypassOn };
    BarButton presetNameButton { "Default", makeMontserratMediumFont (17.0f) };
    BarButton prevPresetButton { "<", makeMontserratMediumFont (18.0f) };
    BarButton nextPresetButton { ">", makeMontserratMediumFont (18.0f) };
    BarButton slotAButton { "A", makeMontserratMediumFont (18.0f) };
    BarButton slotBButton { "B", makeMontserratMediumFont (18.0f) };
    BarButton extraPanelButton { "+", makeMontserratMediumFont (23.0f) };
    BarButton channelModeButton { "STEREO", makeMontserratMediumFont (15.0f) };
    BarButton limiterModeButton { "SAFE", makeMontserratMediumFont (15.0f) };
    BarButton phaseButton { "PH 0", makeMontserratMediumFont (15.0f) };
    MsDelayForPhaseControl delayControl;
    BarButton filterPlacementButton { "FILTERS: POST", makeMontserratMediumFont (15.0f) };

    using SliderAttachment = FiniteSliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    // These are unique_ptrs so they can be reset early. Members are destroyed in reverse order of
    // declaration, so hpfKnob, mixKnob and lpfKnob, declared later, would otherwise be destroyed
    // before any attachment still alive.
    std::unique_ptr<SliderAttachment> driveAttachment, amountAttachment, frequencyAttachment,
                                      inputGainAttachment, outputGainAttachment,
                                      hpfAttachment, lpfAttachment, mixAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, phaseAttachment, filterPlacementAttachment, channelModeAttachment;

    // Each is null while its menu is closed and goes null on its own when the callout component is
    // deleted.
    juce::Component::SafePointer<juce::Component> presetCallout, stateCallout;
    // A millisecond timestamp. It starts at 0.
    juce::uint32 presetMenuReopenBlockedUntilMs = 0;
    std::unique_ptr<InfoKeyListener> keyListener;
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<BrevokHitboxLNF> hitboxLookAndFeel;
    // Set during teardown so that callbacks can tell the editor is being destroyed.
    bool isBeingDestroyed = false;

    InfoPanel infoPanel;
    BrevokPanelToggleHitboxButton infoPanelHitbox { "brevokPanelToggleHitbox" };
    InfoPanel extraPanel;
    BarButton manualButton { "MANUAL", makeMontserratMediumFont (15.0f) };
    BarButton websiteButton { "WEBSITE", makeMontserratMediumFont (15.0f) };
    BarButton shortcutsButton { "SHORTCUTS", makeMontserratMediumFont (15.0f) };
    // Constructed with this during member initialisation. It is active only while registered with
    // the desktop, and globalMouseCloserActive tracks whether that is so.
    BrevokGlobalMouseCloser globalMouseCloser { this };
    // Together with lastCloseClickPosition, this records when and where the last closing click
    // happened.
    juce::uint32 lastCloseClickMs = 0;
    juce::Point<int> lastCloseClickPosition;
    bool globalMouseCloserActive = false;

    InteractiveSlider hpfKnob, mixKnob, lpfKnob;
    SmallKnobTextOverlay hpfOverlay, mixOverlay, lpfOverlay;
    EphemeralOverlay bypassOverlay, presetFlashOverlay, slotFlashOverlay;
    bool bypassDimmed = false;
    juce::Label versionLabel;
    juce::ComponentAnimator panelAnimator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorAudioProcessorEditor)
};
