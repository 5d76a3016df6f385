/*
 * Hosts the plugin. It owns the parameter state, caches raw value pointers for the audio path, and
 * listens to every tracked parameter. It creates the preset manager, whose loads feed the A/B slot
 * baseline, and loads the default preset before the first block. Each block runs the signal chain,
 * or a plain pass-through while a state is being loaded, then publishes peak levels and a time
 * stamp for the meters. Change notifications from any thread are merged into a single asynchronous
 * change message.
 */
#include "processor/plugin_processor.h"

#include "editor/plugin_editor.h"
#include "processor/level_meter.h"
#include "processor/preset_manager.h"
#include "processor/state_tree.h"

//==============================================================================
ZorAudioProcessor::ZorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, parameterStateType, createParameterLayout())
{
    // The thread is remembered only when construction runs on the current message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        rememberMessageThread();

    // Marks every state this program writes as using the current filter Off values.
    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);

    // Pointers are cached right after the parameter state exists, before any preset load or block
    // reads through them.
    cacheParameterPointers();

    for (int i = 0; i < numTrackedParameters; ++i)
    {
        // Both the IDs and the parameters are copied into members. A parameter the layout lacks
        // stays null and gets no listener.
        trackedParameterIds[i] = Params::trackedParameterIds[(size_t) i];
        trackedParameters[i] = apvts.getParameter (trackedParameterIds[i]);

        if (trackedParameters[i] != nullptr)
            apvts.addParameterListener (trackedParameterIds[i], this);
    }

    // Every preset load names the active slot and makes the loaded values its baseline.
    presetManager = std::make_unique<PresetManager> (apvts, "brevok", "ZOR", &isLoadingState, &isApplyingSlot,
                                                     [this] (const juce::String& presetName)
                                                     {
                                                         // The callback names the active slot with the loaded
                                                         // preset and makes the loaded values that slot's
                                                         // baseline, through the slot operation.
                                                         runSlotOperation ([this, &presetName] (int active)
                                                                           { setSlotPresetAndBaseline (active, presetName); });
                                                     });

    if (presetManager != nullptr)
        presetManager->loadDefaultPreset();

    // Both meter stamps start at construction time, so the first comparison against them measures
    // from then rather than from zero.
    const auto now = meterClockSeconds();
    lastBlockTimeSeconds.store (now, std::memory_order_relaxed);
    lastMeterTickSeconds.store (now, std::memory_order_relaxed);

    // The timer ticks every 16 ms.
    startTimer (16);
}

ZorAudioProcessor::~ZorAudioProcessor()
{
    // A queued change message is cancelled first, so none is delivered while the listeners and the
    // timer are being taken down.
    cancelPendingUpdate();

    for (const auto& id : trackedParameterIds)
        if (id.isNotEmpty())
            apvts.removeParameterListener (id, this);

    stopTimer();
}

void ZorAudioProcessor::cacheParameterPointers()
{
    auto& v = parameterValues;
    v.inputGainValue = apvts.getRawParameterValue (ParamIDs::inputGain);
    v.zorDriveDbValue = apvts.getRawParameterValue (ParamIDs::zorDriveDb);
    v.zorFreqValue = apvts.getRawParameterValue (ParamIDs::zorFreq);
    v.zorAmountValue = apvts.getRawParameterValue (ParamIDs::zorAmount);
    v.outputGainValue = apvts.getRawParameterValue (ParamIDs::outputGain);
    v.bypassOnValue = apvts.getRawParameterValue (ParamIDs::bypassOn);
    v.limiterButtonValue = apvts.getRawParameterValue (ParamIDs::limiterButton);
    v.channelModeValue = apvts.getRawParameterValue (ParamIDs::channelMode);
    v.filterButtonValue = apvts.getRawParameterValue (ParamIDs::filterButton);
    v.hpfHzValue = apvts.getRawParameterValue (ParamIDs::hpfHz);
    v.lpfHzValue = apvts.getRawParameterValue (ParamIDs::lpfHz);
    v.wetPolarityValue = apvts.getRawParameterValue (ParamIDs::wetPolarity);
    v.msDelayForPhaseValue = apvts.getRawParameterValue (ParamIDs::msDelayForPhase);
    v.globalMixValue = apvts.getRawParameterValue (ParamIDs::globalMix);
}

//==============================================================================
void ZorAudioProcessor::notifyStateChanged()
{
    // The exchange queues at most one update for any number of calls. handleAsyncUpdate clears the
    // flag before sending, so a change made during the send queues a fresh update.
    if (! asyncUpdatePending.exchange (true))
        triggerAsyncUpdate();
}

void ZorAudioProcessor::handleAsyncUpdate()
{
    asyncUpdatePending.store (false);
    sendChangeMessage();
}

void ZorAudioProcessor::finishStateLoad()
{
    // The release stores pair with the acquire load in processBlock. Once the audio thread sees
    // loading as over, it also sees the parameter values written during the load.
    isApplyingSlot.store (false, std::memory_order_release);
    isLoadingState.store (false, std::memory_order_release);
    notifyStateChanged();
}

//==============================================================================
const juce::String ZorAudioProcessor::getName() const { return "ZOR"; }

// A queued change notification is kept: it may announce a state the host has
// just restored, and an open editor would otherwise go on showing the old one.
void ZorAudioProcessor::releaseResources() {}

double ZorAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZorAudioProcessor::acceptsMidi() const { return false; }
bool ZorAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ZorAudioProcessor::createEditor() { return new ZorAudioProcessorEditor (*this); }
bool ZorAudioProcessor::hasEditor() const { return true; }

