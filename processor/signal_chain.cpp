#include "processor/plugin_processor.h"

#include "processor/level_meter.h"
#include "processor/output_limiter.h"
#include "processor/saturation.h"
#include "processor/state_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double lowestSampleRate = 8000.0;
constexpr int fallbackBlockSize = 64;

constexpr float nyquistFraction = 0.49f;
constexpr float topCutHz = 20000.0f;              // the fixed low-pass stage
constexpr float filterResonance = 0.70710677f;   // 1 / sqrt 2: a plain 12 dB/octave slope
constexpr float audibleWeight = 1.0e-6f;         // below this a blend weight counts as silent

constexpr float lowestBandPassHz = 30.0f;
constexpr float highestBandPassHz = 5000.0f;

constexpr double maxDelaySeconds = 0.006;
constexpr int delayLineLimitSamples = 8192;
constexpr int delayLineHeadroomSamples = 8;

constexpr double controlRampSeconds = 0.02;
constexpr double highPassEnableRampSeconds = 0.04;
constexpr double polarityRampSeconds = 0.05;
constexpr double delayRampSeconds = 0.023;
constexpr double limiterRampSeconds = 0.023;

// Far above any real signal (+600 dBFS) yet low enough that input trim, drive,
// the filters and output trim can never overflow a float: a runaway input
// cannot leave NaN behind in the filter states.
constexpr float processingInputLimit = 1.0e30f;

double usableSampleRate (double sampleRate) noexcept
{
    return (std::isfinite (sampleRate) && sampleRate >= lowestSampleRate) ? sampleRate : fallbackSampleRate;
}

double nowSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

