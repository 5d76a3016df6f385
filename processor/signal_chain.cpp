#include "processor/signal_chain.h"

#include "processor/level_meter.h"
#include "processor/saturation.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The settled path runs the framework's filters block by block. Their block
// processing would zero tiny filter states at the end of every block, which
// the sample-by-sample ramp path never does; with denormals flushed for the
// whole block (ScopedNoDenormals) that is not needed, and without it both
// paths compute exactly the same numbers.
static_assert (JUCE_DSP_ENABLE_SNAP_TO_ZERO == 0, "the chain relies on block and sample processing being the same arithmetic");

namespace
{
constexpr double fallbackSampleRate = 44100.0;
constexpr double lowestSampleRate = 8000.0;
constexpr int fallbackBlockSize = 64;
constexpr int maxChannels = 2;

constexpr float nyquistFraction = 0.49f;
constexpr float topCutHz = 20000.0f;              // the fixed low-pass stage
constexpr float filterResonance = 0.70710677f;    // 1 / sqrt 2: a plain 12 dB/octave slope
constexpr float audibleWeight = 1.0e-6f;          // below this a blend weight counts as silent

constexpr double maxDelaySeconds = Params::msDelayForPhase.maximum / 1000.0;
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
    return std::min (juce::jlimit (Params::zorFreq.minimum, Params::zorFreq.maximum, frequencyHz), highestFilterHz (sampleRate));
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

// The chain's own finiteOrZero, defined here so the sample loops can inline it.
inline float sanitise (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

inline float trimmed (float x, float inputGain) noexcept
{
    return juce::jlimit (-processingInputLimit, processingInputLimit, x) * inputGain;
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
ChainSettings readChainSettings (const ParameterValuePointers& values) noexcept
{
    ChainSettings s;
    s.bypassed = readSwitch (values.bypassOnValue);
    s.inputGainDb = readClampedValue (values.inputGainValue, Params::inputGain);
    s.outputGainDb = readClampedValue (values.outputGainValue, Params::outputGain);
    s.globalMixPercent = readClampedValue (values.globalMixValue, Params::globalMix);
    s.driveDb = readClampedValue (values.zorDriveDbValue, Params::zorDriveDb);
    s.frequencyHz = readClampedValue (values.zorFreqValue, Params::zorFreq);
    s.amount = readClampedValue (values.zorAmountValue, Params::zorAmount);
    s.limiterMode = readChoiceIndex (values.limiterButtonValue, Params::limiterButton);
    s.channelMode = readChoiceIndex (values.channelModeValue, Params::channelMode);
    s.placement = readChoiceIndex (values.filterButtonValue, Params::filterButton);
    s.polarityFlipped = readSwitch (values.wetPolarityValue);
    s.hpfHz = readFiniteValue (values.hpfHzValue, Params::hpfHz);
    s.lpfHz = readFiniteValue (values.lpfHzValue, Params::lpfHz);
    s.delayMs = readClampedValue (values.msDelayForPhaseValue, Params::msDelayForPhase);
    return s;
}

double usableSampleRate (double sampleRate) noexcept
{
    return (std::isfinite (sampleRate) && sampleRate >= lowestSampleRate) ? sampleRate : fallbackSampleRate;
}

//==============================================================================
// The value every smoother carries, for one sample or one block.
struct SignalChain::ControlFrame
{
    float inputGain = 1.0f, outputGain = 1.0f, drive = 0.0f, frequency = 0.0f, amount = 0.0f, globalMix = 1.0f, active = 1.0f;
    float highPassHz = 0.0f, lowPassHz = 0.0f, highPassEnable = 0.0f, lowPassEnable = 0.0f;
    float placement = 0.0f, polarity = 1.0f, delay = 0.0f;
    float limiterEnable = 0.0f, limiterRelease = 0.0f, dualMono = 0.0f;
};

// The one list of the chain's smoothers: each with the value it carries and its
// ramp length. Preparing, setting targets, the ramp test and both paths all
// walk this list.
template <typename Chain, typename Function>
forcedinline void SignalChain::forEachSmoother (Chain& chain, Function&& function)
{
    function (chain.inputGainSmoother, &ControlFrame::inputGain, controlRampSeconds);
    function (chain.outputGainSmoother, &ControlFrame::outputGain, controlRampSeconds);
    function (chain.driveSmoother, &ControlFrame::drive, controlRampSeconds);
    function (chain.frequencySmoother, &ControlFrame::frequency, controlRampSeconds);
    function (chain.amountSmoother, &ControlFrame::amount, controlRampSeconds);
    function (chain.globalMixSmoother, &ControlFrame::globalMix, controlRampSeconds);
    function (chain.activeSmoother, &ControlFrame::active, controlRampSeconds);
    function (chain.hpfCutoffSmoother, &ControlFrame::highPassHz, controlRampSeconds);
    function (chain.lpfCutoffSmoother, &ControlFrame::lowPassHz, controlRampSeconds);
    function (chain.hpfEnableSmoother, &ControlFrame::highPassEnable, highPassEnableRampSeconds);
    function (chain.lpfEnableSmoother, &ControlFrame::lowPassEnable, controlRampSeconds);
    function (chain.placementSmoother, &ControlFrame::placement, controlRampSeconds);
    function (chain.polaritySmoother, &ControlFrame::polarity, polarityRampSeconds);
    function (chain.delaySmoother, &ControlFrame::delay, delayRampSeconds);
    function (chain.limiterEnableSmoother, &ControlFrame::limiterEnable, limiterRampSeconds);
    function (chain.limiterReleaseSmoother, &ControlFrame::limiterRelease, limiterRampSeconds);
    function (chain.dualMonoSmoother, &ControlFrame::dualMono, limiterRampSeconds);
}

// Control values for one sample (the ramp path) or one whole block (the
// settled path), with what follows from them.
struct SignalChain::Controls
{
    float inputGain = 1.0f, outputGain = 1.0f, drive = std::numeric_limits<float>::quiet_NaN(), driveGain = 1.0f, amount = 0.0f;
    float active = 1.0f, wet = 1.0f, dry = 0.0f;
    float hpfEnable = 0.0f, lpfEnable = 0.0f, placement = 0.0f, polarity = 1.0f, delay = 0.0f;
    float limiterEnable = 0.0f, limiterRelease = 0.0f, dualMono = 1.0f;

    // What the filters were last tuned to, so a ramp retunes only what moved.
    float bandPassQ = -1.0f, bandPassHz = -1.0f, highPassHz = -1.0f, lowPassHz = -1.0f;

    void take (const ControlFrame& frame, bool stereo, int maxDelaySamples) noexcept
    {
        inputGain = frame.inputGain;
        outputGain = frame.outputGain;
        setDrive (frame.drive);
        amount = frame.amount;
        active = frame.active;
        wet = juce::jlimit (0.0f, 1.0f, frame.globalMix * frame.active);
        dry = 1.0f - wet;
        hpfEnable = frame.highPassEnable;
        lpfEnable = frame.lowPassEnable;
        placement = frame.placement;
        polarity = frame.polarity;
        delay = usableDelay (frame.delay, maxDelaySamples);
        limiterEnable = frame.limiterEnable;
        limiterRelease = frame.limiterRelease;
        dualMono = stereo ? juce::jlimit (0.0f, 1.0f, frame.dualMono) : 1.0f;
    }

    void setDrive (float driveDb) noexcept
    {
        if (driveDb != drive)
        {
            drive = driveDb;
            driveGain = gainFromDb (driveDb);
        }
    }

    // The trimmed input plus the amount of the delayed, polarity-flipped
    // distortion, then the output trim.
    float blend (float trimmedInput, float delayed) const noexcept
    {
        return (trimmedInput + amount * (delayed * polarity)) * outputGain;
    }

    // The global mix against the untouched input.
    float mix (float input, float processed) const noexcept
    {
        return input * dry + processed * wet;
    }
};

//==============================================================================
void SignalChain::FilterStage::setCoefficients (Coefficients::Ptr newCoefficients)
{
    coefficients = newCoefficients;

    for (auto& filter : filters)
    {
        filter.coefficients = coefficients;
        filter.reset();
    }
}

void SignalChain::FilterStage::processBlock (int channel, double* samples, int numSamples) noexcept
{
    double* const channels[] = { samples };
    juce::dsp::AudioBlock<double> block (channels, 1, static_cast<size_t> (numSamples));
    filters[(size_t) channel].process (juce::dsp::ProcessContextReplacing<double> (block));
}

//==============================================================================
void SignalChain::prepare (double newSampleRate, int maximumBlockSize, const ChainSettings& settings)
{
    using Coefficients = FilterStage::Coefficients;
    using FilterType = juce::dsp::StateVariableTPTFilterType;

    const auto sampleRate = usableSampleRate (newSampleRate);
    const auto fs = static_cast<float> (sampleRate);
    maxBlockSize = maximumBlockSize >= 1 ? maximumBlockSize : fallbackBlockSize;
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (maxBlockSize), maxChannels };

    lowCutStage.setCoefficients (Coefficients::makeHighPass (sampleRate, 20.0, 0.7));
    subCutStage.setCoefficients (Coefficients::makeHighPass (sampleRate, 12.0, 0.707));
    topCutStage.setCoefficients (Coefficients::makeLowPass (sampleRate, std::min (highestFilterHz (fs), topCutHz), 0.7));
    driveBandPass.setCoefficients (Coefficients::makeBandPass (sampleRate, bandPassCentre (settings.frequencyHz, fs),
                                                               bandPassQ (settings.driveDb)));

    for (auto* filter : { &preHighPass, &postHighPass, &preLowPass, &postLowPass })
    {
        filter->prepare (spec);
        filter->setType (filter == &preHighPass || filter == &postHighPass ? FilterType::highpass : FilterType::lowpass);
        filter->setResonance (filterResonance);
    }

    filterCutoffLimitHz = highestFilterHz (fs);
    setFilterCutoffs (highPassCutoff (settings.hpfHz, fs), clampLowPassCutoff (settings.lpfHz, fs));

    for (auto* filter : { &preHighPass, &postHighPass, &preLowPass, &postLowPass })
        filter->reset();

    maxDelaySamples = juce::jlimit (0, delayLineLimitSamples, static_cast<int> (std::ceil (fs * maxDelaySeconds)));
    phaseDelayLine.setMaximumDelayInSamples (maxDelaySamples + delayLineHeadroomSamples);
    phaseDelayLine.prepare (spec);
    phaseDelayLine.reset();

    limiterGainLeft = limiterGainRight = limiterGainLinked = 1.0f;
    limiterMode = settings.limiterMode;
    appliedChannelMode = settings.channelMode;

    const auto start = startingControls (settings, fs);

    forEachSmoother (*this, [sampleRate, &start] (juce::SmoothedValue<float>& smoother, float ControlFrame::* value, double rampSeconds)
    {
        smoother.reset (sampleRate, rampSeconds);
        smoother.setCurrentAndTargetValue (start.*value);
    });
}

//==============================================================================
// What the settings ask every control to be; both the starting values and the
// block targets come from here.
SignalChain::ControlFrame SignalChain::startingControls (const ChainSettings& settings, float sampleRate) const noexcept
{
    ControlFrame frame;
    frame.inputGain = gainFromDb (settings.inputGainDb);
    frame.outputGain = gainFromDb (settings.outputGainDb);
    frame.drive = settings.driveDb;
    frame.frequency = settings.frequencyHz;
    frame.amount = settings.amount;
    frame.globalMix = settings.globalMixPercent / 100.0f;
    frame.active = settings.bypassed ? 0.0f : 1.0f;
    frame.highPassHz = highPassCutoff (settings.hpfHz, sampleRate);
    frame.lowPassHz = clampLowPassCutoff (settings.lpfHz, sampleRate);
    frame.highPassEnable = isHighPassActive (settings.hpfHz) ? 1.0f : 0.0f;
    frame.lowPassEnable = isLowPassActive (settings.lpfHz) ? 1.0f : 0.0f;
    frame.placement = settings.placement == static_cast<int> (FilterPlacement::postPedal) ? 1.0f : 0.0f;
    frame.polarity = settings.polarityFlipped ? -1.0f : 1.0f;
    frame.delay = delaySamplesFor (settings.delayMs, sampleRate, maxDelaySamples);
    frame.limiterEnable = settings.limiterMode != static_cast<int> (LimiterMode::off) ? 1.0f : 0.0f;
    frame.limiterRelease = limiterReleaseCoefficient (settings.limiterMode, sampleRate);
    frame.dualMono = static_cast<float> (settings.channelMode);
    return frame;
}

SignalChain::ControlFrame SignalChain::targetControls (const ChainSettings& settings, float sampleRate, bool stereo) const noexcept
{
    auto frame = startingControls (settings, sampleRate);

    // An Off filter keeps its cutoff where it was and only fades out.
    if (frame.highPassEnable == 0.0f)
        frame.highPassHz = hpfCutoffSmoother.getTargetValue();

    if (frame.lowPassEnable == 0.0f)
        frame.lowPassHz = lpfCutoffSmoother.getTargetValue();

    // "Dual Mono" only means something on two channels.
    frame.dualMono = stereo && settings.channelMode == static_cast<int> (ChannelMode::dualMono) ? 1.0f : 0.0f;
    return frame;
}

void SignalChain::setTargets (const ChainSettings& settings, float sampleRate, bool stereo) noexcept
{
    limiterMode = settings.limiterMode;
    const auto targets = targetControls (settings, sampleRate, stereo);
    const auto dual = static_cast<int> (targets.dualMono);

    if (stereo && dual != appliedChannelMode)
        handOverLimiterChannels (dual);

    forEachSmoother (*this, [&targets] (juce::SmoothedValue<float>& smoother, float ControlFrame::* value, double)
    {
        smoother.setTargetValue (targets.*value);
    });
}

bool SignalChain::anyControlRamping() const noexcept
{
    auto ramping = false;

    forEachSmoother (*this, [&ramping] (const juce::SmoothedValue<float>& smoother, float ControlFrame::*, double)
    {
        ramping = ramping || smoother.isSmoothing();
    });

    return ramping;
}

SignalChain::Controls SignalChain::currentControls (bool stereo) const noexcept
{
    ControlFrame frame;

    forEachSmoother (*this, [&frame] (const juce::SmoothedValue<float>& smoother, float ControlFrame::* value, double)
    {
        frame.*value = smoother.getCurrentValue();
    });

    Controls controls;
    controls.take (frame, stereo, maxDelaySamples);
    return controls;
}

void SignalChain::advanceControls (Controls& controls, float sampleRate, bool stereo) noexcept
{
    // The band-pass Q follows the drive as it was before this sample's step.
    const auto driveBefore = driveSmoother.getCurrentValue();

    ControlFrame frame;

    forEachSmoother (*this, [this, &frame, stereo] (juce::SmoothedValue<float>& smoother, float ControlFrame::* value, double)
    {
        // The dual-mono amount only moves on two-channel blocks.
        if (stereo || &smoother != &dualMonoSmoother)
            frame.*value = smoother.getNextValue();
    });

    controls.take (frame, stereo, maxDelaySamples);

    // Retuning is deterministic, so skipping it for an unchanged value gives
    // the same audio for less work.
    const auto q = bandPassQ (driveBefore);
    const auto centre = bandPassCentre (frame.frequency, sampleRate);

    if (q != controls.bandPassQ || centre != controls.bandPassHz)
    {
        controls.bandPassQ = q;
        controls.bandPassHz = centre;
        tuneDriveBandPass (sampleRate, centre, q);
    }

    if (frame.highPassHz != controls.highPassHz || frame.lowPassHz != controls.lowPassHz)
    {
        controls.highPassHz = frame.highPassHz;
        controls.lowPassHz = frame.lowPassHz;
        setFilterCutoffs (frame.highPassHz, frame.lowPassHz);
    }
}

void SignalChain::updateDriveBandPass (float sampleRate, float driveDb, float frequencyHz) noexcept
{
    tuneDriveBandPass (sampleRate, bandPassCentre (frequencyHz, sampleRate), bandPassQ (driveDb));
}

// Writes the new values into the shared coefficient object, so both channels
// follow while their states stay as they are.
void SignalChain::tuneDriveBandPass (float sampleRate, float centreHz, float q) noexcept
{
    *driveBandPass.coefficients = juce::dsp::IIR::ArrayCoefficients<double>::makeBandPass (static_cast<double> (sampleRate), centreHz, q);
}

void SignalChain::setFilterCutoffs (float highPassHz, float lowPassHz) noexcept
{
    // The filters are tuned for the rate they were prepared at; never past its Nyquist.
    highPassHz = std::min (highPassHz, filterCutoffLimitHz);
    lowPassHz = std::min (lowPassHz, filterCutoffLimitHz);

    preHighPass.setCutoffFrequency (highPassHz);
    postHighPass.setCutoffFrequency (highPassHz);
    preLowPass.setCutoffFrequency (lowPassHz);
    postLowPass.setCutoffFrequency (lowPassHz);
}

//==============================================================================
BlockPeaks SignalChain::process (float* left, float* right, int numSamples, double sampleRate, const ChainSettings& settings) noexcept
{
    if (! isPrepared() || left == nullptr || numSamples <= 0)
        return {};

    juce::ScopedNoDenormals noDenormals;
    const auto fs = static_cast<float> (sampleRate);
    const auto stereo = right != nullptr;

    setTargets (settings, fs, stereo);
    updateDriveBandPass (fs, driveSmoother.getCurrentValue(), frequencySmoother.getCurrentValue());

    LimiterBlockSettings limiter;
    limiter.active = limiterEnableSmoother.getCurrentValue() > audibleWeight || limiterEnableSmoother.getTargetValue() > audibleWeight;
    limiter.ceiling = limiterCeiling();
    limiter.clipLevel = limiterClipLevel();

    BlockPeaks peaks;
    const auto ramping = anyControlRamping();

    if (stereo)
    {
        if (ramping)
            processRamping<true> (left, right, numSamples, fs, limiter, peaks);
        else
            processSettled<true> (left, right, numSamples, limiter, peaks);
    }
    else
    {
        if (ramping)
            processRamping<false> (left, right, numSamples, fs, limiter, peaks);
        else
            processSettled<false> (left, right, numSamples, limiter, peaks);
    }

    // An idle limiter starts its next activation from unity gain.
    if (! limiter.active)
    {
        limiterGainLeft = limiterGainRight = limiterGainLinked = 1.0f;
        limiterEnableSmoother.skip (numSamples);
        limiterReleaseSmoother.skip (numSamples);
    }

    return peaks;
}

//==============================================================================
// Some control ramps: every sample steps the smoothers and runs the whole chain.
template <bool stereo>
void SignalChain::processRamping (float* left, float* right, int numSamples, float sampleRate,
                                  const LimiterBlockSettings& limiter, BlockPeaks& peaks) noexcept
{
    auto c = currentControls (stereo);
    c.bandPassQ = bandPassQ (driveSmoother.getCurrentValue());
    c.bandPassHz = bandPassCentre (frequencySmoother.getCurrentValue(), sampleRate);

    // Steps from the trimmed input to the delayed distortion.
    const auto distort = [this, &c] (int channel, float w) noexcept
    {
        if (1.0f - c.placement > audibleWeight)
            w = applyFilterPair (preHighPass, preLowPass, channel, w, c.hpfEnable, c.lpfEnable, 1.0f - c.placement);

        // The same double-precision arithmetic as fixedStagesRun.
        auto s = lowCutStage.processSample (channel, w);
        s = s * static_cast<double> (c.driveGain);
        s = subCutStage.processSample (channel, s);
        s = driveBandPass.processSample (channel, s);
        w = static_cast<float> (topCutStage.processSample (channel, s));

        if (c.active > audibleWeight)
            w = saturate (w);

        if (c.placement > audibleWeight)
            w = applyFilterPair (postHighPass, postLowPass, channel, w, c.hpfEnable, c.lpfEnable, c.placement);

        phaseDelayLine.pushSample (channel, w);
        return phaseDelayLine.popSample (channel);
    };

    const auto blendChannel = [&c, &distort, &peaks] (int channel, float x) noexcept
    {
        trackPeak (peaks.input, x * c.inputGain);
        const auto t = trimmed (x, c.inputGain);
        return c.blend (t, distort (channel, t));
    };

    LimiterGains gains { limiterGainLeft, limiterGainRight, limiterGainLinked };

    for (int i = 0; i < numSamples; ++i)
    {
        advanceControls (c, sampleRate, stereo);
        phaseDelayLine.setDelay (c.delay);

        const auto x0 = sanitise (left[i]);
        auto p0 = blendChannel (0, x0);
        auto x1 = 0.0f, p1 = 0.0f;

        if constexpr (stereo)
        {
            x1 = sanitise (right[i]);
            p1 = blendChannel (1, x1);
        }

        finishFrame<stereo> (c, limiter, gains, left[i], stereo ? right + i : nullptr, x0, p0, x1, p1, peaks);
    }

    limiterGainLeft = gains.left;
    limiterGainRight = gains.right;
    limiterGainLinked = gains.linked;
}

// Nothing ramps: the block runs in short runs, and in each run every stage
// goes over the run with the framework's block processing, then the blend,
// the limiter and the mix go frame by frame. The stages feed nothing back to
// earlier ones, so the order of the work changes none of the numbers. The runs
// are short so that the recursions of the two channels and of neighbouring
// stages still overlap in the processor's pipeline, as they do sample by sample.
template <bool stereo>
void SignalChain::processSettled (float* left, float* right, int numSamples, const LimiterBlockSettings& limiter,
                                  BlockPeaks& peaks) noexcept
{
    const auto c = currentControls (stereo);
    setFilterCutoffs (hpfCutoffSmoother.getCurrentValue(), lpfCutoffSmoother.getCurrentValue());
    phaseDelayLine.setDelay (c.delay);

    constexpr int runLength = settledRunSamples / (stereo ? 2 : 1);
    LimiterGains gains { limiterGainLeft, limiterGainRight, limiterGainLinked };

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto length = std::min (runLength, numSamples - start);
        processSettledRun<stereo> (c, limiter, gains, left + start, stereo ? right + start : nullptr, length, peaks);
    }

    limiterGainLeft = gains.left;
    limiterGainRight = gains.right;
    limiterGainLinked = gains.linked;
}

template <bool stereo>
void SignalChain::processSettledRun (const Controls& c, const LimiterBlockSettings& limiter, LimiterGains& gains,
                                     float* left, float* right, int numSamples, BlockPeaks& peaks) noexcept
{
    constexpr int numChannels = stereo ? 2 : 1;
    float* const io[maxChannels] = { left, right };

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = io[channel];
        auto* w = wetPath.channels[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = sanitise (in[i]);
            trackPeak (peaks.input, x * c.inputGain);
            w[i] = trimmed (x, c.inputGain);
        }
    }

