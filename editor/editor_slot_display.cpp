// The A/B display: the editor's per-slot cache, the preset name shown in the
// preset bar, the editor's timer, and the white and red button flashes.
#include "editor/plugin_editor.h"

#include "processor/number_text.h"
#include "processor/plugin_processor.h"

#include <cmath>

namespace
{
// Type and property names of a stored parameter entry, read by readStoredParameterValue.
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// Methods below use this to reject slot numbers other than 0 and 1; flashSlotButton instead picks
// a slot for an invalid one.
bool isValidSlot (int slot) { return slot == 0 || slot == 1; }

// Numbers and bools convert directly, with true counting as 1; any other value is read from its
// trimmed text by leadingNumberOrZero, and blank text fails. out is written before the finite
// check, so it changes even when false is returned (a double of 1e40 becomes infinity), which is
// why readTreeFloat passes a temporary.
bool readVarAsFloat (const juce::var& value, float& out)
{
    double number = 0.0;
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = static_cast<double> (value);
    }
    else
    {
        const auto text = value.toString().trim();
        if (text.isEmpty())
            return false;
        number = leadingNumberOrZero (text);
    }

    out = static_cast<float> (number);
    return std::isfinite (out);
}

// A slot's stored state keeps each parameter as <PARAM id="..." value="..."/>.
bool readStoredParameterValue (const juce::ValueTree& tree, const juce::String& parameterId, float& out)
{
    // The first PARAM child with a matching id decides: if it has no value or its value does not
    // read, the result is false and nothing else is searched. Only when no such child exists is
    // the whole tree searched for a property named after the parameter id.
    for (const auto& child : tree)
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == parameterId)
            return child.hasProperty (valueProperty) && readVarAsFloat (child.getProperty (valueProperty), out);

    return readTreeFloat (tree, juce::Identifier (parameterId), out);
}

// Clamps to 0..1: NaN, both infinities and negatives give 0, so +inf gives 0, not 1. Values under
// 1e-12 become exactly 0, which also turns -0.0 into +0.0.
float sanitiseNormalised (float v)
{
    if (! std::isfinite (v) || v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return std::abs (v) < 1.0e-12f ? 0.0f : v;
}
} // namespace

//==============================================================================
bool findPropertyInTree (const juce::ValueTree& tree, const juce::Identifier& name, juce::var& out)
{
    // Depth-first: the node's own property wins, then each child in turn with its whole subtree
    // before the next one; the first hit is copied to out. An invalid tree gives false and leaves
    // out untouched.
    if (! tree.isValid())
        return false;

    if (tree.hasProperty (name))
    {
        out = tree.getProperty (name);
        return true;
    }

    for (const auto& child : tree)
        if (findPropertyInTree (child, name, out))
            return true;

    return false;
}

// out changes only on success; a property that is found but is not a finite number gives false.
bool readTreeFloat (const juce::ValueTree& tree, const juce::Identifier& name, float& out)
{
    juce::var value;
    if (! findPropertyInTree (tree, name, value))
        return false;

    float result = 0.0f;
    if (! readVarAsFloat (value, result))
        return false;

    out = result;
    return true;
}

//==============================================================================
void ZorAudioProcessorEditor::timerCallback()
{
    // Animations and parameter displays update on every tick, but the part below runs at most once
    // per 16 ms. The unsigned subtraction keeps the difference correct when the millisecond
    // counter wraps.
    if (isBeingDestroyed)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    tickAnimations (now);
    refreshParameterDisplays();

    if (now - lastBusPollMs < 16u)
        return;

    lastBusPollMs = now;
    hostIsPlaying = processorRef.hostIsPlaying.load (std::memory_order_relaxed);

    const auto layout = processorRef.getBusesLayout();
    // A layout with no input or output bus counts as 0 channels on that side. The channel-mode
    // button is updated only when a count changes, for example when the input goes from 2 channels
    // to 1.
    const int in = layout.inputBuses.isEmpty() ? 0 : layout.getMainInputChannels();
    const int out = layout.outputBuses.isEmpty() ? 0 : layout.getMainOutputChannels();
    if (in != lastInputChannels || out != lastOutputChannels)
    {
        lastInputChannels = in;
        lastOutputChannels = out;
        updateChannelModeButton();
    }

    inputMeter.tick();
    outputMeter.tick();
}

void ZorAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (isBeingDestroyed)
        return;

    // Only the processor's broadcasts count, and only while a message manager exists. They just
    // set a flag and post an update, so several broadcasts in a row lead to one handleAsyncUpdate.
    if (source == &processorRef && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        slotStatePending = true;
        triggerAsyncUpdate();
    }
}

