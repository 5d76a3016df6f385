#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/parameters.h"
#include "processor/preset_manager.h"
#include "processor/signal_chain.h"
#include "processor/thread_token.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class PresetManager;
class UntrustedXmlElement;

class ZorAudioProcessor : public juce::AudioProcessor,
                          public juce::ChangeBroadcaster,
                          public juce::Timer,
                          public juce::AsyncUpdater,
                          public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numTrackedParameters = Params::numTrackedParameters;

    ZorAudioProcessor();
    ~ZorAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // A/B slots (slot 0 is A, 1 is B; any other index is forced into 0..1)
    int getActiveSlot() const noexcept { return isStateA.load (std::memory_order_relaxed) ? 0 : 1; }

    // Runs one user operation on the slots whole, under the lock the host's
    // state calls take, so that a host save or restore on its own thread sees
    // all of it or none of it. The operation is handed the active slot as it
    // stands under the lock and may call any slot operation (the lock is taken
    // again on the same thread). Never call it on the audio thread.
    template <typename Operation>
    auto runSlotOperation (Operation&& operation)
    {
        const juce::ScopedLock lock (slotOperationLock);
        return operation (getActiveSlot());
    }

    // One slot as a user copies it: its state and what the preset bar shows of it.
    struct SlotCopy
    {
        juce::MemoryBlock state;
        juce::String presetName;
        bool dirty = false;
        bool hasBaseline = false;
        std::vector<float> baseline;
    };

    // Reads a slot, or stores one into a slot, in one step each.
    bool readSlot (int slot, SlotCopy& out);
    bool writeSlot (int slot, const SlotCopy& copy);

    void switchToSlotA();
    void switchToSlotB();
    bool getSlotState (int slot, juce::MemoryBlock& out);
    bool getSlotStateTree (int slot, juce::ValueTree& out);
    bool setSlotState (int slot, const juce::MemoryBlock& blob);
    // True when the blob holds a parameter state that a slot can take and that,
    // once live, is captured into a slot blob that reads back (what the paste
    // check asks).
    bool isValidSlotState (const juce::MemoryBlock& blob) const;
    bool copySlot (int from, int to);
    bool copyActiveSlotToOther();
    void setSlotInfo (int slot, const juce::String& name, bool dirty, bool hasBaseline, const std::vector<float>& values);
    bool resetSlotToDefault (int slot);
    void setSlotPresetAndBaseline (int slot, const juce::String& name);
    void setCurrentPresetName (int slot, const juce::String& name);
    juce::String getCurrentPresetName (int slot);
    void getCurrentPresetNames (juce::String& a, juce::String& b);
    void setCurrentPresetNames (const juce::String& a, const juce::String& b);

    // Slot baselines and dirty tracking
    void captureSlotBaseline (int slot);
    void ensureSlotBaseline (int slot);
    void clearDirtySuppression();
    void suppressDirtyMarking();

    //==============================================================================
    // Shared with the editor and the preset UI, which use them directly on the
    // message thread; the ones other threads touch too are atomics.
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float> meterInPosition { 0.0f };
    std::atomic<float> meterOutPosition { 0.0f };
    std::atomic<bool> isStateA { true };
    std::atomic<bool> slotDirty[2] { { false }, { false } };
    std::atomic<float> slotBaselines[2][numTrackedParameters] {};
    std::atomic<bool> slotHasBaseline[2] { { false }, { false } };
    std::atomic<bool> uiShortcutsEnabled { true };
    std::atomic<bool> hostIsPlaying { false };

private:
    // Change notification (any thread): coalesces into one change message.
    void notifyStateChanged();
    void cacheParameterPointers();
    void finishStateLoad();

    // Audio path around the chain
    void updateHostIsPlaying() noexcept;
    void passThroughWhileLoading (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, double sampleRate) noexcept;
    void publishMeters (float inputPeak, float outputPeak, double sampleRate, int numSamples) noexcept;

    // Slots
    void fillEmptySlotsOnce();
    bool applySlotState (const juce::MemoryBlock& blob);
    bool applySlotStateLocked (const juce::MemoryBlock& blob);
    void captureCurrentState (juce::MemoryBlock& out);
    // Our state type, and what will be stored of it reads back.
    bool isValidSlotTree (const juce::ValueTree& tree) const;
    void switchToSlot (int target);

    // Dirty tracking
    void updateSlotDirty (int slot);
    bool isDirtyMarkingSuppressed() const;
    // Notes the calling thread as the message thread; call it only there.
    void rememberMessageThread() noexcept;
    bool isOnMessageThread() const noexcept;
    // Runs a dirty test that parameterChanged deferred; called by the timer.
    void runPendingDirtyRecheck();

    // Host state block
    juce::String writeSlotBaseline (int slot) const;
    void readSlotBaseline (int slot, const UntrustedXmlElement& root, const juce::String& attributeName);
    static void decodeSlotBlob (const juce::String& text, juce::MemoryBlock& out);
    void stripNamePropertiesFromBlob (juce::MemoryBlock& blob);

    //==============================================================================
    juce::SpinLock slotStateLock;
    ParameterValuePointers parameterValues;

    std::atomic<float> inputPeakLevel { 0.0f };
    std::atomic<float> outputPeakLevel { 0.0f };
    std::atomic<double> lastBlockTimeSeconds { 0.0 };
    std::atomic<double> lastMeterTickSeconds { 0.0 };

    juce::MemoryBlock slotStates[2];
    bool slotsInitialised = false;
    std::atomic<bool> isLoadingState { false };
    juce::SpinLock presetNameLock;
    juce::String currentPresetNames[2] { factoryDefaultPresetName, factoryDefaultPresetName };
    juce::String trackedParameterIds[numTrackedParameters];
    juce::RangedAudioParameter* trackedParameters[numTrackedParameters] {};
    std::atomic<juce::uint32> dirtySuppressUntilMs { 0 };
    std::atomic<bool> asyncUpdatePending { false };
    std::atomic<bool> isApplyingSlot { false };

    // The distortion chain with its filters, delay, smoothers and limiter.
    SignalChain signalChain;

    // Slot operations run on the message thread and on the host's state thread.
    // This lock makes each one whole, so a host state call can never capture the
    // live values of one slot while a switch on the other thread has already
    // applied them but not yet named the other slot active. Order: this lock,
    // then slotStateLock, then the parameter state's lock. Never taken on the
    // audio thread.
    juce::CriticalSection slotOperationLock;

    // Raised by parameterChanged off the message thread (host automation), where
    // the dirty test must not run because it formats strings and notifies; the
    // 16 ms timer then runs the test for the active slot.
    std::atomic<bool> dirtyRecheckPending { false };

    // The token of the message thread as the constructor or the timer last saw
    // it. parameterChanged tells the threads apart by it because the
    // framework's own test takes a lock, and host automation calls the
    // listener on the audio thread. A token rather than the thread's id: a new
    // audio thread may get the id of a message thread that has ended. Until it
    // is known, every change takes the deferred path.
    std::atomic<ThreadToken> messageThreadToken { 0 };
    static_assert (std::atomic<ThreadToken>::is_always_lock_free);

public:
    // The preset folders and files, used by the editor and the preset UI.
    // Declared last so that it goes first: it is deleted while the parameter
    // state and the load flags it points to still exist.
    std::unique_ptr<PresetManager> presetManager;

private:
    friend struct ZorAudioProcessorTestPeer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorAudioProcessor)
};