float gainFromDb (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

float highestFilterHz (float sampleRate) noexcept
{
    return nyquistFraction * sampleRate;
}

float highPassCutoffOrOff (float hpfHz) noexcept
{
    const auto r = roundHalfAwayFromZero (hpfHz);
    return r >= lowestFilterCutoffHz ? std::min (r, highestFilterCutoffHz) : lowestFilterCutoffHz;
}

// The high-pass cutoff is kept below Nyquist like the low-pass: a state-variable
// filter tuned above it blows up.
float highPassCutoff (float hpfHz, float sampleRate) noexcept
{
    return std::min (highPassCutoffOrOff (hpfHz), highestFilterHz (sampleRate));
}

float clampLowPassCutoff (float lpfHz, float sampleRate) noexcept
{
    const auto r = roundHalfAwayFromZero (lpfHz);
    const auto c = r > highestFilterCutoffHz ? highestFilterCutoffHz : juce::jlimit (lowestFilterCutoffHz, highestFilterCutoffHz, r);
    return std::min (highestFilterHz (sampleRate), c);
}

// The band-pass narrows as the drive rises: Q 0.4 up to 12 dB, 1.0 from 24 dB.
float bandPassQ (float driveDb) noexcept
{
    const auto d = juce::jlimit (0.0f, 24.0f, driveDb);
    return d <= 12.0f ? 0.4f : 0.4f + (d - 12.0f) * 0.6f / 12.0f;
}

float bandPassCentre (float frequencyHz, float sampleRate) noexcept
{
    return std::min (juce::jlimit (lowestBandPassHz, highestBandPassHz, frequencyHz), highestFilterHz (sampleRate));
}

float delaySamplesFor (float milliseconds, double sampleRate, int maxDelaySamples) noexcept
{
    const auto samples = static_cast<float> (static_cast<double> (milliseconds) * 0.001 * sampleRate);
    return juce::jlimit (0.0f, static_cast<float> (maxDelaySamples), samples);
}

float usableDelay (float samples, int maxDelaySamples) noexcept
{
    return juce::jlimit (0.0f, static_cast<float> (maxDelaySamples), finiteOrZero (samples));
}

// The chain's own finiteOrZero, defined here so the sample loop can inline it.
inline float sanitise (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

void trackPeak (float& peak, float sample) noexcept
{
    const auto level = std::abs (sample);

    if (level > peak && level <= std::numeric_limits<float>::max())
        peak = level;
}

// The controls as the parameters ask for them, read once per block through the
// cached value pointers.
struct ControlValues
{
    float active, inputGain, outputGain, globalMix, drive, frequency, amount, placement, polarity, delayMs;
    float hpfHz, lpfHz;
    int limiterMode, channelMode;
};

ControlValues readControlValues (const ZorAudioProcessor& processor) noexcept
{
    ControlValues v {};
    v.active = readSwitch (processor.bypassOnValue) ? 0.0f : 1.0f;
    v.inputGain = gainFromDb (readClampedValue (processor.inputGainValue, Params::inputGain));
    v.outputGain = gainFromDb (readClampedValue (processor.outputGainValue, Params::outputGain));
    v.globalMix = readClampedValue (processor.globalMixValue, Params::globalMix) / 100.0f;
    v.drive = readClampedValue (processor.zorDriveDbValue, Params::zorDriveDb);
    v.frequency = readClampedValue (processor.zorFreqValue, Params::zorFreq);
    v.amount = readClampedValue (processor.zorAmountValue, Params::zorAmount);
    v.placement = readChoiceIndex (processor.filterButtonValue, Params::filterButton) == static_cast<int> (FilterPlacement::postPedal) ? 1.0f : 0.0f;
    v.polarity = readSwitch (processor.wetPolarityValue) ? -1.0f : 1.0f;
    v.delayMs = readClampedValue (processor.msDelayForPhaseValue, Params::msDelayForPhase);
    v.hpfHz = readFiniteValue (processor.hpfHzValue, Params::hpfHz);
    v.lpfHz = readFiniteValue (processor.lpfHzValue, Params::lpfHz);
    v.limiterMode = readChoiceIndex (processor.limiterButtonValue, Params::limiterButton);
    v.channelMode = readChoiceIndex (processor.channelModeValue, Params::channelMode);
    return v;
}

// Blends the high-pass and low-pass into the wet signal by their on/off
// weights, then the pair into the path by the placement weight.
forcedinline float applyFilterPair (juce::dsp::StateVariableTPTFilter<float>& highPass,
                                    juce::dsp::StateVariableTPTFilter<float>& lowPass,
                                    int channel, float w, float highPassEnable, float lowPassEnable, float weight) noexcept
{
    const auto h = highPass.processSample (channel, w);
    const auto a = w + (h - w) * highPassEnable;
    const auto l = lowPass.processSample (channel, a);
    const auto b = a + (l - a) * lowPassEnable;
    return w + (b - w) * weight;
}
} // namespace

//==============================================================================
// Control values for one sample (the ramp path) or one whole block (the settled path).
struct ZorAudioProcessor::ChainControls
{
    float inputGain = 1.0f, outputGain = 1.0f, drive = std::numeric_limits<float>::quiet_NaN(), driveGain = 1.0f, amount = 0.0f;
    float active = 1.0f, wet = 1.0f, dry = 0.0f;
    float hpfEnable = 0.0f, lpfEnable = 0.0f, placement = 0.0f, polarity = 1.0f, delay = 0.0f;
    float limiterEnable = 0.0f, limiterRelease = 0.0f, dualMono = 1.0f;

    // What the filters were last tuned to, so a ramp retunes only what moved.
    float bandPassQ = -1.0f, bandPassHz = -1.0f, highPassHz = -1.0f, lowPassHz = -1.0f;

    void setMix (float globalMix, float activeValue) noexcept
    {
        active = activeValue;
        wet = juce::jlimit (0.0f, 1.0f, globalMix * activeValue);
        dry = 1.0f - wet;
    }

    void setDrive (float driveDb) noexcept
    {
        if (driveDb != drive)
        {
            drive = driveDb;
            driveGain = gainFromDb (driveDb);
        }
    }
};

void ZorAudioProcessor::FilterStage::setCoefficients (juce::dsp::IIR::Coefficients<float>::Ptr newCoefficients)
{
    coefficients = newCoefficients;

    for (auto& filter : filters)
    {
        filter.coefficients = coefficients;
        filter.reset();
    }
}

void ZorAudioProcessor::FilterStage::reset()
{
    for (auto& filter : filters)
        filter.reset();
}

//==============================================================================
void ZorAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto sampleRate = usableSampleRate (newSampleRate);
    maxBlockSize = maximumExpectedSamplesPerBlock >= 1 ? maximumExpectedSamplesPerBlock : fallbackBlockSize;

    fillEmptySlotsOnce();

    inputPeakLevel.store (0.0f, std::memory_order_relaxed);
    outputPeakLevel.store (0.0f, std::memory_order_relaxed);
    meterInPosition.store (0.0f, std::memory_order_relaxed);
    meterOutPosition.store (0.0f, std::memory_order_relaxed);
    const auto now = nowSeconds();
    lastBlockTimeSeconds.store (now, std::memory_order_relaxed);
    lastMeterTickSeconds.store (now, std::memory_order_relaxed);

    prepareFilters (sampleRate);
    prepareSmoothers (sampleRate);
}

