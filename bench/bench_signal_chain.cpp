// processBlock throughput at 48 kHz in 512-sample blocks. Each benchmark
// reports the multiple of real time (x_realtime: seconds of audio processed per
// second, printed as a rate) and the time per sample frame (s_per_frame, one
// sample of every channel).
#include "processor/plugin_processor.h"
#include "tests/temporary_home.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void set (ZorAudioProcessor& processor, const char* parameterId, float value)
{
    processor.apvts.getRawParameterValue (parameterId)->store (value);
}

// Every stage does work: both filters on, the limiter in Safe mode, a 3 ms delay.
std::unique_ptr<ZorAudioProcessor> makeBusyProcessor (int numChannels)
{
    auto processor = std::make_unique<ZorAudioProcessor>();
    set (*processor, ParamIDs::zorDriveDb, 20.0f);
    set (*processor, ParamIDs::zorFreq, 800.0f);
    set (*processor, ParamIDs::zorAmount, 0.7f);
    set (*processor, ParamIDs::hpfHz, 80.0f);
    set (*processor, ParamIDs::lpfHz, 12000.0f);
    set (*processor, ParamIDs::limiterButton, 1.0f);
    set (*processor, ParamIDs::msDelayForPhase, 3.0f);
    set (*processor, ParamIDs::outputGain, 6.0f);
    set (*processor, ParamIDs::globalMix, 90.0f);

    processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
}

void reportThroughput (benchmark::State& state)
{
    const auto audioSecondsPerBlock = blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSecondsPerBlock, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_frame"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs one block per iteration, copying the same source block in first (a
// 512-sample copy, small beside the chain itself).
void runBlocks (benchmark::State& state, ZorAudioProcessor& processor, const juce::AudioBuffer<float>& source,
                const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> buffer (source.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock (block++);

        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            buffer.copyFrom (channel, 0, source, channel, 0, blockSize);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportThroughput (state);
}

juce::AudioBuffer<float> noiseBlock (int numChannels)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    fillNoise (buffer, random);
    return buffer;
}

void settledPath (benchmark::State& state)
{
    const auto numChannels = static_cast<int> (state.range (0));
    auto processor = makeBusyProcessor (numChannels);
    runBlocks (state, *processor, noiseBlock (numChannels));
}

// A control that ramps in every block: the drive (which also moves the
// band-pass Q) alternates between two values, so each block starts a new ramp.
void rampPath (benchmark::State& state)
{
    const auto numChannels = static_cast<int> (state.range (0));
    auto processor = makeBusyProcessor (numChannels);
    auto& p = *processor;
    runBlocks (state, p, noiseBlock (numChannels), [&p] (int block) { set (p, ParamIDs::zorDriveDb, block % 2 == 0 ? 22.0f : 19.0f); });
}

// Denormal check: silence decays the filter states towards denormals; with
// them flushed, silence must cost no more than noise.
void silenceInput (benchmark::State& state)
{
    auto processor = makeBusyProcessor (2);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();

    // Let a burst of noise ring out first, so the states start non-zero.
    juce::MidiBuffer midi;
    auto burst = noiseBlock (2);
    processor->processBlock (burst, midi);

    runBlocks (state, *processor, silence);
}

void noiseInput (benchmark::State& state)
{
    auto processor = makeBusyProcessor (2);
    runBlocks (state, *processor, noiseBlock (2));
}
} // namespace

BENCHMARK (settledPath)->ArgName ("channels")->Arg (1)->Arg (2);
BENCHMARK (rampPath)->ArgName ("channels")->Arg (1)->Arg (2);
BENCHMARK (silenceInput);
BENCHMARK (noiseInput);

// The processor writes its preset folders under HOME: point it at a scratch folder.
int main (int argc, char** argv)
{
    const TemporaryHome home ("zor-bench-home");
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (! benchmark::ReportUnrecognizedArguments (argc, argv))
        benchmark::RunSpecifiedBenchmarks();

    benchmark::Shutdown();
    return 0;
}
