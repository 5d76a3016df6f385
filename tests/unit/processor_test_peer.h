#pragma once

#include "processor/plugin_processor.h"

// Reaches into the processor's private state for the tests: what the host and
// the editor cannot see (peak followers, meter clock, load flags, stored slot
// blobs, tracked parameters) and the operations only the class itself calls.
struct ZorAudioProcessorTestPeer
{
    explicit ZorAudioProcessorTestPeer (ZorAudioProcessor& p) : processor (p) {}

    ZorAudioProcessor& processor;

    std::atomic<float>& inputPeakLevel { processor.inputPeakLevel };
    std::atomic<float>& outputPeakLevel { processor.outputPeakLevel };
    std::atomic<double>& lastBlockTimeSeconds { processor.lastBlockTimeSeconds };
    std::atomic<double>& lastMeterTickSeconds { processor.lastMeterTickSeconds };
    std::atomic<bool>& isLoadingState { processor.isLoadingState };
    std::atomic<bool>& isApplyingSlot { processor.isApplyingSlot };
    std::atomic<bool>& asyncUpdatePending { processor.asyncUpdatePending };
    std::atomic<juce::uint32>& dirtySuppressUntilMs { processor.dirtySuppressUntilMs };
    juce::SpinLock& slotStateLock { processor.slotStateLock };
    juce::MemoryBlock (&slotStates)[2] { processor.slotStates };
    juce::String (&trackedParameterIds)[ZorAudioProcessor::numTrackedParameters] { processor.trackedParameterIds };
    juce::RangedAudioParameter* (&trackedParameters)[ZorAudioProcessor::numTrackedParameters] { processor.trackedParameters };
    const ParameterValuePointers& parameterValues { processor.parameterValues };
    SignalChain& signalChain { processor.signalChain };

    void notifyStateChanged() { processor.notifyStateChanged(); }
    bool applySlotState (const juce::MemoryBlock& blob) { return processor.applySlotState (blob); }
    void captureCurrentState (juce::MemoryBlock& out) { processor.captureCurrentState (out); }
    bool isDirtyMarkingSuppressed() const { return processor.isDirtyMarkingSuppressed(); }
};

inline ZorAudioProcessorTestPeer testPeer (ZorAudioProcessor& processor)
{
    return ZorAudioProcessorTestPeer (processor);
}
