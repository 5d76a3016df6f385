#pragma once

#include <juce_dsp/juce_dsp.h>

#include "processor/output_limiter.h"
#include "processor/parameters.h"

#include <array>
#include <vector>

// The parameter values of one block as the chain takes them: read once per
// block, every value a safe number (a missing or non-finite value is the
// parameter's default) and held to its range.
struct ChainSettings
{
    bool bypassed = false;
    float inputGainDb = Params::inputGain.defaultValue;
    float outputGainDb = Params::outputGain.defaultValue;
    float globalMixPercent = Params::globalMix.defaultValue;
    float driveDb = Params::zorDriveDb.defaultValue;
    float frequencyHz = Params::zorFreq.defaultValue;
    float amount = Params::zorAmount.defaultValue;
    int limiterMode = static_cast<int> (LimiterMode::off);
    int channelMode = static_cast<int> (ChannelMode::stereo);
    int placement = static_cast<int> (FilterPlacement::prePedal);
    bool polarityFlipped = false;
    float hpfHz = Params::hpfHz.defaultValue;   // not held to a range: the filter readers decide Off
    float lpfHz = Params::lpfHz.defaultValue;
    float delayMs = Params::msDelayForPhase.defaultValue;
};

ChainSettings readChainSettings (const ParameterValuePointers& values) noexcept;

// The largest absolute finite sample of a block's input (after the input trim)
// and of its output.
struct BlockPeaks
{
    float input = 0.0f;
    float output = 0.0f;
};

// A host rate that is not finite or below 8000 Hz gives 44100 Hz.
double usableSampleRate (double sampleRate) noexcept;

//==============================================================================
// The distortion chain of one mono or stereo bus: filters, drive, saturation,
// delay, parallel blend, output limiter and global mix, with a linear smoother
// for every control. The processor owns one, prepares it and hands it each
// block's settings; nothing here locks, allocates or throws once prepared.
class SignalChain
{
public:
    SignalChain() = default;

    // Sizes and resets every filter and the delay line for the rate (see
    // usableSampleRate) and block size (a size below 1 gives 64), clears the
    // limiter and starts every control at the settings without a ramp.
    void prepare (double sampleRate, int maximumBlockSize, const ChainSettings& settings);

    bool isPrepared() const noexcept { return maxBlockSize > 0; }
    int getMaximumBlockSize() const noexcept { return maxBlockSize; }

    // Processes left (and right, when not null) in place; sampleRate is the
    // rate the rate-dependent controls use for this block. Returns the peaks.
    BlockPeaks process (float* left, float* right, int numSamples, double sampleRate, const ChainSettings& settings) noexcept;

private:
    // One fixed IIR stage: a filter per channel sharing one coefficient object,
    // so a coefficient change reaches both channels while each keeps its state.
    // The stages are designed and run in double precision: the lowest of them
    // sit so close to z = 1 at high host rates that single-precision
    // coefficients put their poles on or outside the unit circle (from about
    // 350 kHz they pass DC, at 768 kHz they diverge). In double their poles
    // stay inside up to rates in the gigahertz.
    struct FilterStage
    {
        using Coefficients = juce::dsp::IIR::Coefficients<double>;

        std::array<juce::dsp::IIR::Filter<double>, 2> filters;
        Coefficients::Ptr coefficients;

        void setCoefficients (Coefficients::Ptr newCoefficients);
        double processSample (int channel, double sample) noexcept { return filters[(size_t) channel].processSample (sample); }
        void processBlock (int channel, double* samples, int numSamples) noexcept;
    };

    struct ControlFrame;
    struct Controls;

    struct LimiterGains
    {
        float left, right, linked;
    };

    template <typename Chain, typename Function>
    static void forEachSmoother (Chain& chain, Function&& function);

    ControlFrame startingControls (const ChainSettings& settings, float sampleRate) const noexcept;
    ControlFrame targetControls (const ChainSettings& settings, float sampleRate, bool stereo) const noexcept;
    void setTargets (const ChainSettings& settings, float sampleRate, bool stereo) noexcept;
    bool anyControlRamping() const noexcept;
    Controls currentControls (bool stereo) const noexcept;
    void advanceControls (Controls& controls, float sampleRate, bool stereo) noexcept;
    void updateDriveBandPass (float sampleRate, float driveDb, float frequencyHz) noexcept;
    void tuneDriveBandPass (float sampleRate, float centreHz, float q) noexcept;
    void setFilterCutoffs (float highPassHz, float lowPassHz) noexcept;

