// What the editor's buttons do, and how the mode buttons follow their parameters.
#include "editor/plugin_editor.h"

#include "editor/look_and_feel/palette.h"
#include "processor/plugin_processor.h"

namespace
{
const juce::String manualPageAddress ("https://brevok.com/manuals");
const juce::String websiteAddress ("https://brevok.com");

// The highest index of a choice parameter: from its own list of choices, or from
// its range when it is a plain number parameter standing in for a choice.
int maxChoiceIndex (const juce::RangedAudioParameter& parameter)
{
    // The highest index comes from the choice list for a real choice parameter, with an empty list
    // giving 0 and not -1; otherwise it is the rounded end of the range, so a 0..2 number
    // parameter gives 2.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return juce::jmax (0, choice->choices.size() - 1);

    return juce::jmax (0, juce::roundToInt (parameter.getNormalisableRange().end));
}

// Keeps an index within 0..maxChoiceIndex: on a three-choice parameter, 5 becomes 2 and -1 becomes
// 0.
int clampChoiceIndex (const juce::RangedAudioParameter& parameter, int index)
{
    return juce::jlimit (0, maxChoiceIndex (parameter), index);
}

int readChoiceIndex (const juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return clampChoiceIndex (parameter, choice->getIndex());

    // A plain number parameter stores a normalised value, so it is mapped back to its real range
    // and rounded: 0.5 on a 0..2 range gives 1.0, which becomes index 1.
    return clampChoiceIndex (parameter, juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())));
}
} // namespace

//==============================================================================
int getChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    auto* parameter = state.getParameter (parameterId);
    // An unknown ID reads as index 0, the same as the first choice, so callers cannot tell the two
    // cases apart.
    return parameter != nullptr ? readChoiceIndex (*parameter) : 0;
}

void setChoiceIndex (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int index)
{
    // An unknown ID changes nothing and notifies no one.
    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    // The begin/end gesture pair around the single set lets the host record the change as one
    // discrete edit.
    parameter->beginChangeGesture();
    // The index is clamped before it is converted to 0..1, so an out-of-range request sets the
    // nearest end choice instead of an invalid value.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) clampChoiceIndex (*parameter, index)));
    parameter->endChangeGesture();
}

int stepChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    auto* parameter = state.getParameter (parameterId);
    if (parameter == nullptr)
        return 0;

    // Steps forward and wraps past the last choice. With three choices, index 2 gives (2 + 1) % 3
    // = 0. The returned value is the index that was asked for.
    const int next = (readChoiceIndex (*parameter) + 1) % (maxChoiceIndex (*parameter) + 1);
    setChoiceIndex (state, parameterId, next);
    return next;
}

//==============================================================================
ZorAudioProcessorEditor::ButtonColourSet ZorAudioProcessorEditor::makeButtonColourSet (bool lightBackground, bool darkText)
{
    // The light fill marks a button as on and the panel colour marks it as off. Dark text uses the
    // panel colour, so it matches the off background.
    return { juce::Colour (lightBackground ? Palette::lightFill : Palette::panel),
             darkText ? juce::Colour (Palette::panel) : juce::Colours::white };
}

ZorAudioProcessorEditor::ButtonColourSet ZorAudioProcessorEditor::limiterModeColours (int mode)
{
    // Safe mode gets a light background, Aggro gets a light background with dark text, and any
    // other mode value gets the plain panel look.
    if (mode == static_cast<int> (LimiterMode::safe))
        return makeButtonColourSet (true);
    if (mode == static_cast<int> (LimiterMode::aggro))
        return makeButtonColourSet (true, true);
    return makeButtonColourSet (false);
}

ZorAudioProcessorEditor::ButtonColourSet ZorAudioProcessorEditor::shortcutsButtonColours (bool enabled)
{
    // The accent colour marks shortcuts as enabled. The text stays white in both states.
    return { juce::Colour (enabled ? Palette::accent : Palette::panel), juce::Colours::white };
}

void ZorAudioProcessorEditor::applyButtonColourSet (BarButton& button, const ButtonColourSet& set)
{
    button.setCustomColours (set.background, set.text);
}