int ZorAudioProcessor::getNumPrograms() { return 1; }
int ZorAudioProcessor::getCurrentProgram() { return 0; }
void ZorAudioProcessor::setCurrentProgram (int) {}

// The VST3 client publishes a one-program list; a program without a name makes
// VST3 validators fail, so the single program is called "Default".
const juce::String ZorAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }

void ZorAudioProcessor::changeProgramName (int, const juce::String&) {}

bool ZorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only mono and stereo are accepted, and the input must match the output, so a layout like
    // mono in and stereo out is refused.
    const auto out = layouts.getMainOutputChannelSet();
    const auto channels = out.size();

    if (channels != 1 && channels != 2)
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void ZorAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    fillEmptySlotsOnce();

    // Meters and both stamps restart so a new preparation shows no peaks left from before.
    inputPeakLevel.store (0.0f, std::memory_order_relaxed);
    outputPeakLevel.store (0.0f, std::memory_order_relaxed);
    meterInPosition.store (0.0f, std::memory_order_relaxed);
    meterOutPosition.store (0.0f, std::memory_order_relaxed);
    const auto now = meterClockSeconds();
    lastBlockTimeSeconds.store (now, std::memory_order_relaxed);
    lastMeterTickSeconds.store (now, std::memory_order_relaxed);

    // The chain is sized and primed with the settings the parameters hold now.
    signalChain.prepare (sampleRate, maximumExpectedSamplesPerBlock, readChainSettings (parameterValues));
}

void ZorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // At most two channels are processed, and any further channels are left as they are.
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto sampleRate = usableSampleRate (getSampleRate());
    const auto maxBlockSize = signalChain.getMaximumBlockSize();

    // A host block longer than the prepared size runs as prepared-size pieces,
    // so nothing is ever resized on the audio thread.
    if (maxBlockSize > 0 && numSamples > maxBlockSize)
    {
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int start = 0; start < numSamples; start += maxBlockSize)
        {
            juce::AudioBuffer<float> piece (channels, buffer.getNumChannels(), start, std::min (maxBlockSize, numSamples - start));
            processBlock (piece, midi);
        }

        return;
    }

    if (numSamples <= 0 || numChannels <= 0)
    {
        // An empty block still stamps the block time.
        lastBlockTimeSeconds.store (meterClockSeconds(), std::memory_order_relaxed);
        return;
    }

    // Play state is updated before the loading test, so it stays current while a state loads.
    updateHostIsPlaying();

    // While a state is pushed into the parameters the chain holds still. A block
    // that arrives before any prepareToPlay has nothing sized to run through either.
    if (isLoadingState.load (std::memory_order_acquire) || ! signalChain.isPrepared())
    {
        passThroughWhileLoading (buffer, numChannels, numSamples, sampleRate);
        return;
    }

    // The right channel pointer is null for mono. The chain returns the input and output peaks of
    // the block.
    const auto peaks = signalChain.process (buffer.getWritePointer (0), numChannels > 1 ? buffer.getWritePointer (1) : nullptr,
                                            numSamples, sampleRate, readChainSettings (parameterValues));

    publishMeters (peaks.input, peaks.output, sampleRate, numSamples);
    lastBlockTimeSeconds.store (meterClockSeconds(), std::memory_order_relaxed);
}

void ZorAudioProcessor::updateHostIsPlaying() noexcept
{
    // Playing is assumed when the host gives no play head or no position. Recording also counts as
    // playing.
    auto playing = true;

    if (auto* currentPlayHead = getPlayHead())
        if (const auto position = currentPlayHead->getPosition())
            playing = position->getIsPlaying() || position->getIsRecording();

    hostIsPlaying.store (playing, std::memory_order_relaxed);
}

void ZorAudioProcessor::passThroughWhileLoading (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                                 double sampleRate) noexcept
{
    const auto* inputGainDb = parameterValues.inputGainValue;
    // Only the input meter applies the input gain. The audio itself passes through unchanged
    // except that non-finite samples become zero: at +6 dB (gain ≈ 1.995), a sample of 0.5 meters
    // as about 0.998 in and 0.5 out.
    const auto inputGain = inputGainDb != nullptr ? juce::Decibels::decibelsToGain (inputGainDb->load (std::memory_order_relaxed)) : 1.0f;
    auto inputPeak = 0.0f;
    auto outputPeak = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = finiteOrZero (samples[i]);
            samples[i] = x;
            trackPeak (inputPeak, inputGain * x);
            trackPeak (outputPeak, x);
        }
    }

    publishMeters (inputPeak, outputPeak, sampleRate, numSamples);
    lastBlockTimeSeconds.store (meterClockSeconds(), std::memory_order_relaxed);
}

void ZorAudioProcessor::publishMeters (float inputPeak, float outputPeak, double sampleRate, int numSamples) noexcept
{
    // Each meter's level carries over from the previous block and is updated with the new peak.
    // Its display position is stored beside it.
    auto level = inputPeakLevel.load (std::memory_order_relaxed);
    auto position = 0.0f;
    updatePeakMeter (level, position, inputPeak, sampleRate, numSamples);
    inputPeakLevel.store (level, std::memory_order_relaxed);
    meterInPosition.store (position, std::memory_order_relaxed);

    level = outputPeakLevel.load (std::memory_order_relaxed);
    updatePeakMeter (level, position, outputPeak, sampleRate, numSamples);
    outputPeakLevel.store (level, std::memory_order_relaxed);
    meterOutPosition.store (position, std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // This is the entry point the plugin wrapper calls. It creates one processor per plugin
    // instance.
    return new ZorAudioProcessor();
}