void ZorAudioProcessorEditor::handleAsyncUpdate()
{
    // A hidden editor returns with slotStatePending still set, and visibilityChanged posts the
    // update again once it is shown; exchange reads and clears the flag in one step.
    if (isBeingDestroyed || ! isShowing())
        return;

    if (! slotStatePending.exchange (false))
        return;

    juce::String names[2];
    processorRef.getCurrentPresetNames (names[0], names[1]);
    for (int slot = 0; slot < 2; ++slot)
    {
        // An empty name from the processor leaves the cached name as it was.
        if (names[slot].isNotEmpty())
            slotPresetNames[slot] = names[slot];
        slotDirty[slot] = processorRef.slotDirty[slot].load (std::memory_order_relaxed);
    }

    followProcessorActiveSlot();
    updatePresetNameDisplay();
    repaint();
}

// Something else (a host state restore) may have moved the active slot.
void ZorAudioProcessorEditor::followProcessorActiveSlot()
{
    // After syncing, both slots are reloaded, so neither cache keeps values from before the
    // switch.
    if (processorRef.getActiveSlot() == activeSlot)
        return;

    syncActiveSlotWithProcessor();
    reloadSlotFromProcessor (0);
    reloadSlotFromProcessor (1);
}

//==============================================================================
void ZorAudioProcessorEditor::copyBaselineIntoCache (int slot)
{
    // No slot check is made here, so callers must pass 0 or 1; values, the dirty flag and the
    // has-values flag all come from the processor's baseline for that slot.
    for (int i = 0; i < numTrackedParameters; ++i)
        slotValues[slot][i] = processorRef.slotBaselines[slot][i].load (std::memory_order_relaxed);
    slotDirty[slot] = processorRef.slotDirty[slot].load (std::memory_order_relaxed);
    slotHasValues[slot] = processorRef.slotHasBaseline[slot].load (std::memory_order_relaxed);
}

void ZorAudioProcessorEditor::ensureSlotCache (int slot)
{
    if (! isValidSlot (slot))
        return;

    if (! slotHasValues[slot])
    {
        if (slotPresetNames[slot].trim().isEmpty())
            slotPresetNames[slot] = factoryDefaultPresetName;

        // Only the active slot can take the live values as its baseline; the
        // check and the capture are one step, as a host restore may switch slots.
        processorRef.runSlotOperation ([this, slot] (int active)
                                       {
                                           if (active == slot)
                                               processorRef.ensureSlotBaseline (slot);
                                       });

        // This copy runs even when the slot was not active and no baseline was made, so
        // slotHasValues mirrors the processor's flag and may stay false.
        copyBaselineIntoCache (slot);
    }

    updatePresetNameDisplay();
}

void ZorAudioProcessorEditor::recaptureSlotBaseline (int slot)
{
    if (! isValidSlot (slot))
        return;

    // The cache is marked empty before the processor captures, then refilled from the fresh
    // baseline.
    slotHasValues[slot] = false;
    processorRef.captureSlotBaseline (slot);
    copyBaselineIntoCache (slot);
    updatePresetNameDisplay();
}

void ZorAudioProcessorEditor::refreshSlotPresetName (int slot)
{
    if (! isValidSlot (slot))
        return;

    // The processor never holds an empty name.
    slotPresetNames[slot] = processorRef.getCurrentPresetName (slot).trim();
}

// When splitPresetPath splits the name, only the leaf is shown, and an empty result shows
// "Default". A dirty active slot gets " *", so a clean Warm reads " Warm " and a dirty one " Warm
// * ".
void ZorAudioProcessorEditor::updatePresetNameDisplay()
{
    auto name = slotPresetNames[activeSlot].trim();
    if (name.isEmpty())
        name = factoryDefaultPresetName;

    juce::String folder, leaf;
    auto shown = splitPresetPath (name, folder, leaf) ? leaf : name;
    if (shown.isEmpty())
        shown = "Default";

    if (slotDirty[activeSlot])
        shown << " *";

    presetNameButton.setButtonText (" " + shown + " ");
}

