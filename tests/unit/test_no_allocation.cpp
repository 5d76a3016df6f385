// Replaces the global allocation functions for the whole test program: they
// forward to malloc and count only on a thread that has asked to be measured.
// The linker also routes every mutex lock of the program through this file
// (see tests/CMakeLists.txt), counted only while a thread asks for it.
#include "processor/plugin_processor.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

namespace
{
thread_local bool measuring = false;
std::atomic<int> allocationsWhileMeasuring { 0 };

thread_local bool countingLocks = false;
std::atomic<int> locksWhileCounting { 0 };

void countLock() noexcept
{
    if (countingLocks)
        locksWhileCounting.fetch_add (1);
}

// Each test counts from zero, whatever ran before it in the process.
void resetCounts()
{
    allocationsWhileMeasuring = 0;
    locksWhileCounting = 0;
}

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

extern "C"
{
int __real_pthread_mutex_lock (pthread_mutex_t* mutex);
int __real_pthread_mutex_trylock (pthread_mutex_t* mutex);

int __wrap_pthread_mutex_lock (pthread_mutex_t* mutex)
{
    countLock();
    return __real_pthread_mutex_lock (mutex);
}

int __wrap_pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    countLock();
    return __real_pthread_mutex_trylock (mutex);
}
}

namespace
{
// The processor with its parameter listener watched: on a measured thread,
// locks count while the listener runs, so the locks the framework takes
// around it (its listener lists) do not.
struct ListenerWatchingProcessor : ZorAudioProcessor
{
    void parameterChanged (const juce::String& parameterID, float newValue) override
    {
        if (measuring)
            listenerCalls.fetch_add (1);

        countingLocks = measuring;
        ZorAudioProcessor::parameterChanged (parameterID, newValue);
        countingLocks = false;
    }

    std::atomic<int> listenerCalls { 0 };
};
} // namespace

// Host automation of every tracked parameter on the audio thread, with no
// editor open: nothing allocates, and the listener takes no lock.
TEST (AutomationThread, TrackedParameterChangesNeitherAllocateNorLock)
{
    resetCounts();
    ListenerWatchingProcessor processor;
    processor.captureSlotBaseline (0);
    auto* amount = processor.apvts.getParameter (ParamIDs::zorAmount);
    ASSERT_NE (amount, nullptr);

    const juce::String driveId (ParamIDs::zorDriveDb);
    std::array<juce::RangedAudioParameter*, Params::numTrackedParameters> tracked {};

    for (size_t i = 0; i < tracked.size(); ++i)
    {
        tracked[i] = processor.apvts.getParameter (Params::trackedParameterIds[i]);
        ASSERT_NE (tracked[i], nullptr) << Params::trackedParameterIds[i];
    }

    std::thread automation ([&]
    {
        measuring = true;
        processor.parameterChanged (driveId, 0.0f);
        amount->setValueNotifyingHost (0.9f); // on the message thread this would mark the slot dirty and notify

        for (auto* parameter : tracked)
            parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.95f : 0.05f);

        measuring = false;
    });
    automation.join();

    EXPECT_EQ (processor.listenerCalls.load(), 2 + Params::numTrackedParameters) << "every change reached the listener";
    EXPECT_EQ (allocationsWhileMeasuring.load(), 0);
    EXPECT_EQ (locksWhileCounting.load(), 0) << "locks taken by the parameter listener on the automation thread";
    EXPECT_FALSE (processor.slotDirty[0].load());

    processor.timerCallback();
    EXPECT_TRUE (processor.slotDirty[0].load()) << "the timer runs the deferred test";
}

// A plug-in's own message thread makes the processor and ends when the host's
// run loop takes over; the next thread the C library starts, here the audio
// thread, often gets the ended thread's id. Until the next timer tick it must
// still not be taken for the message thread.
TEST (AudioThread, AThreadStartedAfterTheMessageThreadEndedIsNotTakenForIt)
{
    resetCounts();
    std::unique_ptr<ListenerWatchingProcessor> processor;
    juce::Thread::ThreadID constructingThread {};

    std::thread construction ([&]
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        constructingThread = juce::Thread::getCurrentThreadId();
        processor = std::make_unique<ListenerWatchingProcessor>();
    });
    construction.join();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    ASSERT_NE (processor, nullptr);

    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    processor->captureSlotBaseline (0);

    std::array<juce::RangedAudioParameter*, Params::numTrackedParameters> tracked {};

    for (size_t i = 0; i < tracked.size(); ++i)
    {
        tracked[i] = processor->apvts.getParameter (Params::trackedParameterIds[i]);
        ASSERT_NE (tracked[i], nullptr) << Params::trackedParameterIds[i];
    }

    std::array<float, Params::numTrackedParameters> baseline {};

    for (size_t i = 0; i < tracked.size(); ++i)
        baseline[i] = tracked[i]->getValue();

    // Odd, so that every parameter ends on the other side of its baseline.
    constexpr int numBlocks = 51;
    bool audioThreadGotTheEndedThreadsId = false;

    std::thread audio ([&]
    {
        audioThreadGotTheEndedThreadsId = juce::Thread::getCurrentThreadId() == constructingThread;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        measuring = true;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (auto* parameter : tracked)
                parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.95f : 0.05f);

            buffer.clear();
            processor->processBlock (buffer, midi);
        }

        measuring = false;
    });
    audio.join();

    // Holds either way; the property tells which case this run saw.
    ::testing::Test::RecordProperty ("audioThreadGotTheEndedThreadsId", audioThreadGotTheEndedThreadsId ? "yes" : "no");

    EXPECT_EQ (processor->listenerCalls.load(), numBlocks * Params::numTrackedParameters);
    EXPECT_EQ (allocationsWhileMeasuring.load(), 0);
    EXPECT_EQ (locksWhileCounting.load(), 0) << "locks taken by the parameter listener on the audio thread";
    EXPECT_FALSE (processor->slotDirty[0].load()) << "no dirty test on the audio thread";

    processor->timerCallback();
    EXPECT_TRUE (processor->slotDirty[0].load()) << "the timer runs the deferred test on the message thread";

    // From that tick on, a change on the message thread is tested at once.
    for (size_t i = 0; i < tracked.size(); ++i)
        tracked[i]->setValueNotifyingHost (baseline[i]);

    EXPECT_FALSE (processor->slotDirty[0].load());
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    resetCounts();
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

            measuring = countingLocks = true;
            processor.processBlock (buffer, midi);
            measuring = countingLocks = false;
        }
    };

    runBlocks (4);  // controls ramping
    runBlocks (8);  // settled
    set (ParamIDs::zorFreq, 300.0f);
    runBlocks (2);  // ramping again

    EXPECT_EQ (allocationsWhileMeasuring.load(), 0);
    EXPECT_EQ (locksWhileCounting.load(), 0);
}
