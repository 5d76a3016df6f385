// The editor's construction and teardown. Layout, commands, shortcuts and panels,
// and the A/B display live in the other editor_*.cpp files.
#include "editor/plugin_editor.h"

#include "editor/look_and_feel/brevok_white_small_knob_vector_lnf.h"
#include "editor/parameter_binding.h"
#include "processor/embedded_resources.h"
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"

namespace
{
// The framework's image cache keys on the data, so reopening the editor can reuse an image that
// was already decoded.
juce::Image loadImage (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

//==============================================================================
ZorAudioProcessorEditor::ZorAudioProcessorEditor (ZorAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      presetManager (p.presetManager.get()),
      calloutLookAndFeel (getSharedCalloutLookAndFeel())
{
    // Set before any child is added, so children with no look-and-feel of their own use this one.
    // The embedded faces are made now rather than on the first paint.
    setLookAndFeel (&phatLookAndFeel);
    preloadEmbeddedTypefaces();

    // Parameter pointers and last-seen states are filled in before any control is built and before
    // the first refresh reads them.
    lookUpParameters();

    // The processor's change broadcasts reach this editor from here until the destructor removes
    // it.
    processorRef.addChangeListener (this);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    // The key listener holds this editor; the destructor removes and frees it before the editor's
    // members go.
    keyListener = std::make_unique<InfoKeyListener> (this);
    addKeyListener (keyListener.get());

    backgroundImage = loadImage (ZorBinaryData::PEDALS_BG_png, ZorBinaryData::PEDALS_BG_pngSize);
    ledImage = loadImage (ZorBinaryData::JUV_PEDALS_OD_LED_png, ZorBinaryData::JUV_PEDALS_OD_LED_pngSize);
    toggleImage = loadImage (ZorBinaryData::QAT_PEDALS_CMP_TOGGLE_png, ZorBinaryData::QAT_PEDALS_CMP_TOGGLE_pngSize);

    auto& state = processorRef.apvts;
    // Knob, parameter ID and attachment slot line up by index: entry i of mainKnobs binds into
    // mainAttachments[i]. Adding a knob needs an entry in both arrays at the same position.
    const std::pair<InteractiveSlider*, const char*> mainKnobs[] = {
        { &driveKnob, ParamIDs::zorDriveDb }, { &amountKnob, ParamIDs::zorAmount }, { &frequencyKnob, ParamIDs::zorFreq }
    };
    std::unique_ptr<SliderAttachment>* mainAttachments[] = { &driveAttachment, &amountAttachment, &frequencyAttachment };

    for (size_t i = 0; i < std::size (mainKnobs); ++i)
    {
        auto& [knob, parameterId] = mainKnobs[i];
        // bindToParameter gives null for an unknown ID, which leaves that knob unbound.
        // setDoubleClickDefault then falls back to the knob's current value.
        setupMainKnob (*knob);
        *mainAttachments[i] = bindToParameter<SliderAttachment> (state, parameterId, *knob);
        setDoubleClickDefault (*knob, parameterId);
    }

    addAndMakeVisible (inputSlider);
    inputSlider.setThumbSize (16);
    inputGainAttachment = bindToParameter<SliderAttachment> (state, ParamIDs::inputGain, inputSlider);

    addAndMakeVisible (outputSlider);
    outputSlider.setThumbSize (16);
    outputGainAttachment = bindToParameter<SliderAttachment> (state, ParamIDs::outputGain, outputSlider);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    // Each meter sits behind its slider, so the slider draws over the level bar and is the one hit
    // by the mouse.
    inputMeter.toBehind (&inputSlider);
    outputMeter.toBehind (&outputSlider);
    // The level sources read the processor's atomics with relaxed order, so each value is read on
    // its own. The lambdas capture the processor and this editor, which is why the destructor
    // clears them first.
    inputMeter.setLevelSources ([&p] { return p.meterInPosition.load (std::memory_order_relaxed); },
                                [this] { return hostIsPlaying; });
    outputMeter.setLevelSources ([&p] { return p.meterOutPosition.load (std::memory_order_relaxed); },
                                 [this] { return hostIsPlaying; });

    addAndMakeVisible (ledImageComponent);
    ledImageComponent.setImage (ledImage);
    // The LED image takes no clicks, so clicks pass through to whatever lies beneath it.
    ledImageComponent.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (bypassButton);
    bypassButton.setOnImage (toggleImage);
    bypassButton.setDrawOnlyWhenDown (true);
    bypassAttachment = bindToParameter<ButtonAttachment> (state, ParamIDs::bypassOn, bypassButton);

    // Both panels are added hidden and non-opaque, and show only when toggled.
    for (auto* panel : { &extraPanel, &infoPanel })
    {
        addAndMakeVisible (*panel);
        panel->setOpaque (false);
        panel->setVisible (false);
    }

    addAndMakeVisible (infoPanelHitbox);
    infoPanelHitbox.setButtonText ({});
    // All four colours are set transparent, so these colours draw nothing and the hitbox acts as a
    // click area. Its own look-and-feel is set just below.
    for (auto colourId : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                           juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        infoPanelHitbox.setColour (colourId, juce::Colours::transparentBlack);
    infoPanelHitbox.setWantsKeyboardFocus (false);
    // The editor owns this look-and-feel; the destructor detaches it from the hitbox before
    // freeing it.
    hitboxLookAndFeel = std::make_unique<BrevokHitboxLNF>();
    infoPanelHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    infoPanelHitbox.onClick = [this] { toggleInfoPanel(); };

    // setupPresetBar sets activeSlot from the processor, and the slot cache code below relies on
    // it.
    setupInfoPanel();
    setupExtraPanel();
    setupPresetBar();
    setupOverlays();

    // Both slots start empty and clean, and refreshSlotCache may then fill them. If the active
    // slot still holds no values, its name is refreshed and its cache made before the name display
    // updates.
    for (int slot = 0; slot < 2; ++slot)
    {
        slotHasValues[slot] = false;
        slotDirty[slot] = false;
        std::fill (std::begin (slotValues[slot]), std::end (slotValues[slot]), 0.0f);
    }
    refreshSlotCache (0);
    refreshSlotCache (1);
    if (! slotHasValues[activeSlot])
    {
        refreshSlotPresetName (activeSlot);
        ensureSlotCache (activeSlot);
    }
    updatePresetNameDisplay();

    // A layout with no input or output bus counts as 0 channels; the main channel count is asked
    // for only when a bus exists.
    const auto layout = processorRef.getBusesLayout();
    lastInputChannels = layout.inputBuses.isEmpty() ? 0 : layout.getMainInputChannels();
    lastOutputChannels = layout.outputBuses.isEmpty() ? 0 : layout.getMainOutputChannels();
    updateChannelModeButton();

    // The size is set after every child exists, so resized can lay them all out.
    setSize (editorWidth, editorHeight);

    // Displays are refreshed and the timer is started last, once every control and cache is ready.
    refreshParameterDisplays();
    startTimerAndTickOnce();
}

//==============================================================================
void ZorAudioProcessorEditor::lookUpParameters()
{
    // Each lookup asserts on an unknown ID and otherwise stores null; isOn treats null as off.
    bypassOnParameter = getParameter (ParamIDs::bypassOn);
    filterButtonParameter = getParameter (ParamIDs::filterButton);
    wetPolarityParameter = getParameter (ParamIDs::wetPolarity);
    channelModeParameter = getParameter (ParamIDs::channelMode);
    limiterButtonParameter = getParameter (ParamIDs::limiterButton);

    // trackedParameters gets one entry per ID in Params::trackedParameterIds, for the first
    // numTrackedParameters IDs.
    for (int i = 0; i < numTrackedParameters; ++i)
        trackedParameters[i] = getParameter (Params::trackedParameterIds[(size_t) i]);

    // Start from the opposite of every current state, so that the first refresh
    // sees a change and draws each display.
    lastBypassOn = ! isOn (bypassOnParameter);
    lastFilterButton = ! isOn (filterButtonParameter);
    lastWetPolarity = ! isOn (wetPolarityParameter);
    lastChannelMode = ! isOn (channelModeParameter);
}

juce::RangedAudioParameter* ZorAudioProcessorEditor::getParameter (const char* parameterId) const
{
    auto* parameter = processorRef.apvts.getParameter (parameterId);
    jassert (parameter != nullptr);   // every ID the editor names comes from the parameter table
    return parameter;
}

bool ZorAudioProcessorEditor::isOn (const juce::RangedAudioParameter* parameter)
{
    // Values are normalised to 0..1, so above 0.5 counts as on; e.g. 1.0 is on, while 0.5 and 0.0
    // are off.
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

// Main knobs are added to the editor itself. setupSmallKnob leaves adding to its caller, which
// places the knob in the extra panel.
void ZorAudioProcessorEditor::setupMainKnob (InteractiveSlider& knob)
{
    addAndMakeVisible (knob);
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

void ZorAudioProcessorEditor::setupSmallKnob (InteractiveSlider& knob)
{
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

// The overlay is a child of the extra panel, like its knob. percentMode is passed through
// unchanged: 0 for the filter knobs and 1 for mix.
void ZorAudioProcessorEditor::setupKnobOverlay (SmallKnobTextOverlay& overlay, InteractiveSlider& knob,
                                                const juce::String& label, int percentMode)
{
    extraPanel.addAndMakeVisible (overlay);
    overlay.configure (&knob, label, percentMode);
}

// Alt plus double-click returns the knob to the parameter's default, converted from normalised to
// real units; e.g. a default of 0.5 on a linear 0..100 range gives 50. With no parameter, the
// knob's current value is used.
void ZorAudioProcessorEditor::setDoubleClickDefault (juce::Slider& knob, const char* parameterId)
{
    double value = knob.getValue();
    if (auto* parameter = getParameter (parameterId))
        value = parameter->convertFrom0to1 (parameter->getDefaultValue());

    knob.setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
}

// Each bar button reports its clicks to this editor as a button listener; only the toggling ones
// keep their state between clicks.
void ZorAudioProcessorEditor::setupBarButton (BarButton& button, bool toggles)
{
    addAndMakeVisible (button);
    button.addListener (this);
    if (toggles)
        button.setClickingTogglesState (true);
}

void ZorAudioProcessorEditor::setupInfoPanel()
{
    // The three info buttons share style and listener, and the repaint shows the new style at
    // once.
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->setFilledStyle();
        button->enableAccentHover();
        button->setAutoContrastText (true);
        button->repaint();
    }

    shortcutsButton.getProperties().set ("role", "shortcut");
    shortcutsButton.setButtonText ("SHORTCUTS");
    updateShortcutsButton();
}

void ZorAudioProcessorEditor::setupExtraPanel()
{
    auto& state = processorRef.apvts;

    // Bound to its parameter like the mode toggles, but its hover outline is off and no
    // auto-contrast text is set.
    extraPanel.addAndMakeVisible (channelModeButton);
    channelModeButton.addListener (this);
    channelModeButton.setClickingTogglesState (true);
    channelModeButton.setFilledStyle();
    channelModeButton.disableHoverOutline();
    channelModeAttachment = bindToParameter<ButtonAttachment> (state, ParamIDs::channelMode, channelModeButton);

    // The limiter button gets no attachment, so only this editor's listener reacts to its clicks.
    extraPanel.addAndMakeVisible (limiterModeButton);
    limiterModeButton.addListener (this);
    limiterModeButton.setFilledStyle();
    limiterModeButton.setAutoContrastText (true);
    limiterModeButton.getProperties().set ("role", "limiter");

    setupModeToggle (phaseButton, phaseAttachment, ParamIDs::wetPolarity);

    extraPanel.addAndMakeVisible (delayControl);
    // A missing parameter (never in a build that passes its tests) simply reads 0.
    auto* delay = getParameter (ParamIDs::msDelayForPhase);
    // Four callbacks: read the delay in ms, write a new value, begin a host gesture and end it.
    // Each one captures the parameter pointer, not the editor.
    delayControl.setCallbacks (
        [delay] { return delay != nullptr ? delay->convertFrom0to1 (delay->getValue()) : 0.0f; },
        [delay] (float ms)
        {
            if (delay != nullptr)
                delay->setValueNotifyingHost (delay->convertTo0to1 (juce::jlimit (0.0f, MsDelayForPhaseControl::maxDelayMs, ms)));
        },
        [delay]
        {
            if (delay != nullptr)
                delay->beginChangeGesture();
        },
        [delay]
        {
            if (delay != nullptr)
                delay->endChangeGesture();
        });

    setupModeToggle (filterPlacementButton, filterPlacementAttachment, ParamIDs::filterButton);

    // The fields are references to the editor's members, so the loop writes each attachment
    // straight into its member.
    struct SmallKnob
    {
        InteractiveSlider& knob;
        const char* suffix;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* parameterId;
        SmallKnobTextOverlay& overlay;
        const char* label;
        int percentMode;
    };

    const SmallKnob smallKnobs[] = {
        { hpfKnob, "Hz", hpfAttachment, ParamIDs::hpfHz, hpfOverlay, "hpf", 0 },
        { mixKnob, "%", mixAttachment, ParamIDs::globalMix, mixOverlay, "mix", 1 },
        { lpfKnob, "Hz", lpfAttachment, ParamIDs::lpfHz, lpfOverlay, "lpf", 0 },
    };

    // For each knob, in order: style, the shared small-knob look-and-feel, value suffix, binding,
    // double-click default, placement in the extra panel, then the link to its overlay.
    for (const auto& k : smallKnobs)
    {
        setupSmallKnob (k.knob);
        // getLookAndFeel may return one inherited from a parent or the default, so the shared one
        // is set only when the knob does not already use it.
        if (&k.knob.getLookAndFeel() != &whiteSmallKnobLookAndFeel())
            k.knob.setLookAndFeel (&whiteSmallKnobLookAndFeel());
        k.knob.setTextValueSuffix (k.suffix);
        k.attachment = bindToParameter<SliderAttachment> (state, k.parameterId, k.knob);
        setDoubleClickDefault (k.knob, k.parameterId);
        extraPanel.addAndMakeVisible (k.knob);
        setupKnobOverlay (k.overlay, k.knob, k.label, k.percentMode);
    }

    // Each lambda captures only the overlay's address. clearCallbacksAndListeners and
    // stopWidgetActivity reset these callbacks during teardown.
    for (const auto& k : smallKnobs)
    {
        auto* overlay = &k.overlay;
        k.knob.onDragStart = [overlay] { overlay->showValue(); };
        k.knob.onValueChange = [overlay] { overlay->refreshValue(); };
        // When a drag ends, the current millisecond counter is passed to the overlay as the
        // release time.
        k.knob.onDragEnd = [overlay] { overlay->releaseValue (juce::Time::getMillisecondCounter()); };
    }

    extraPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText ("ZOR v" + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setFont (makeMontserratBoldFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);
}

// Shared by the phase and filter-placement buttons. The button is made toggling, filled and
// auto-contrast, and is bound to the given parameter, with the attachment stored in the caller's
// member.
void ZorAudioProcessorEditor::setupModeToggle (BarButton& button, std::unique_ptr<ButtonAttachment>& attachment,
                                               const char* parameterId)
{
    extraPanel.addAndMakeVisible (button);
    button.addListener (this);
    button.setClickingTogglesState (true);
    button.setFilledStyle();
    button.setAutoContrastText (true);
    attachment = bindToParameter<ButtonAttachment> (processorRef.apvts, parameterId, button);
}

void ZorAudioProcessorEditor::setupPresetBar()
{
    setupBarButton (prevPresetButton, false);
    setupBarButton (nextPresetButton, false);
    for (auto* button : { &prevPresetButton, &nextPresetButton })
    {
        button->lightText = true;
        button->setWantsKeyboardFocus (false);
    }

    setupBarButton (presetNameButton, false);
    presetNameButton.lightText = true;
    // Fires on mouse down, so its action runs when the button is pressed rather than released.
    presetNameButton.setTriggeredOnMouseDown (true);

    setupBarButton (slotAButton, false);
    setupBarButton (slotBButton, false);
    // The active slot follows the processor's isStateA: true makes A (slot 0) active, and false
    // makes B (slot 1) active.
    const bool a = processorRef.isStateA.load (std::memory_order_relaxed);
    slotAButton.setActive (a);
    slotBButton.setActive (! a);
    activeSlot = a ? 0 : 1;
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (0, &slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (1, &slotBButton); };

    setupBarButton (extraPanelButton, true);
    extraPanelButton.onClick = [this] { setExtraPanelVisible (extraPanelButton.getToggleState()); };

    // Every bar button first gets a 12 px radius on all corners, and the segmented pieces override
    // that below. Running this loop after the overrides would undo them.
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton, &extraPanelButton })
    {
        button->hoverFill = true;
        button->setCornerRadius (12.0f);
        button->setRoundedCorners (true, true, true, true);
        button->repaint();
    }

    // "<", name, ">" read as one segmented bar, and so do "A" and "B".
    presetNameButton.setCornerRadius (0.0f);
    presetNameButton.setRoundedCorners (false, false, false, false);
    // The end buttons of each bar keep only their outer corners rounded.
    for (auto* left : { &prevPresetButton, &slotAButton })
        left->setRoundedCorners (true, false, false, true);
    for (auto* right : { &nextPresetButton, &slotBButton })
        right->setRoundedCorners (false, true, true, false);
}

void ZorAudioProcessorEditor::setupOverlays()
{
    // Each overlay is added as a child and ends hidden until it is needed.
    for (auto* overlay : { &bypassOverlay, &presetFlashOverlay, &slotFlashOverlay })
    {
        overlay->setVisible (true);
        addChildComponent (*overlay);
        overlay->setVisible (false);
    }

    bypassOverlay.setFillColour (juce::Colour (0xFF000000));
    bypassOverlay.setCornerRadius (0.0f);
    presetFlashOverlay.setFillColour (juce::Colour (0xFFFFFFFF));
    presetFlashOverlay.setCornerRadius (0.0f);
    presetFlashOverlay.setRoundedCorners (false, false, false, false);
}

//==============================================================================
ZorAudioProcessorEditor::~ZorAudioProcessorEditor()
{
    // Off the message thread the desktop's and other components' listener lists
    // may be in use by the message thread: its lock is held from here until the
    // last member and base of this editor is gone.
    lockMessageThreadForTeardown();

    // Set first, so code run by the steps below can see that the editor is going away.
    isBeingDestroyed = true;

    setGlobalMouseCloserActive (false);
    globalMouseCloserActive = false;

    // The meter lambdas capture this editor and the processor, so they are dropped before anything
    // else.
    inputMeter.clearLevelSources();
    outputMeter.clearLevelSources();

    stopTimer();
    cancelPendingUpdate();
    // Timer, pending async update and panel animations stop before the controls they touch are
    // torn down. true moves animated components to their final positions.
    panelAnimator.cancelAllAnimations (true);
    // Open gestures are ended while the parameters can still be reached, then callbacks and
    // listeners are cleared, and only then are the attachments released.
    endOpenGestures();
    clearCallbacksAndListeners();
    releaseAttachments();
    closePresetMenu();
    closeStateMenu();
    stopWidgetActivity();
    destroyDialogOverlays();

    processorRef.removeChangeListener (this);

    if (keyListener != nullptr)
    {
        removeKeyListener (keyListener.get());
        keyListener.reset();
    }

    // Each look-and-feel is detached before its owner frees it: the hitbox's before the reset, and
    // the editor's before phatLookAndFeel is destroyed as a member.
    infoPanelHitbox.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);
}

void ZorAudioProcessorEditor::endOpenGestures()
{
    // A drag cut short by the window closing would otherwise leave the host
    // waiting for the end of a gesture that never comes.
    const std::pair<juce::Slider*, const char*> boundSliders[] = {
        { &driveKnob, ParamIDs::zorDriveDb }, { &amountKnob, ParamIDs::zorAmount }, { &frequencyKnob, ParamIDs::zorFreq },
        { &inputSlider, ParamIDs::inputGain }, { &outputSlider, ParamIDs::outputGain },
        { &hpfKnob, ParamIDs::hpfHz }, { &lpfKnob, ParamIDs::lpfHz }, { &mixKnob, ParamIDs::globalMix }
    };

    // Only a slider whose thumb is being dragged (index 0 or more) gets an end call, since the
    // others have no open gesture.
    for (auto& [slider, parameterId] : boundSliders)
        if (slider->getThumbBeingDragged() >= 0)
            if (auto* parameter = getParameter (parameterId))
                parameter->endChangeGesture();

    // The delay control ends its gesture through its own callback, and only when a drag or wheel
    // gesture is open and the callback is still set.
    if ((delayControl.isDragging || delayControl.wheelGestureActive) && delayControl.onGestureEnd != nullptr)
        delayControl.onGestureEnd();
}

void ZorAudioProcessorEditor::clearCallbacksAndListeners()
{
    // Every lambda that captures this editor or its members is cleared, so no late event can call
    // into an editor that is half destroyed.
    extraPanelButton.onClick = nullptr;
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    infoPanelHitbox.onClick = nullptr;

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
    }

    delayControl.setCallbacks (nullptr, nullptr, nullptr, nullptr);
    // The flags are cleared together with the callbacks, so nothing later treats the control as
    // being mid-gesture.
    delayControl.isDragging = false;
    delayControl.hoverAnimating = false;
    delayControl.wheelGestureActive = false;

    // Removes this editor as listener from each button that the setup functions registered it on.
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                          &extraPanelButton, &manualButton, &websiteButton, &shortcutsButton, &channelModeButton,
                          &limiterModeButton, &phaseButton, &filterPlacementButton })
        button->removeListener (this);
}

void ZorAudioProcessorEditor::releaseAttachments()
{
    // Before any control goes: the small knobs are declared after their
    // attachments and would otherwise be destroyed while still listened to.
    for (auto* attachment : { &driveAttachment, &amountAttachment, &frequencyAttachment, &inputGainAttachment,
                              &outputGainAttachment, &hpfAttachment, &lpfAttachment, &mixAttachment })
        attachment->reset();

    // Button attachments are released next; all are null after this, including any that
    // bindToParameter never made.
    for (auto* attachment : { &bypassAttachment, &filterPlacementAttachment, &phaseAttachment, &channelModeAttachment })
        attachment->reset();
}

void ZorAudioProcessorEditor::stopWidgetActivity()
{
    stopTimer();
    inputMeter.clearLevelSources();
    outputMeter.clearLevelSources();

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
        // The shared small-knob look-and-feel outlives the editor, so the knobs drop it here and
        // it keeps no link to controls that are going.
        knob->setLookAndFeel (nullptr);
    }

    for (auto* overlay : { &hpfOverlay, &mixOverlay, &lpfOverlay })
    {
        // Overlays return to idle and fully transparent, so no shown value is drawn again.
        overlay->state = SmallKnobTextOverlay::idle;
        overlay->valueAlpha = 0.0f;
        overlay->repaint();
    }
}

void ZorAudioProcessorEditor::destroyDialogOverlays()
{
    for (auto& overlay : dialogOverlays)
    {
        // Null entries are skipped, and an overlay is removed only if this editor is still its
        // parent.
        if (overlay == nullptr)
            continue;

        overlay->setLookAndFeel (nullptr);
        if (overlay->getParentComponent() == this)
            removeChildComponent (overlay.get());
    }

    // Clearing the list drops every entry, and updateTopDialogOverlay then runs on the empty list.
    dialogOverlays.clear();
    updateTopDialogOverlay();
}