// Returns false and leaves the cache alone when the processor gives no state tree for the slot.
// With a baseline, the cache takes the baseline's values. Without one, each tracked parameter
// takes its stored value, converted to 0..1 and clamped, or its live value when the tree lacks it;
// a null entry stays 0.
bool ZorAudioProcessorEditor::refreshSlotCache (int slot)
{
    if (! isValidSlot (slot))
        return false;

    juce::ValueTree tree;
    if (! processorRef.getSlotStateTree (slot, tree))
        return false;

    juce::String names[2];
    processorRef.getCurrentPresetNames (names[0], names[1]);
    slotPresetNames[slot] = names[slot].trim().isEmpty() ? juce::String (factoryDefaultPresetName) : names[slot].trim();

    if (processorRef.slotHasBaseline[slot].load (std::memory_order_relaxed))
    {
        for (int i = 0; i < numTrackedParameters; ++i)
            slotValues[slot][i] = processorRef.slotBaselines[slot][i].load (std::memory_order_relaxed);
    }
    else
    {
        slotHasValues[slot] = false;
        for (int i = 0; i < numTrackedParameters; ++i)
        {
            auto* parameter = trackedParameters[i];
            float value = 0.0f;
            if (parameter != nullptr)
            {
                float stored = 0.0f;
                value = readStoredParameterValue (tree, parameter->getParameterID(), stored)
                            ? sanitiseNormalised (parameter->convertTo0to1 (stored))
                            : parameter->getValue();
            }
            slotValues[slot][i] = value;
        }
    }

    slotHasValues[slot] = true;
    slotDirty[slot] = processorRef.slotDirty[slot].load (std::memory_order_relaxed);
    return true;
}

void ZorAudioProcessorEditor::reloadSlotFromProcessor (int slot)
{
    if (! isValidSlot (slot))
        return;

    // Fallback when no tree is available: the name, dirty flag and has-values flag come straight
    // from the processor, and the cached values stay as they were when there is no baseline.
    if (! refreshSlotCache (slot))
    {
        refreshSlotPresetName (slot);
        slotDirty[slot] = processorRef.slotDirty[slot].load (std::memory_order_relaxed);
        slotHasValues[slot] = processorRef.slotHasBaseline[slot].load (std::memory_order_relaxed);
        if (slotHasValues[slot])
            for (int i = 0; i < numTrackedParameters; ++i)
                slotValues[slot][i] = processorRef.slotBaselines[slot][i].load (std::memory_order_relaxed);
    }

    updatePresetNameDisplay();
    repaint();
}

//==============================================================================
void ZorAudioProcessorEditor::placeFlashOverlay (juce::Component* target, juce::Colour colour)
{
    slotFlashOverlay.setFillColour (colour);

    // A BarButton's corner radius and rounded corners are copied so the flash matches its shape;
    // any other target gets 12 on all four corners.
    if (auto* bar = dynamic_cast<BarButton*> (target))
    {
        slotFlashOverlay.setCornerRadius (bar->cornerRadius);
        slotFlashOverlay.setRoundedCorners (bar->roundTopLeft, bar->roundTopRight, bar->roundBottomRight, bar->roundBottomLeft);
    }
    else
    {
        slotFlashOverlay.setCornerRadius (12.0f);
        slotFlashOverlay.setRoundedCorners (true, true, true, true);
    }

    // A button inside a panel is flashed inside that panel.
    auto* parent = target->getParentComponent() != nullptr ? target->getParentComponent() : this;
    // The overlay is moved only when its parent differs. Its bounds are the target's own bounds,
    // which are in the same parent's coordinates.
    if (slotFlashOverlay.getParentComponent() != parent)
    {
        if (auto* oldParent = slotFlashOverlay.getParentComponent())
            oldParent->removeChildComponent (&slotFlashOverlay);
        parent->addAndMakeVisible (slotFlashOverlay);
    }

    slotFlashOverlay.setBounds (target->getBounds());
    // toFront(false) raises the overlay above the target without taking keyboard focus.
    slotFlashOverlay.toFront (false);
}

void ZorAudioProcessorEditor::flashButtonOverlay (juce::Component* button, float peakAlpha)
{
    if (button == nullptr || isBeingDestroyed)
        return;

    placeFlashOverlay (button, juce::Colour (0xFFFFFFFF));
    // peakAlpha is clamped to 0..1, so 1.5 flashes at full alpha.
    slotFlashOverlay.trigger (60, 260, juce::jlimit (0.0f, 1.0f, peakAlpha), 1);

    // Raising the overlay can put it above an open dialog, so the topmost dialog overlay is
    // brought forward again.
    if (dialogOverlayCount >= 1)
        if (auto* top = topDialogOverlay.getComponent())
            top->toFront (true);
}

void ZorAudioProcessorEditor::flashSlotButton (int slot)
{
    if (isBeingDestroyed)
        return;

    // An invalid slot, such as -1 from a failed copy, flashes B when isStateA is set and A
    // otherwise.
    if (! isValidSlot (slot))
        slot = processorRef.isStateA.load (std::memory_order_relaxed) ? 1 : 0;

    placeFlashOverlay (slot == 1 ? &slotBButton : &slotAButton, juce::Colour (0xFFB84444));
    slotFlashOverlay.trigger (60, 260, 0.4f, 2);

    if (dialogOverlayCount >= 1)
        if (auto* top = topDialogOverlay.getComponent())
            top->toFront (true);
}