    distortRun (c, numChannels, numSamples);

    const auto* wet0 = wetPath.channels[0];
    const auto* wet1 = wetPath.channels[stereo ? 1 : 0];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x0 = sanitise (left[i]);
        const auto p0 = c.blend (trimmed (x0, c.inputGain), wet0[i]);
        auto x1 = 0.0f, p1 = 0.0f;

        if constexpr (stereo)
        {
            x1 = sanitise (right[i]);
            p1 = c.blend (trimmed (x1, c.inputGain), wet1[i]);
        }

        finishFrame<stereo> (c, limiter, gains, left[i], stereo ? right + i : nullptr, x0, p0, x1, p1, peaks);
    }
}

// The limiter, the global mix and the output peak of one frame.
template <bool stereo>
void SignalChain::finishFrame (const Controls& c, const LimiterBlockSettings& limiter, LimiterGains& gains, float& left,
                               float* right, float x0, float p0, float x1, float p1, BlockPeaks& peaks) noexcept
{
    limitFrame (limiter, gains.left, gains.right, gains.linked, p0, p1, stereo, c.limiterRelease, c.dualMono, c.limiterEnable);

    if constexpr (stereo)
    {
        const auto out1 = c.mix (x1, p1);
        *right = out1;
        trackPeak (peaks.output, out1);
    }

    const auto out0 = c.mix (x0, p0);
    left = out0;
    trackPeak (peaks.output, out0);
}

