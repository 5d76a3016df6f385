#include "processor/dirty_tracking.h"

#include "processor/plugin_processor.h"
#include "processor/slot_helpers.h"
#include "processor/thread_token.h"

#include <cmath>

namespace
{
constexpr juce::uint32 suppressionWindowMs = 200;

// Nearest whole number, halves away from zero, as text.
juce::String wholeNumberText (double value)
{
    if (! std::isfinite (value))
        return "0";

    return juce::String (static_cast<juce::int64> (std::round (value)));
}
} // namespace

juce::String valueTextForComparison (const juce::String& id, double realValue)
{
    // The filters compare as "OFF" whenever their own Off test says so.
    if (id == ParamIDs::hpfHz)
        return std::isfinite (realValue) && isHighPassActive (static_cast<float> (realValue)) ? wholeNumberText (realValue)
                                                                                                : juce::String ("OFF");

    if (id == ParamIDs::lpfHz)
        return std::isfinite (realValue) && isLowPassActive (static_cast<float> (realValue)) ? wholeNumberText (realValue)
                                                                                               : juce::String ("OFF");

    if (id == ParamIDs::globalMix || id == ParamIDs::limiterButton || id == ParamIDs::filterButton
        || id == ParamIDs::wetPolarity || id == ParamIDs::channelMode)
        return wholeNumberText (realValue);

    // A value a hair below zero would show "-0.00" against a baseline's "0.00".
    const auto text = juce::String (realValue, 2);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

bool parameterValuesMatch (juce::AudioProcessorValueTreeState& state, const juce::String& id, float a, float b)
{
    if (auto* parameter = state.getParameter (id))
        return valueTextForComparison (id, parameter->convertFrom0to1 (clampUnit (a)))
               == valueTextForComparison (id, parameter->convertFrom0to1 (clampUnit (b)));

    return std::abs (a - b) <= 1.0e-6f;
}

//==============================================================================
void ZorAudioProcessor::captureSlotBaseline (int slot)
{
    slot = clampSlot (slot);
    suppressDirtyMarking();

    for (int i = 0; i < numTrackedParameters; ++i)
    {
        const auto value = trackedParameters[i] != nullptr ? clampUnit (trackedParameters[i]->getValue()) : 0.0f;
        slotBaselines[slot][i].store (value, std::memory_order_relaxed);
    }

    slotHasBaseline[slot].store (true, std::memory_order_relaxed);
    slotDirty[slot].store (false);
    clearDirtySuppression();

    // A change the host made while the values were read was ignored above and
    // may not be in the baseline: compare once more now that changes count.
    if (slot == getActiveSlot())
        updateSlotDirty (slot);

    notifyStateChanged();
}

void ZorAudioProcessor::ensureSlotBaseline (int slot)
{
    slot = clampSlot (slot);

    if (! slotHasBaseline[slot].load (std::memory_order_relaxed))
        captureSlotBaseline (slot);
}

void ZorAudioProcessor::updateSlotDirty (int slot)
{
    slot = clampSlot (slot);

    if (! slotHasBaseline[slot].load (std::memory_order_relaxed))
        return;

    bool dirty = false;

    for (int i = 0; i < numTrackedParameters && ! dirty; ++i)
    {
        if (trackedParameters[i] == nullptr)
            continue;

        const auto current = clampUnit (trackedParameters[i]->getValue());
        const auto base = clampUnit (slotBaselines[slot][i].load (std::memory_order_relaxed));
        dirty = ! parameterValuesMatch (apvts, trackedParameterIds[i], base, current);
    }

    if (slotDirty[slot].exchange (dirty) != dirty)
        notifyStateChanged();
}

//==============================================================================
void ZorAudioProcessor::clearDirtySuppression()
{
    dirtySuppressUntilMs.store (0);
}

void ZorAudioProcessor::suppressDirtyMarking()
{
    const auto deadline = juce::Time::getMillisecondCounter() + suppressionWindowMs;
    auto current = dirtySuppressUntilMs.load();

    while (current < deadline && ! dirtySuppressUntilMs.compare_exchange_weak (current, deadline))
    {
    }
}

bool ZorAudioProcessor::isDirtyMarkingSuppressed() const
{
    const auto deadline = dirtySuppressUntilMs.load();

    if (deadline == 0)
        return false;

    const auto remaining = static_cast<juce::int32> (deadline - juce::Time::getMillisecondCounter());
    return remaining > 0;
}

//==============================================================================
void ZorAudioProcessor::rememberMessageThread() noexcept
{
    messageThreadToken.store (claimThreadToken(), std::memory_order_relaxed);
}

bool ZorAudioProcessor::isOnMessageThread() const noexcept
{
    const auto token = currentThreadToken();
    return token != 0 && token == messageThreadToken.load (std::memory_order_relaxed);
}

// Host automation calls this on the audio thread, where the dirty test (text
// formatting, a change message) must not run: there only a flag is raised, and
// the processor's timer runs the test on the message thread.
void ZorAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (isApplyingSlot.load (std::memory_order_acquire) || isLoadingState.load (std::memory_order_acquire))
        return;

    if (isDirtyMarkingSuppressed())
        return;

    bool tracked = false;

    for (const auto& id : trackedParameterIds)
        tracked = tracked || id == parameterID;

    if (! tracked)
        return;

    if (isOnMessageThread())
    {
        // A slot operation on the host's thread holds the lock while the live
        // state and the active slot disagree; test again once it has finished.
        const juce::ScopedTryLock operation (slotOperationLock);

        if (operation.isLocked())
        {
            updateSlotDirty (getActiveSlot());
            return;
        }
    }

    dirtyRecheckPending.store (true, std::memory_order_release);
}

void ZorAudioProcessor::runPendingDirtyRecheck()
{
    if (! dirtyRecheckPending.load (std::memory_order_acquire))
        return;

    const juce::ScopedTryLock operation (slotOperationLock);

    if (! operation.isLocked())
        return;

    dirtyRecheckPending.store (false, std::memory_order_release);
    updateSlotDirty (getActiveSlot());
}