void ZorAudioProcessor::fillEmptySlotsOnce()
{
    // prepareToPlay runs on the host's thread: keep a concurrent host state
    // call from interleaving with the fill.
    const juce::ScopedLock operationLock (slotOperationLock);

    if (slotsInitialised)
        return;

    bool slotEmpty[2] {};

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        slotEmpty[0] = slotStates[0].isEmpty();
        slotEmpty[1] = slotStates[1].isEmpty();
    }

    if (slotEmpty[0] || slotEmpty[1])
    {
        juce::MemoryBlock current;
        captureCurrentState (current);

        const juce::SpinLock::ScopedLockType lock (slotStateLock);

        for (int slot = 0; slot < 2; ++slot)
            if (slotEmpty[slot])
                copySlotBlob (current, slotStates[slot]);
    }

    slotsInitialised = true;
}

void ZorAudioProcessor::prepareFilters (double sampleRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using FilterType = juce::dsp::StateVariableTPTFilterType;

    const auto fs = static_cast<float> (sampleRate);
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maxBlockSize), 2 };
    const auto controls = readControlValues (*this);

    lowCutStage.setCoefficients (Coefficients::makeHighPass (sampleRate, 20.0f, 0.7f));
    subCutStage.setCoefficients (Coefficients::makeHighPass (sampleRate, 12.0f, 0.707f));
    topCutStage.setCoefficients (Coefficients::makeLowPass (sampleRate, std::min (highestFilterHz (fs), topCutHz), 0.7f));
    driveBandPass.setCoefficients (Coefficients::makeBandPass (sampleRate, bandPassCentre (controls.frequency, fs),
                                                               bandPassQ (controls.drive)));

    for (auto* filter : { &preHighPass, &postHighPass, &preLowPass, &postLowPass })
    {
        filter->prepare (spec);
        filter->setType (filter == &preHighPass || filter == &postHighPass ? FilterType::highpass : FilterType::lowpass);
        filter->setResonance (filterResonance);
    }

    filterCutoffLimitHz = highestFilterHz (fs);
    const auto highPassHz = highPassCutoff (controls.hpfHz, fs);
    const auto lowPassHz = clampLowPassCutoff (controls.lpfHz, fs);
    setFilterCutoffs (highPassHz, lowPassHz);

    for (auto* filter : { &preHighPass, &postHighPass, &preLowPass, &postLowPass })
        filter->reset();

    hpfCutoffSmoother.reset (sampleRate, controlRampSeconds);
    hpfCutoffSmoother.setCurrentAndTargetValue (highPassHz);
    lpfCutoffSmoother.reset (sampleRate, controlRampSeconds);
    lpfCutoffSmoother.setCurrentAndTargetValue (lowPassHz);
    hpfEnableSmoother.reset (sampleRate, highPassEnableRampSeconds);
    hpfEnableSmoother.setCurrentAndTargetValue (isHighPassActive (controls.hpfHz) ? 1.0f : 0.0f);
    lpfEnableSmoother.reset (sampleRate, controlRampSeconds);
    lpfEnableSmoother.setCurrentAndTargetValue (isLowPassActive (controls.lpfHz) ? 1.0f : 0.0f);

    maxDelaySamples = juce::jlimit (0, delayLineLimitSamples, static_cast<int> (std::ceil (fs * maxDelaySeconds)));
    phaseDelayLine.setMaximumDelayInSamples (maxDelaySamples + delayLineHeadroomSamples);
    phaseDelayLine.prepare (spec);
    phaseDelayLine.reset();
}

