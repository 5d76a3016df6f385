/*
 * Keeps two A/B slots of parameter state for the processor. The live parameter state always holds
 * the active slot's sound, while slotStates holds serialised blobs, and the active slot's blob may
 * lag the live state. Every public operation takes slotOperationLock, a re-entrant critical
 * section, so copySlot can call readSlot and writeSlot while already holding it. The short
 * slotStateLock spin lock guards only the blobs, and presetNameLock guards only the names. Blobs
 * from outside are rebuilt by slotTreeFromBlob before they are stored or applied, and here the
 * live state is replaced only through applySlotStateLocked.
 */
#include "processor/plugin_processor.h"

#include "processor/slot_helpers.h"
#include "processor/state_tree.h"

#include <vector>

namespace
{
// A name from outside that is not one a preset can have (too long, or not
// strict UTF-8) names the default preset, as a missing one does.
juce::String cleanPresetName (const juce::String& name)
{
    // A rejected name becomes the default name without being trimmed. Otherwise "  Pad " becomes
    // "Pad", and text of spaces alone becomes the default.
    if (! PresetManager::isAcceptablePresetName (name))
        return factoryDefaultPresetName;

    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? juce::String (factoryDefaultPresetName) : trimmed;
}
} // namespace

//==============================================================================
bool ZorAudioProcessor::isValidSlotTree (const juce::ValueTree& tree) const
{
    // Only the root's type is checked here, because slotTreeFromBlob has already rebuilt
    // everything below it.
    return tree.isValid() && tree.getType().toString() == parameterStateType;
}

bool ZorAudioProcessor::isValidSlotState (const juce::MemoryBlock& blob) const
{
    // An empty or oversized blob rebuilds to an invalid tree and so fails here.
    return isValidSlotTree (slotTreeFromBlob (blob, apvts));
}

//==============================================================================
bool ZorAudioProcessor::applySlotState (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    return applySlotStateLocked (blob);
}

bool ZorAudioProcessor::applySlotStateLocked (const juce::MemoryBlock& blob)
{
    // Both flags are raised before anything is parsed. FinishOnExit runs finishStateLoad on every
    // return, including the early false for an invalid blob.
    isLoadingState.store (true, std::memory_order_release);
    isApplyingSlot.store (true, std::memory_order_release);

    struct FinishOnExit
    {
        ZorAudioProcessor& owner;
        ~FinishOnExit() { owner.finishStateLoad(); }
    } finishOnExit { *this };

    auto incoming = slotTreeFromBlob (blob, apvts);

    if (! isValidSlotTree (incoming))
        return false;

    // The live tree is copied before replaceState so its bypassOn PARAM can be carried into the
    // incoming tree. Slot trees never hold bypass, so loading a slot keeps the current bypass
    // setting; if the live tree has none, the incoming tree gets none either.
    const auto live = apvts.copyState();

    // Converts old filter Off values, unless the incoming tree is already marked as converted.
    migrateFilterOffSentinels (incoming);
    copyParamFromTree (live, incoming, ParamIDs::bypassOn);

    apvts.replaceState (incoming);
    return true;
}

void ZorAudioProcessor::captureCurrentState (juce::MemoryBlock& out)
{
    // copyState gives a separate tree, so marking and stripping it in slotBlobFromLiveTree leaves
    // the live state untouched.
    auto copy = apvts.copyState();
    slotBlobFromLiveTree (copy, out);
}

//==============================================================================
// The first prepareToPlay gives every slot that is still empty the current state.
void ZorAudioProcessor::fillEmptySlotsOnce()
{
    // prepareToPlay runs on the host's thread: keep a concurrent host state
    // call from interleaving with the fill.
    const juce::ScopedLock operationLock (slotOperationLock);

    // The flag is checked under the operation lock, so only the first call fills; every later call
    // returns at once.
    if (slotsInitialised)
        return;

    bool slotEmpty[2] {};

    {
        // Emptiness is read under the spin lock, but the capture below runs outside it, because
        // copyState and serialising allocate. The spin lock is taken again only for the copies.
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        slotEmpty[0] = slotStates[0].isEmpty();
        slotEmpty[1] = slotStates[1].isEmpty();
    }

    if (slotEmpty[0] || slotEmpty[1])
    {
        juce::MemoryBlock current;
        captureCurrentState (current);

        const juce::SpinLock::ScopedLockType lock (slotStateLock);

        // Both empty slots receive the same capture, so on a fresh instance A and B start
        // identical.
        for (int slot = 0; slot < 2; ++slot)
            if (slotEmpty[slot])
                copySlotBlob (current, slotStates[slot]);
    }

    slotsInitialised = true;
}

