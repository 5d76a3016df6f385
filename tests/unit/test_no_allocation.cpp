// Replaces the global allocation functions for the whole test program: they
// forward to malloc and count only on a thread that has asked to be measured.
#include "processor/plugin_processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
thread_local bool measuring = false;
std::atomic<int> allocationsWhileMeasuring { 0 };

void* countedAllocation (std::size_t size)
{
    if (measuring)
        allocationsWhileMeasuring.fetch_add (1);

    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

// GCC pairs the replaced operator new with the free() below when it inlines
// a delete and warns, although both sides are ours and use malloc/free.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new (std::size_t size)
{
    if (auto* p = countedAllocation (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = countedAllocation (size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic pop
#endif

TEST (AutomationThread, TrackedParameterChangeAllocatesNothing)
{
    ZorAudioProcessor processor;
    processor.captureSlotBaseline (0);
    auto* amount = processor.apvts.getParameter (ParamIDs::zorAmount);
    ASSERT_NE (amount, nullptr);

    const juce::String driveId (ParamIDs::zorDriveDb);

    std::thread automation ([&]
    {
        measuring = true;
        processor.parameterChanged (driveId, 0.0f);
        amount->setValueNotifyingHost (0.9f); // on the message thread this would mark the slot dirty and notify
        measuring = false;
    });
    automation.join();

    EXPECT_EQ (allocationsWhileMeasuring.load(), 0);
    EXPECT_FALSE (processor.slotDirty[0].load());

    processor.timerCallback();
    EXPECT_TRUE (processor.slotDirty[0].load()) << "the timer runs the deferred test";
}

TEST (AudioThread, ProcessBlockAllocatesNothing)
{
    ZorAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    // Every stage busy: both filters on, limiter Safe, a delay, Dual Mono.
    set (ParamIDs::hpfHz, 120.0f);
    set (ParamIDs::lpfHz, 8000.0f);
    set (ParamIDs::limiterButton, 1.0f);
    set (ParamIDs::msDelayForPhase, 3.0f);
    set (ParamIDs::channelMode, 1.0f);
    processor.timerCallback(); // run the deferred dirty test now, not while measuring

    juce::AudioBuffer<float> buffer (2, 1000); // longer than prepared: split into pieces
    juce::MidiBuffer midi;
    juce::Random random (7);

    auto runBlocks = [&] (int count)
    {
        for (int block = 0; block < count; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            measuring = true;
            processor.processBlock (buffer, midi);
            measuring = false;
        }
    };

    runBlocks (4);  // controls ramping
    runBlocks (8);  // settled
    set (ParamIDs::zorFreq, 300.0f);
    runBlocks (2);  // ramping again

    EXPECT_EQ (allocationsWhileMeasuring.load(), 0);
}
