#include "processor/plugin_processor.h"

#include "editor/plugin_editor.h"
#include "processor/preset_manager.h"

namespace
{
// Baselines, the host state block, the editor's slot cache and the state
// clipboard all list the tracked parameters in this order.
constexpr const char* trackedParameterOrder[ZorAudioProcessor::numTrackedParameters] = {
    ParamIDs::inputGain,  ParamIDs::outputGain,  ParamIDs::zorDriveDb,    ParamIDs::zorAmount,
    ParamIDs::zorFreq,    ParamIDs::limiterButton, ParamIDs::filterButton, ParamIDs::hpfHz,
    ParamIDs::lpfHz,      ParamIDs::wetPolarity, ParamIDs::msDelayForPhase, ParamIDs::globalMix,
    ParamIDs::channelMode,
};

double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
} // namespace

//==============================================================================
ZorAudioProcessor::ZorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ZORParamsV1", createParameterLayout())
{
    // Marks every state this program writes as using the current filter Off values.
    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);

    cacheParameterPointers();

    for (int i = 0; i < numTrackedParameters; ++i)
    {
        trackedParameterIds[i] = trackedParameterOrder[i];
        trackedParameters[i] = apvts.getParameter (trackedParameterIds[i]);

        if (trackedParameters[i] != nullptr)
            apvts.addParameterListener (trackedParameterIds[i], this);
    }

    // Every preset load names the active slot and makes the loaded values its baseline.
    presetManager = std::make_unique<PresetManager> (apvts, "brevok", "ZOR", &isLoadingState, &isApplyingSlot,
                                                     [this] (const juce::String& presetName)
                                                     {
                                                         const int slot = isStateA.load (std::memory_order_relaxed) ? 0 : 1;
                                                         setCurrentPresetName (slot, presetName);
                                                         captureSlotBaseline (slot);
                                                         notifyStateChanged();
                                                     });

    if (presetManager != nullptr)
        presetManager->loadDefaultPreset();

    const auto now = nowSeconds();
    lastBlockTimeSeconds.store (now, std::memory_order_relaxed);
    lastMeterTickSeconds.store (now, std::memory_order_relaxed);

    startTimer (16);
}

ZorAudioProcessor::~ZorAudioProcessor()
{
    cancelPendingUpdate();

    for (const auto& id : trackedParameterIds)
        if (id.isNotEmpty())
            apvts.removeParameterListener (id, this);

    stopTimer();
}

void ZorAudioProcessor::cacheParameterPointers()
{
    inputGainValue = apvts.getRawParameterValue (ParamIDs::inputGain);
    zorDriveDbValue = apvts.getRawParameterValue (ParamIDs::zorDriveDb);
    zorFreqValue = apvts.getRawParameterValue (ParamIDs::zorFreq);
    zorAmountValue = apvts.getRawParameterValue (ParamIDs::zorAmount);
    outputGainValue = apvts.getRawParameterValue (ParamIDs::outputGain);
    bypassOnValue = apvts.getRawParameterValue (ParamIDs::bypassOn);
    limiterButtonValue = apvts.getRawParameterValue (ParamIDs::limiterButton);
    channelModeValue = apvts.getRawParameterValue (ParamIDs::channelMode);
    filterButtonValue = apvts.getRawParameterValue (ParamIDs::filterButton);
    hpfHzValue = apvts.getRawParameterValue (ParamIDs::hpfHz);
    lpfHzValue = apvts.getRawParameterValue (ParamIDs::lpfHz);
    wetPolarityValue = apvts.getRawParameterValue (ParamIDs::wetPolarity);
    msDelayForPhaseValue = apvts.getRawParameterValue (ParamIDs::msDelayForPhase);
    globalMixValue = apvts.getRawParameterValue (ParamIDs::globalMix);
}

//==============================================================================
void ZorAudioProcessor::notifyStateChanged()
{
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
    isApplyingSlot.store (false, std::memory_order_release);
    isLoadingState.store (false, std::memory_order_release);
    notifyStateChanged();
}

//==============================================================================
const juce::String ZorAudioProcessor::getName() const { return "ZOR"; }

void ZorAudioProcessor::releaseResources()
{
    cancelPendingUpdate();
    asyncUpdatePending.store (false);
}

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
    const auto out = layouts.getMainOutputChannelSet();
    const auto channels = out.size();

    if (channels != 1 && channels != 2)
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorAudioProcessor();
}
