/*
 * Unit tests for the processor's core behaviour: its fixed identity answers, which bus layouts it
 * accepts, the order of its tracked parameters, how its change notifications are coalesced and
 * delivered, and the size of its editor. Private state is reached through testPeer. Notifications
 * are queued asynchronously, so the tests pump the JUCE message loop before counting what a
 * listener received.
 */
#include "processor/plugin_processor.h"
#include "processor_test_peer.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts each change callback a listener receives; the tests compare this count with the number of
// coalesced messages they expect.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    int messages = 0;
};

// Dispatches pending messages for up to the given time, 50 ms by default; a queued change message
// reaches its listeners only here.
void runMessageLoop (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Builds a layout with exactly one input bus and one output bus.
juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorCore, IdentityAndTrivialOverrides)
{
    ZorAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "ZOR");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "");
    // There is a single fixed program, so both the switch to program 3 and the rename must leave
    // the answers unchanged.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());

    // The default layout is stereo on both sides.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.apvts.state.hasType ("ZORParamsV1"));
    EXPECT_EQ (static_cast<int> (processor.apvts.state.getProperty ("filterOffSentinelsVersion")), 1);
    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_TRUE (processor.uiShortcutsEnabled.load());
}

TEST (ProcessorCore, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    ZorAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    // A layout is accepted only when input equals output and is mono or stereo; a mismatch, a
    // disabled bus or LCR is refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::createLCR(), Set::createLCR())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::disabled(), Set::disabled())));
}

TEST (ProcessorCore, TrackedParametersInOrderWithListeners)
{
    ZorAudioProcessor processor;
    const char* expected[] = { "inputGain", "outputGain", "zorDriveDb", "zorAmount", "zorFreq", "limiterButton",
                               "filterButton", "hpfHz", "lpfHz", "wetPolarity", "msDelayForPhase", "globalMix",
                               "channelMode" };

    // Position matters: entry i of the ids, of the parameter pointers and of the expected names
    // must all agree.
    for (int i = 0; i < ZorAudioProcessor::numTrackedParameters; ++i)
    {
        EXPECT_EQ (testPeer (processor).trackedParameterIds[i], expected[i]);
        ASSERT_NE (testPeer (processor).trackedParameters[i], nullptr);
        EXPECT_EQ (testPeer (processor).trackedParameters[i]->paramID, expected[i]);
    }

    // The cached raw values must be the very pointers the value tree state hands out, not separate
    // copies.
    EXPECT_EQ (testPeer (processor).parameterValues.bypassOnValue, processor.apvts.getRawParameterValue ("bypassOn"));
    EXPECT_EQ (testPeer (processor).parameterValues.globalMixValue, processor.apvts.getRawParameterValue ("globalMix"));
}

TEST (ProcessorCore, NotificationsFromManyThreadsCoalesceIntoOneMessage)
{
    ZorAudioProcessor processor;
    // Without draining this first, the constructor's queued notification would add one to the
    // counts below.
    runMessageLoop(); // let the constructor's own notification through first

    ChangeCounter counter;
    processor.addChangeListener (&counter);

    // Three notifications from three threads, with no message loop running, must arrive as one
    // message.
    std::thread first ([&] { testPeer (processor).notifyStateChanged(); });
    std::thread second ([&] { testPeer (processor).notifyStateChanged(); });
    testPeer (processor).notifyStateChanged();
    first.join();
    second.join();

    runMessageLoop();
    EXPECT_EQ (counter.messages, 1);

    // Releasing the audio resources keeps a queued notification: it may carry a
    // host's state restore, which an open editor must still hear of.
    testPeer (processor).notifyStateChanged();
    // Releasing and re-preparing must not drop the notification already queued, so the count goes
    // from 1 to 2 and the pending flag is cleared once it is delivered.
    processor.releaseResources();
    processor.prepareToPlay (48000.0, 256);
    runMessageLoop();
    EXPECT_EQ (counter.messages, 2);
    EXPECT_FALSE (testPeer (processor).asyncUpdatePending.load());

    // With the flag cleared, a later notification queues a fresh message, making 3.
    testPeer (processor).notifyStateChanged();
    runMessageLoop();
    EXPECT_EQ (counter.messages, 3);
    processor.removeChangeListener (&counter);
}

// A notification queued by a processor that is deleted before the message
// loop runs reaches nobody; the same sequence with the processor alive
// delivers it, so the test can tell the two apart.
TEST (ProcessorCore, DeletedProcessorDeliversNothing)
{
    // The first pass, with the processor alive, expects one coalesced message; the second, with it
    // deleted, expects none.
    for (const bool deleteFirst : { false, true })
    {
        ChangeCounter counter;
        auto processor = std::make_unique<ZorAudioProcessor>();
        runMessageLoop(); // the constructor's own notification
        processor->addChangeListener (&counter);

        testPeer (*processor).notifyStateChanged();
        // This second notification coalesces with the one just before it, so the alive pass counts
        // 1, not 2.
        processor->captureSlotBaseline (1); // notifies from inside the class too

        if (deleteFirst)
            processor.reset();

        runMessageLoop();
        EXPECT_EQ (counter.messages, deleteFirst ? 0 : 1) << (deleteFirst ? "deleted" : "alive");

        // After reset the pointer is null, so the listener is removed only in the alive pass.
        if (processor != nullptr)
            processor->removeChangeListener (&counter);
    }
}

TEST (ProcessorCore, EditorOpensAtFixedSize)
{
    ZorAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    // The editor opens at a fixed 512 by 528.
    EXPECT_EQ (editor->getWidth(), 512);
    EXPECT_EQ (editor->getHeight(), 528);
}
