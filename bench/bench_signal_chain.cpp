// Signal chain throughput at 48 kHz in 512-sample blocks. Each benchmark
// reports the multiple of real time (x_realtime: seconds of audio processed per
// second, printed as a rate) and the time per sample frame (s_per_frame, one
// sample of every channel). The chain runs on its own, as the processor runs
// it; one case runs the whole processBlock around it for comparison.
#include "processor/plugin_processor.h"
#include "processor/signal_chain.h"
#include "tests/temporary_home.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Every stage does work: both filters on, the limiter in Safe mode, a 3 ms delay.
ChainSettings busySettings()
{
    ChainSettings settings;
    settings.driveDb = 20.0f;
    settings.frequencyHz = 800.0f;
    settings.amount = 0.7f;
    settings.hpfHz = 80.0f;
    settings.lpfHz = 12000.0f;
    settings.limiterMode = static_cast<int> (LimiterMode::safe);
    settings.delayMs = 3.0f;
    settings.outputGainDb = 6.0f;
    settings.globalMixPercent = 90.0f;
    return settings;
}

juce::AudioBuffer<float> noiseBlock (int numChannels)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

void reportThroughput (benchmark::State& state)
{
    const auto audioSecondsPerBlock = blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSecondsPerBlock, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["s_per_frame"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs one block per iteration, copying the same source block in first (a
// 512-sample copy, small beside the chain itself); beforeBlock may change the
// settings of the block about to run.
void runBlocks (benchmark::State& state, const juce::AudioBuffer<float>& source,
                const std::function<void (int, ChainSettings&)>& beforeBlock = {})
{
    auto settings = busySettings();
    SignalChain chain;
    chain.prepare (sampleRate, blockSize, settings);

    const auto numChannels = source.getNumChannels();
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    int block = 0;

    // Let a burst of noise ring out first, so the states never start from silence.
    auto burst = noiseBlock (numChannels);
    chain.process (burst.getWritePointer (0), numChannels > 1 ? burst.getWritePointer (1) : nullptr, blockSize, sampleRate, settings);

    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock (block++, settings);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, source, channel, 0, blockSize);

        chain.process (buffer.getWritePointer (0), numChannels > 1 ? buffer.getWritePointer (1) : nullptr, blockSize, sampleRate, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportThroughput (state);
}

void settledPath (benchmark::State& state)
{
    runBlocks (state, noiseBlock (static_cast<int> (state.range (0))));
}

// A control that ramps in every block: the drive (which also moves the
// band-pass Q) alternates between two values, so each block starts a new ramp.
void rampPath (benchmark::State& state)
{
    runBlocks (state, noiseBlock (static_cast<int> (state.range (0))),
               [] (int block, ChainSettings& settings) { settings.driveDb = block % 2 == 0 ? 22.0f : 19.0f; });
}

// Denormal check: silence decays the filter states towards denormals; with
// them flushed, silence must cost no more than noise.
void silenceInput (benchmark::State& state)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    runBlocks (state, silence);
}

void noiseInput (benchmark::State& state)
{
    runBlocks (state, noiseBlock (2));
}

// The whole processBlock on the settled stereo chain: parameter reads, the
// chain, the meters and the time stamp.
void processorSettledStereo (benchmark::State& state)
{
    ZorAudioProcessor processor;
    const auto settings = busySettings();
    const auto set = [&processor] (const char* id, float value) { processor.apvts.getRawParameterValue (id)->store (value); };
    set (ParamIDs::zorDriveDb, settings.driveDb);
    set (ParamIDs::zorFreq, settings.frequencyHz);
    set (ParamIDs::zorAmount, settings.amount);
    set (ParamIDs::hpfHz, settings.hpfHz);
    set (ParamIDs::lpfHz, settings.lpfHz);
    set (ParamIDs::limiterButton, static_cast<float> (settings.limiterMode));
    set (ParamIDs::msDelayForPhase, settings.delayMs);
    set (ParamIDs::outputGain, settings.outputGainDb);
    set (ParamIDs::globalMix, settings.globalMixPercent);

    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto source = noiseBlock (2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, source, channel, 0, blockSize);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportThroughput (state);
}
} // namespace

BENCHMARK (settledPath)->ArgName ("channels")->Arg (1)->Arg (2);
BENCHMARK (rampPath)->ArgName ("channels")->Arg (1)->Arg (2);
BENCHMARK (silenceInput);
BENCHMARK (noiseInput);
BENCHMARK (processorSettledStereo);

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