void ZorAudioProcessor::prepareSmoothers (double sampleRate)
{
    const auto fs = static_cast<float> (sampleRate);
    const auto controls = readControlValues (*this);

    const auto start = [sampleRate] (juce::SmoothedValue<float>& smoother, double rampSeconds, float value)
    {
        smoother.reset (sampleRate, rampSeconds);
        smoother.setCurrentAndTargetValue (value);
    };

    appliedChannelMode = controls.channelMode;
    start (dualMonoSmoother, limiterRampSeconds, static_cast<float> (controls.channelMode));

    start (inputGainSmoother, controlRampSeconds, controls.inputGain);
    start (outputGainSmoother, controlRampSeconds, controls.outputGain);
    start (driveSmoother, controlRampSeconds, controls.drive);
    start (frequencySmoother, controlRampSeconds, controls.frequency);
    start (amountSmoother, controlRampSeconds, controls.amount);
    start (globalMixSmoother, controlRampSeconds, controls.globalMix);
    start (activeSmoother, controlRampSeconds, controls.active);
    start (placementSmoother, controlRampSeconds, controls.placement);
    start (polaritySmoother, polarityRampSeconds, controls.polarity);

    limiterGainLeft = limiterGainRight = limiterGainLinked = 1.0f;
    limiterMode = controls.limiterMode;
    start (limiterEnableSmoother, limiterRampSeconds, limiterMode != 0 ? 1.0f : 0.0f);
    start (limiterReleaseSmoother, limiterRampSeconds, limiterReleaseCoefficient (limiterMode, fs));

    start (delaySmoother, delayRampSeconds, delaySamplesFor (controls.delayMs, fs, maxDelaySamples));
}

//==============================================================================
void ZorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto sampleRate = usableSampleRate (getSampleRate());
    const auto fs = static_cast<float> (sampleRate);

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
        lastBlockTimeSeconds.store (nowSeconds(), std::memory_order_relaxed);
        return;
    }

    updateHostIsPlaying();

    // While a state is pushed into the parameters the chain holds still. A block
    // that arrives before any prepareToPlay has nothing sized to run through either.
    if (isLoadingState.load (std::memory_order_acquire) || maxBlockSize <= 0)
    {
        passThroughWhileLoading (buffer, numChannels, numSamples, sampleRate);
        return;
    }

    setControlTargets (fs, numChannels);
    updateDriveBandPass (fs, driveSmoother.getCurrentValue(), frequencySmoother.getCurrentValue());

    LimiterBlockSettings limiter;
    limiter.active = limiterEnableSmoother.getCurrentValue() > audibleWeight || limiterEnableSmoother.getTargetValue() > audibleWeight;
    limiter.ceiling = limiterCeiling();
    limiter.clipLevel = limiterClipLevel();

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    auto inputPeak = 0.0f;
    auto outputPeak = 0.0f;
    const auto ramping = anyControlRamping();

    if (right != nullptr)
    {
        if (ramping)
            processSamples<true, true> (left, right, numSamples, fs, limiter, inputPeak, outputPeak);
        else
            processSamples<false, true> (left, right, numSamples, fs, limiter, inputPeak, outputPeak);
    }
    else
    {
        if (ramping)
            processSamples<true, false> (left, right, numSamples, fs, limiter, inputPeak, outputPeak);
        else
            processSamples<false, false> (left, right, numSamples, fs, limiter, inputPeak, outputPeak);
    }

    // An idle limiter starts its next activation from unity gain.
    if (! limiter.active)
    {
        limiterGainLeft = limiterGainRight = limiterGainLinked = 1.0f;
        limiterEnableSmoother.skip (numSamples);
        limiterReleaseSmoother.skip (numSamples);
    }

    publishMeters (inputPeak, outputPeak, sampleRate, numSamples);
    lastBlockTimeSeconds.store (nowSeconds(), std::memory_order_relaxed);
}