//==============================================================================
void ZorAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Every bar button flashes on a click except the preset name button, which opens the preset
    // menu instead.
    if (auto* bar = dynamic_cast<BarButton*> (button); bar != nullptr && bar != &presetNameButton)
        flashButtonOverlay (bar, 0.4f);

    if (button == &slotAButton)
        switchSlotTo (0);
    else if (button == &slotBButton)
        switchSlotTo (1);
    else if (button == &prevPresetButton)
        stepPreset (-1);
    else if (button == &nextPresetButton)
        stepPreset (1);
    else if (button == &presetNameButton)
        togglePresetMenu();
    else if (button == &manualButton)
        juce::URL (manualPageAddress).launchInDefaultBrowser();
    else if (button == &websiteButton)
        juce::URL (websiteAddress).launchInDefaultBrowser();
    else if (button == &shortcutsButton)
    {
        // This flips the processor's shared flag with a separate load and store. The button is
        // then restyled from the value just stored.
        processorRef.uiShortcutsEnabled.store (! processorRef.uiShortcutsEnabled.load (std::memory_order_relaxed),
                                               std::memory_order_relaxed);
        updateShortcutsButton();
    }
    else if (button == &limiterModeButton)
    {
        // Steps the limiter mode (wrapping from the last mode back to the first) and restyles at
        // once, without waiting for the next refreshParameterDisplays tick.
        stepChoiceParameter (processorRef.apvts, ParamIDs::limiterButton);
        updateLimiterModeButton();
    }
    else if (button == &channelModeButton)
    {
        // The attachment flips the parameter after this callback; restyle once it has.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZorAudioProcessorEditor> (this)]
                                         {
                                             // The SafePointer becomes null if the editor is
                                             // deleted before the queued message runs. The
                                             // isBeingDestroyed check also skips restyling during
                                             // teardown.
                                             if (safeThis != nullptr && ! safeThis->isBeingDestroyed)
                                                 safeThis->updateChannelModeButton();
                                         });
    }
}

void ZorAudioProcessorEditor::switchSlotTo (int target)
{
    // Target 0 selects A; any other value selects B.
    if (target == 0)
        processorRef.switchToSlotA();
    else
        processorRef.switchToSlotB();

    // A switch can be refused (an empty slot): show the slot the processor really has.
    syncActiveSlotWithProcessor();
    // These three steps use activeSlot after the sync, so the name, cache and display follow the
    // slot the processor accepted.
    refreshSlotPresetName (activeSlot);
    ensureSlotCache (activeSlot);
    updatePresetNameDisplay();
}

void ZorAudioProcessorEditor::syncActiveSlotWithProcessor()
{
    // True means slot A is active, so activeSlot is always 0 or 1 after this call.
    const bool a = processorRef.isStateA.load (std::memory_order_relaxed);
    slotAButton.setActive (a);
    slotBButton.setActive (! a);
    activeSlot = a ? 0 : 1;
}

//==============================================================================
void ZorAudioProcessorEditor::updateChannelModeButton()
{
    const auto layout = processorRef.getBusesLayout();
    // A layout with no input or output buses counts as 0 channels. For example, 0 in and 2 out is
    // not available and shows MONO.
    const int in = layout.inputBuses.isEmpty() ? 0 : layout.getMainInputChannels();
    const int out = layout.outputBuses.isEmpty() ? 0 : layout.getMainOutputChannels();
    const bool available = in == 2 && out == 2;
    // Without an attached parameter, the button's own toggle state is the only source for the
    // mode.
    const bool dual = channelModeParameter != nullptr ? isOn (channelModeParameter) : channelModeButton.getToggleState();

    // dontSendNotification keeps this restyle from firing buttonClicked again.
    channelModeButton.setToggleState (dual, juce::dontSendNotification);
    channelModeButton.disableHoverOutline();

    if (available)
    {
        channelModeButton.setInterceptsMouseClicks (true, true);
        channelModeButton.setClickingTogglesState (true);
        channelModeButton.setAutoContrastText (true);
        channelModeButton.setButtonText (dual ? "DUAL MONO" : "STEREO");
        if (dual)
            channelModeButton.setCustomColours (juce::Colour (Palette::lightFill), juce::Colours::black);
        else
            channelModeButton.setCustomColours (juce::Colour (Palette::panel), juce::Colours::white);
    }
    else
    {
        // One channel: there is nothing to choose between.
        channelModeButton.setInterceptsMouseClicks (false, false);
        // With clicks ignored and toggling off, the mode cannot be changed while the layout is not
        // stereo in and out. resetHover clears any hover left over from before.
        channelModeButton.setClickingTogglesState (false);
        channelModeButton.resetHover();
        channelModeButton.setAutoContrastText (false);
        channelModeButton.setButtonText ("MONO");
        // A translucent panel fill with muted text shows the button as inactive.
        channelModeButton.setCustomColours (juce::Colour (Palette::panel).withAlpha (static_cast<juce::uint8> (0x8C)),
                                            juce::Colour (Palette::mutedText));
    }

    channelModeButton.repaint();
}