    template <bool stereo>
    void processRamping (float* left, float* right, int numSamples, float sampleRate, const LimiterBlockSettings& limiter,
                         BlockPeaks& peaks) noexcept;

    template <bool stereo>
    void processSettled (float* left, float* right, int numSamples, const LimiterBlockSettings& limiter,
                         BlockPeaks& peaks) noexcept;

    template <bool stereo>
    void processSettledRun (const Controls& controls, const LimiterBlockSettings& limiter, LimiterGains& gains,
                            float* left, float* right, int numSamples, BlockPeaks& peaks) noexcept;

    void distortRun (const Controls& controls, int numChannels, int numSamples) noexcept;
    void fixedStagesRun (const Controls& controls, int numChannels, int numSamples) noexcept;
    void filterPairRun (juce::dsp::StateVariableTPTFilter<float>& highPass, juce::dsp::StateVariableTPTFilter<float>& lowPass,
                        const Controls& controls, float weight, int numChannels, int numSamples) noexcept;

    template <bool stereo>
    static void finishFrame (const Controls& controls, const LimiterBlockSettings& limiter, LimiterGains& gains, float& left,
                             float* right, float x0, float p0, float x1, float p1, BlockPeaks& peaks) noexcept;

    // Output limiter: limits one frame in place.
    void processLimiterSample (const LimiterBlockSettings& settings, float& left, float& right, bool hasRight,
                               float releaseCoefficient, float dualMonoAmount, float enable) noexcept;
    // Moves the limiter's gain states over when the channel mode changes on a stereo buffer.
    void handOverLimiterChannels (int dual) noexcept;

    //==============================================================================
    // The block size of the last prepare; the processor cuts longer host blocks
    // into pieces of this length.
    int maxBlockSize = 0;

    FilterStage lowCutStage, subCutStage, driveBandPass, topCutStage;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> phaseDelayLine;
    int maxDelaySamples = 0;
    juce::SmoothedValue<float> delaySmoother;
    juce::dsp::StateVariableTPTFilter<float> preHighPass, preLowPass, postHighPass, postLowPass;
    juce::SmoothedValue<float> hpfCutoffSmoother, lpfCutoffSmoother, hpfEnableSmoother, lpfEnableSmoother;

    float limiterGainLeft = 1.0f;
    float limiterGainRight = 1.0f;
    float limiterGainLinked = 1.0f;
    juce::SmoothedValue<float> limiterEnableSmoother, limiterReleaseSmoother;
    int limiterMode = -1;
    juce::SmoothedValue<float> globalMixSmoother, driveSmoother, inputGainSmoother, outputGainSmoother,
                               activeSmoother, amountSmoother, frequencySmoother;
    int appliedChannelMode = 0;
    juce::SmoothedValue<float> dualMonoSmoother, polaritySmoother, placementSmoother;

    // Highest cutoff the state-variable filters accept at the rate they were prepared for.
    float filterCutoffLimitHz = 20000.0f;

    // A settled block is processed in runs of this many samples summed over
    // its channels (16 frames of a mono block, 8 of a stereo one): short enough
    // that a run's work fits the processor's out-of-order window (see
    // processSettled). Measured on x86-64: longer runs lose the overlap,
    // shorter ones pay the framework's per-call overhead too often.
    static constexpr int settledRunSamples = 16;

    // Two channels of one settled run.
    struct RunScratch
    {
        float samples[2][settledRunSamples] {};
        float* channels[2] { samples[0], samples[1] };

        juce::dsp::AudioBlock<float> block (int numChannels, int numSamples) noexcept
        {
            return { channels, static_cast<size_t> (numChannels), static_cast<size_t> (numSamples) };
        }
    };

    // The distorted path of each channel during a settled run, and scratch for
    // the filter blends.
    RunScratch wetPath, filterScratch, blendScratch;

    // The distorted path through the fixed stages, which run in double precision.
    double stagePath[2][settledRunSamples] {};

    friend struct SignalChainTestPeer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignalChain)
};