void ZorAudioProcessor::updateHostIsPlaying() noexcept
{
    auto playing = true;

    if (auto* currentPlayHead = getPlayHead())
        if (const auto position = currentPlayHead->getPosition())
            playing = position->getIsPlaying() || position->getIsRecording();

    hostIsPlaying.store (playing, std::memory_order_relaxed);
}

void ZorAudioProcessor::passThroughWhileLoading (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                                 double sampleRate) noexcept
{
    const auto inputGain = inputGainValue != nullptr
                               ? juce::Decibels::decibelsToGain (inputGainValue->load (std::memory_order_relaxed))
                               : 1.0f;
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
    lastBlockTimeSeconds.store (nowSeconds(), std::memory_order_relaxed);
}

void ZorAudioProcessor::publishMeters (float inputPeak, float outputPeak, double sampleRate, int numSamples) noexcept
{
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
void ZorAudioProcessor::setControlTargets (float sampleRate, int numChannels) noexcept
{
    const auto controls = readControlValues (*this);

    activeSmoother.setTargetValue (controls.active);
    inputGainSmoother.setTargetValue (controls.inputGain);
    outputGainSmoother.setTargetValue (controls.outputGain);
    globalMixSmoother.setTargetValue (controls.globalMix);

    limiterEnableSmoother.setTargetValue (controls.limiterMode != 0 ? 1.0f : 0.0f);
    limiterMode = controls.limiterMode;
    limiterReleaseSmoother.setTargetValue (limiterReleaseCoefficient (controls.limiterMode, sampleRate));

    const auto stereo = numChannels == 2;
    const auto dual = stereo && controls.channelMode == static_cast<int> (ChannelMode::dualMono) ? 1 : 0;

    if (stereo && dual != appliedChannelMode)
        handOverLimiterChannels (dual);

    dualMonoSmoother.setTargetValue (static_cast<float> (dual));

    driveSmoother.setTargetValue (controls.drive);
    frequencySmoother.setTargetValue (controls.frequency);
    amountSmoother.setTargetValue (controls.amount);
    placementSmoother.setTargetValue (controls.placement);
    polaritySmoother.setTargetValue (controls.polarity);

    // An Off filter keeps its cutoff where it was and only fades out.
    const auto highPassOn = isHighPassActive (controls.hpfHz);
    if (highPassOn)
        hpfCutoffSmoother.setTargetValue (highPassCutoff (controls.hpfHz, sampleRate));
    hpfEnableSmoother.setTargetValue (highPassOn ? 1.0f : 0.0f);

    const auto lowPassOn = isLowPassActive (controls.lpfHz);
    if (lowPassOn)
        lpfCutoffSmoother.setTargetValue (clampLowPassCutoff (controls.lpfHz, sampleRate));
    lpfEnableSmoother.setTargetValue (lowPassOn ? 1.0f : 0.0f);

    delaySmoother.setTargetValue (delaySamplesFor (controls.delayMs, sampleRate, maxDelaySamples));
}

void ZorAudioProcessor::updateDriveBandPass (float sampleRate, float driveDb, float frequencyHz) noexcept
{
    *driveBandPass.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (
        static_cast<double> (sampleRate), bandPassCentre (frequencyHz, sampleRate), bandPassQ (driveDb));
}

void ZorAudioProcessor::setFilterCutoffs (float highPassHz, float lowPassHz) noexcept
{
    // The filters are tuned for the rate they were prepared at; never past its Nyquist.
    highPassHz = std::min (highPassHz, filterCutoffLimitHz);
    lowPassHz = std::min (lowPassHz, filterCutoffLimitHz);

    preHighPass.setCutoffFrequency (highPassHz);
    postHighPass.setCutoffFrequency (highPassHz);
    preLowPass.setCutoffFrequency (lowPassHz);
    postLowPass.setCutoffFrequency (lowPassHz);
}

bool ZorAudioProcessor::anyControlRamping() const noexcept
{
    for (const auto* smoother : { &inputGainSmoother, &outputGainSmoother, &driveSmoother, &frequencySmoother,
                                  &amountSmoother, &globalMixSmoother, &activeSmoother, &hpfCutoffSmoother,
                                  &lpfCutoffSmoother, &hpfEnableSmoother, &lpfEnableSmoother, &placementSmoother,
                                  &polaritySmoother, &delaySmoother, &limiterEnableSmoother, &limiterReleaseSmoother,
                                  &dualMonoSmoother })
        if (smoother->isSmoothing())
            return true;

    return false;
}

ZorAudioProcessor::ChainControls ZorAudioProcessor::readSettledControls (bool hasRight) const noexcept
{
    ChainControls c;
    c.inputGain = inputGainSmoother.getCurrentValue();
    c.outputGain = outputGainSmoother.getCurrentValue();
    c.setDrive (driveSmoother.getCurrentValue());
    c.amount = amountSmoother.getCurrentValue();
    c.setMix (globalMixSmoother.getCurrentValue(), activeSmoother.getCurrentValue());
    c.hpfEnable = hpfEnableSmoother.getCurrentValue();
    c.lpfEnable = lpfEnableSmoother.getCurrentValue();
    c.placement = placementSmoother.getCurrentValue();
    c.polarity = polaritySmoother.getCurrentValue();
    c.delay = usableDelay (delaySmoother.getCurrentValue(), maxDelaySamples);
    c.limiterEnable = limiterEnableSmoother.getCurrentValue();
    c.limiterRelease = limiterReleaseSmoother.getCurrentValue();
    c.dualMono = hasRight ? juce::jlimit (0.0f, 1.0f, dualMonoSmoother.getCurrentValue()) : 1.0f;
    return c;
}

void ZorAudioProcessor::advanceControls (ChainControls& c, float sampleRate, bool hasRight) noexcept
{
    // The band-pass Q follows the drive as it was before this sample's step.
    const auto driveBefore = driveSmoother.getCurrentValue();

    c.inputGain = inputGainSmoother.getNextValue();
    c.outputGain = outputGainSmoother.getNextValue();
    c.setDrive (driveSmoother.getNextValue());
    const auto frequency = frequencySmoother.getNextValue();
    c.amount = amountSmoother.getNextValue();
    const auto globalMix = globalMixSmoother.getNextValue();
    c.setMix (globalMix, activeSmoother.getNextValue());
    const auto highPassHz = hpfCutoffSmoother.getNextValue();
    const auto lowPassHz = lpfCutoffSmoother.getNextValue();
    c.hpfEnable = hpfEnableSmoother.getNextValue();
    c.lpfEnable = lpfEnableSmoother.getNextValue();
    c.placement = placementSmoother.getNextValue();
    c.polarity = polaritySmoother.getNextValue();
    c.delay = usableDelay (delaySmoother.getNextValue(), maxDelaySamples);
    c.limiterEnable = limiterEnableSmoother.getNextValue();
    c.limiterRelease = limiterReleaseSmoother.getNextValue();
    c.dualMono = hasRight ? juce::jlimit (0.0f, 1.0f, dualMonoSmoother.getNextValue()) : 1.0f;

    // Retuning is deterministic, so skipping it for an unchanged value gives
    // the same audio for less work.
    const auto q = bandPassQ (driveBefore);
    const auto centre = bandPassCentre (frequency, sampleRate);

    if (q != c.bandPassQ || centre != c.bandPassHz)
    {
        c.bandPassQ = q;
        c.bandPassHz = centre;
        *driveBandPass.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (static_cast<double> (sampleRate), centre, q);
    }

    if (highPassHz != c.highPassHz || lowPassHz != c.lowPassHz)
    {
        c.highPassHz = highPassHz;
        c.lowPassHz = lowPassHz;
        setFilterCutoffs (highPassHz, lowPassHz);
    }
}

template <bool rampPath, bool stereo>
void ZorAudioProcessor::processSamples (float* left, float* right, int numSamples, float sampleRate,
                                        const LimiterBlockSettings& limiter, float& inputPeak, float& outputPeak) noexcept
{
    auto c = readSettledControls (stereo);

    if constexpr (rampPath)
    {
        c.bandPassQ = bandPassQ (driveSmoother.getCurrentValue());
        c.bandPassHz = bandPassCentre (frequencySmoother.getCurrentValue(), sampleRate);
    }
    else
    {
        setFilterCutoffs (hpfCutoffSmoother.getCurrentValue(), lpfCutoffSmoother.getCurrentValue());
        phaseDelayLine.setDelay (c.delay);
    }

    // Steps from the trimmed input to the delayed, polarity-flipped distortion.
    const auto distort = [this, &c] (int channel, float trimmed) noexcept
    {
        auto w = trimmed;

        if (1.0f - c.placement > audibleWeight)
            w = applyFilterPair (preHighPass, preLowPass, channel, w, c.hpfEnable, c.lpfEnable, 1.0f - c.placement);

        w = lowCutStage.processSample (channel, w);
        w = w * c.driveGain;
        w = subCutStage.processSample (channel, w);
        w = driveBandPass.processSample (channel, w);
        w = topCutStage.processSample (channel, w);

        if (c.active > audibleWeight)
            w = saturate (w);

        if (c.placement > audibleWeight)
            w = applyFilterPair (postHighPass, postLowPass, channel, w, c.hpfEnable, c.lpfEnable, c.placement);

        phaseDelayLine.pushSample (channel, w);
        const auto delayed = phaseDelayLine.popSample (channel);
        return delayed * c.polarity;
    };

    const auto blend = [&c, &distort, &inputPeak] (int channel, float x) noexcept
    {
        trackPeak (inputPeak, x * c.inputGain);
        const auto trimmed = juce::jlimit (-processingInputLimit, processingInputLimit, x) * c.inputGain;
        return (trimmed + c.amount * distort (channel, trimmed)) * c.outputGain;
    };

    // The limiter's gain states live in locals for the loop, where the
    // compiler can keep them in registers.
    auto gainLeft = limiterGainLeft;
    auto gainRight = limiterGainRight;
    auto gainLinked = limiterGainLinked;

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (rampPath)
        {
            advanceControls (c, sampleRate, stereo);
            phaseDelayLine.setDelay (c.delay);
        }

        const auto x0 = sanitise (left[i]);
        auto p0 = blend (0, x0);

        if constexpr (stereo)
        {
            const auto x1 = sanitise (right[i]);
            auto p1 = blend (1, x1);

            limitFrame (limiter, gainLeft, gainRight, gainLinked, p0, p1, true, c.limiterRelease, c.dualMono, c.limiterEnable);

            const auto out1 = x1 * c.dry + p1 * c.wet;
            right[i] = out1;
            trackPeak (outputPeak, out1);
        }
        else
        {
            auto unused = 0.0f;
            limitFrame (limiter, gainLeft, gainRight, gainLinked, p0, unused, false, c.limiterRelease, c.dualMono, c.limiterEnable);
        }

        const auto out0 = x0 * c.dry + p0 * c.wet;
        left[i] = out0;
        trackPeak (outputPeak, out0);
    }

    limiterGainLeft = gainLeft;
    limiterGainRight = gainRight;
    limiterGainLinked = gainLinked;
}