//==============================================================================
void ZorAudioProcessor::switchToSlotA() { switchToSlot (0); }
void ZorAudioProcessor::switchToSlotB() { switchToSlot (1); }

void ZorAudioProcessor::switchToSlot (int target)
{
    const juce::ScopedLock operation (slotOperationLock);

    // target comes from switchToSlotA or switchToSlotB as 0 or 1, so it indexes slotStates without
    // clamping.
    const int current = getActiveSlot();

    if (current == target)
        return;

    juce::MemoryBlock targetBlob;

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        // The live state is saved into the slot being left before the target's blob is copied out,
        // both under one hold of the spin lock.
        captureCurrentState (slotStates[current]);
        copySlotBlob (slotStates[target], targetBlob);
    }

    // On failure isStateA is left unchanged, so the same slot stays active, but its stored blob
    // already holds the live state captured above.
    if (! applySlotStateLocked (targetBlob))
        return;

    isStateA.store (target == 0, std::memory_order_relaxed);

    // A slot visited for the first time takes its baseline from the state just applied.
    if (! slotHasBaseline[target].load (std::memory_order_relaxed))
        captureSlotBaseline (target);

    updateSlotDirty (target);
    dirtySuppressUntilMs.store (0);
    notifyStateChanged();
}

//==============================================================================
bool ZorAudioProcessor::getSlotState (int slot, juce::MemoryBlock& out)
{
    const juce::ScopedLock operation (slotOperationLock);
    slot = clampSlot (slot);

    const int active = getActiveSlot();

    // A slot that is not active is served from its stored blob and validated, so a slot that is
    // still empty yields false.
    if (slot != active)
    {
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            copySlotBlob (slotStates[slot], out);
        }

        return isValidSlotState (out);
    }

    // copyState rather than a plain copy of the live tree: it holds the
    // parameter state's lock against a concurrent replaceState and writes the
    // latest parameter values first, which the framework otherwise does only on
    // a slow timer (a copy right after a knob move would miss the move).
    captureCurrentState (out);

    // captureCurrentState leaves out empty when the live state cannot be written as XML.
    if (out.isEmpty())
        return false;

    return isValidSlotState (out);
}

bool ZorAudioProcessor::getSlotStateTree (int slot, juce::ValueTree& out)
{
    // out is cleared first, so every false return leaves it an invalid tree.
    out = juce::ValueTree();

    juce::MemoryBlock blob;

    if (! getSlotState (slot, blob))
        return false;

    auto tree = slotTreeFromBlob (blob, apvts);

    if (! isValidSlotTree (tree))
        return false;

    out = tree;
    return true;
}

bool ZorAudioProcessor::setSlotState (int slot, const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    slot = clampSlot (slot);

    // The blob is rebuilt and written again, so what is stored has the canonical form: every
    // parameter present, values finite and in range, no bypass and no extra data.
    auto tree = slotTreeFromBlob (blob, apvts);

    if (! isValidSlotTree (tree))
        return false;

    juce::MemoryBlock cleaned;

    if (! slotBlobFromTree (tree, cleaned))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        copySlotBlob (cleaned, slotStates[slot]);
    }

    // A blob stored into the active slot is also applied to the live state, and that result is
    // returned; otherwise listeners are only notified.
    const int active = getActiveSlot();

    if (slot == active)
        return applySlotStateLocked (cleaned);

    notifyStateChanged();
    return true;
}

//==============================================================================
bool ZorAudioProcessor::readSlot (int slot, SlotCopy& out)
{
    const juce::ScopedLock operation (slotOperationLock);
    slot = clampSlot (slot);

    if (! getSlotState (slot, out.state))
        return false;

    // A blank stored name reads as the default name.
    const auto name = getCurrentPresetName (slot).trim();
    out.presetName = name.isEmpty() ? juce::String (factoryDefaultPresetName) : name;
    out.dirty = slotDirty[slot].load();
    out.hasBaseline = slotHasBaseline[slot].load (std::memory_order_relaxed);
    // The baseline is always copied in full, numTrackedParameters values, whether or not
    // hasBaseline is set.
    out.baseline.resize ((size_t) numTrackedParameters);

    for (int i = 0; i < numTrackedParameters; ++i)
        out.baseline[(size_t) i] = slotBaselines[slot][i].load (std::memory_order_relaxed);

    return true;
}

bool ZorAudioProcessor::writeSlot (int slot, const SlotCopy& copy)
{
    const juce::ScopedLock operation (slotOperationLock);

    // The state is written first. If setSlotState rejects the blob, the target's name, dirty flag
    // and baseline stay as they were.
    if (! setSlotState (slot, copy.state))
        return false;

    setSlotInfo (slot, copy.presetName, copy.dirty, copy.hasBaseline, copy.baseline);
    return true;
}