// The distorted path of a settled run, stage by stage over the scratch
// channels holding the trimmed input.
void SignalChain::distortRun (const Controls& c, int numChannels, int numSamples) noexcept
{
    if (1.0f - c.placement > audibleWeight)
        filterPairRun (preHighPass, preLowPass, c, 1.0f - c.placement, numChannels, numSamples);

    fixedStagesRun (c, numChannels, numSamples);

    if (c.active > audibleWeight)
        for (int channel = 0; channel < numChannels; ++channel)
            for (auto* w = wetPath.channels[channel]; w != wetPath.channels[channel] + numSamples; ++w)
                *w = saturate (*w);

    if (c.placement > audibleWeight)
        filterPairRun (postHighPass, postLowPass, c, c.placement, numChannels, numSamples);

    if (numChannels == maxChannels)
    {
        auto block = wetPath.block (numChannels, numSamples);
        phaseDelayLine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    else
    {
        // The framework's block processing expects every prepared channel; a
        // one-channel block leaves the second channel's line untouched.
        auto* w = wetPath.channels[0];

        for (int i = 0; i < numSamples; ++i)
        {
            phaseDelayLine.pushSample (0, w[i]);
            w[i] = phaseDelayLine.popSample (0);
        }
    }
}

// The fixed stages and the drive gain over a run, in double precision from
// the first stage's input to the last stage's output.
void SignalChain::fixedStagesRun (const Controls& c, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        std::copy (wetPath.channels[channel], wetPath.channels[channel] + numSamples, stagePath[channel]);

    for (auto* stage : { &lowCutStage, &subCutStage, &driveBandPass, &topCutStage })
    {
        for (int channel = 0; channel < numChannels; ++channel)
            stage->processBlock (channel, stagePath[channel], numSamples);

        // The drive gain stands between the first two stages.
        if (stage == &lowCutStage)
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (stagePath[channel], static_cast<double> (c.driveGain), numSamples);
    }

    for (int channel = 0; channel < numChannels; ++channel)
        std::transform (stagePath[channel], stagePath[channel] + numSamples, wetPath.channels[channel],
                        [] (double s) { return static_cast<float> (s); });
}

// applyFilterPair for a whole run: the same blends, with each filter run over
// the run by the framework.
void SignalChain::filterPairRun (juce::dsp::StateVariableTPTFilter<float>& highPass,
                                 juce::dsp::StateVariableTPTFilter<float>& lowPass,
                                 const Controls& c, float weight, int numChannels, int numSamples) noexcept
{
    auto path = wetPath.block (numChannels, numSamples);
    auto highPassed = filterScratch.block (numChannels, numSamples);
    auto lowPassed = blendScratch.block (numChannels, numSamples);

    highPassed.copyFrom (path);
    highPass.process (juce::dsp::ProcessContextReplacing<float> (highPassed));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* w = wetPath.channels[channel];
        auto* a = filterScratch.channels[channel];

        for (int i = 0; i < numSamples; ++i)
            a[i] = w[i] + (a[i] - w[i]) * c.hpfEnable;
    }

    lowPassed.copyFrom (highPassed);
    lowPass.process (juce::dsp::ProcessContextReplacing<float> (lowPassed));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* w = wetPath.channels[channel];
        const auto* a = filterScratch.channels[channel];
        const auto* l = blendScratch.channels[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto b = a[i] + (l[i] - a[i]) * c.lpfEnable;
            w[i] = w[i] + (b - w[i]) * weight;
        }
    }
}