void ZorAudioProcessorEditor::updatePhaseAndFilterButtons()
{
    // Both buttons use the same rule: a light background means the option is on (post filters, or
    // inverted polarity).
    const bool post = isOn (filterButtonParameter);
    const bool inverted = isOn (wetPolarityParameter);

    filterPlacementButton.setButtonText (post ? "FILTERS: POST" : "FILTERS: PRE");
    applyButtonColourSet (filterPlacementButton, makeButtonColourSet (post));

    phaseButton.setButtonText (inverted ? "PH 180" : "PH 0");
    applyButtonColourSet (phaseButton, makeButtonColourSet (inverted));
}

int ZorAudioProcessorEditor::readLimiterMode() const
{
    // A missing parameter reads as mode 0.
    return limiterButtonParameter != nullptr ? readChoiceIndex (*limiterButtonParameter) : 0;
}

void ZorAudioProcessorEditor::updateLimiterModeButton()
{
    // The button names the mode as the parameter's choice list does, in capitals.
    const auto& modes = Params::limiterButton.choices;
    // The index is clamped again against the choice list itself, so a parameter whose range
    // exceeds the list never indexes past the end of modes.
    const int mode = juce::jlimit (0, static_cast<int> (modes.size()) - 1, readLimiterMode());
    limiterModeButton.setButtonText (juce::String (modes[(size_t) mode]).toUpperCase());
    applyButtonColourSet (limiterModeButton, limiterModeColours (mode));
}

void ZorAudioProcessorEditor::updateShortcutsButton()
{
    const bool enabled = processorRef.uiShortcutsEnabled.load (std::memory_order_relaxed);
    shortcutsButton.setToggleState (enabled, juce::dontSendNotification);
    applyButtonColourSet (shortcutsButton, shortcutsButtonColours (enabled));
}

//==============================================================================
void ZorAudioProcessorEditor::refreshParameterDisplays()
{
    // Each group below is compared with its last-seen value and restyled only on a change, which
    // keeps per-tick calls cheap.
    const bool bypassed = isOn (bypassOnParameter);
    if (bypassed != lastBypassOn)
    {
        lastBypassOn = bypassed;
        ledImageComponent.setVisible (! bypassed);

        // bypassDimmed tracks the overlay separately from lastBypassOn, so a fade starts only when
        // the dim state really changes. Bypass fades in over 200 ms and holds at 0.72 opacity.
        if (bypassed != bypassDimmed)
        {
            bypassDimmed = bypassed;
            if (bypassed)
                bypassOverlay.fadeInAndHold (200, 0.72f);
            else
                bypassOverlay.fadeOutAndHide (200);
        }

        // The LED's visibility has changed, so the stacking is reapplied.
        updateZOrder();
    }

    const bool post = isOn (filterButtonParameter);
    const bool inverted = isOn (wetPolarityParameter);
    if (post != lastFilterButton || inverted != lastWetPolarity)
    {
        lastFilterButton = post;
        lastWetPolarity = inverted;
        updatePhaseAndFilterButtons();
    }

    const int limiterMode = readLimiterMode();
    if (limiterMode != lastLimiterMode)
    {
        lastLimiterMode = limiterMode;
        updateLimiterModeButton();
    }

    const bool dual = isOn (channelModeParameter);
    if (dual != lastChannelMode)
    {
        lastChannelMode = dual;
        updateChannelModeButton();
    }

    // The guard keeps the two-element dirty arrays from being indexed out of range.
    if (activeSlot == 0 || activeSlot == 1)
    {
        // Only the active slot's dirty flag is compared; the other slot's display is not refreshed
        // here.
        const bool dirty = processorRef.slotDirty[activeSlot].load (std::memory_order_relaxed);
        if (dirty != slotDirty[activeSlot])
        {
            slotDirty[activeSlot] = dirty;
            updatePresetNameDisplay();
        }
    }
}

// After a preset load the mode buttons follow the new values at once, not on the next tick.
void ZorAudioProcessorEditor::refreshModeDisplays()
{
    // refreshParameterDisplays restyles only what differs from its cached values. The three calls
    // after it restyle unconditionally, so the buttons are current even when the cached values
    // already match.
    refreshParameterDisplays();
    updateLimiterModeButton();
    updatePhaseAndFilterButtons();
    updateChannelModeButton();
}

void ZorAudioProcessorEditor::tickAnimations (juce::uint32 now)
{
    // Every animation gets the same timestamp, so all of them advance in step within one tick.
    infoPanelHitbox.tickAnimation (now);

    bypassOverlay.tick (now);
    presetFlashOverlay.tick (now);
    slotFlashOverlay.tick (now);

    inputSlider.tickCaption (now);
    outputSlider.tickCaption (now);

    hpfOverlay.tick (now);
    mixOverlay.tick (now);
    lpfOverlay.tick (now);

    delayControl.tickAnimation (now);
}