bool ZorAudioProcessor::copySlot (int from, int to)
{
    const juce::ScopedLock operation (slotOperationLock);
    from = clampSlot (from);
    to = clampSlot (to);

    // Copying a slot onto itself succeeds with no work; a pair such as (-3, 0) clamps to (0, 0)
    // and takes this path.
    if (from == to)
        return true;

    SlotCopy copy;
    // When from is active, readSlot takes the live state; when to is active, writeSlot applies the
    // copy to the live state.
    return readSlot (from, copy) && writeSlot (to, copy);
}

bool ZorAudioProcessor::copyActiveSlotToOther()
{
    // 1 - active is the other of the two slots: 0 gives 1 and 1 gives 0.
    return runSlotOperation ([this] (int active) { return copySlot (active, 1 - active); });
}

void ZorAudioProcessor::setSlotInfo (int slot, const juce::String& name, bool dirty, bool hasBaseline,
                                     const std::vector<float>& values)
{
    const juce::ScopedLock operation (slotOperationLock);
    slot = clampSlot (slot);

    setCurrentPresetName (slot, name);

    for (int i = 0; i < numTrackedParameters; ++i)
    {
        // Missing values read as 0. With numTrackedParameters 5 and three values given, entries 3
        // and 4 become 0; NaN and infinity also become 0, and other values are clamped to 0..1.
        const auto value = (size_t) i < values.size() ? values[(size_t) i] : 0.0f;
        slotBaselines[slot][i].store (clampUnit (value), std::memory_order_relaxed);
    }

    slotHasBaseline[slot].store (hasBaseline, std::memory_order_relaxed);
    // A slot without a baseline is never marked dirty, whatever dirty says.
    slotDirty[slot].store (hasBaseline && dirty);
    notifyStateChanged();
}

bool ZorAudioProcessor::resetSlotToDefault (int slot)
{
    const juce::ScopedLock operation (slotOperationLock);
    slot = clampSlot (slot);

    auto copy = apvts.copyState();
    // The reset starts from a copy of the live tree, so every PARAM it holds gets its default.
    // Removing instance data then drops bypass and the instance properties.
    resetParamValuesToDefaults (copy, apvts);
    removeInstanceOnlyData (copy);

    juce::MemoryBlock blob;

    if (! slotBlobFromTree (copy, blob))
        return false;

    // The defaults are read before setSlotState, which replaces the live state when slot is
    // active. A null tracked entry keeps 0.
    float defaults[numTrackedParameters] {};

    for (int i = 0; i < numTrackedParameters; ++i)
        if (trackedParameters[i] != nullptr)
            defaults[i] = clampUnit (trackedParameters[i]->getDefaultValue());

    if (! setSlotState (slot, blob))
        return false;

    setCurrentPresetName (slot, factoryDefaultPresetName);

    for (int i = 0; i < numTrackedParameters; ++i)
        slotBaselines[slot][i].store (defaults[i], std::memory_order_relaxed);

    slotHasBaseline[slot].store (true, std::memory_order_relaxed);
    slotDirty[slot].store (false);
    notifyStateChanged();
    return true;
}

void ZorAudioProcessor::setSlotPresetAndBaseline (int slot, const juce::String& name)
{
    const juce::ScopedLock operation (slotOperationLock);
    slot = clampSlot (slot);
    setCurrentPresetName (slot, name);
    captureSlotBaseline (slot);
}

//==============================================================================
void ZorAudioProcessor::setCurrentPresetName (int slot, const juce::String& name)
{
    slot = clampSlot (slot);
    // The name is cleaned before the spin lock, so only a swap happens inside it. The old name
    // ends up in cleaned and is released after the lock is gone, because locals are destroyed in
    // reverse order.
    auto cleaned = cleanPresetName (name);

    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetNames[slot].swapWith (cleaned);
}

juce::String ZorAudioProcessor::getCurrentPresetName (int slot)
{
    slot = clampSlot (slot);
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    // The name is copied while the lock is held.
    return currentPresetNames[slot];
}

void ZorAudioProcessor::getCurrentPresetNames (juce::String& a, juce::String& b)
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    a = currentPresetNames[0];
    b = currentPresetNames[1];
}

void ZorAudioProcessor::setCurrentPresetNames (const juce::String& a, const juce::String& b)
{
    // Both names are cleaned before locking, so the two slots change together under one hold of
    // the lock.
    auto cleanedA = cleanPresetName (a);
    auto cleanedB = cleanPresetName (b);

    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetNames[0].swapWith (cleanedA);
    currentPresetNames[1].swapWith (cleanedB);
}
