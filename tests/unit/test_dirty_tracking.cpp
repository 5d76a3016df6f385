/*
 * Slot A is marked dirty when a tracked parameter's shown text differs from the baseline captured
 * for it, and a change notification is sent only when the flag flips. Changes made while loading
 * state, while applying a slot or while marking is suppressed are ignored, and so are untracked
 * parameters and slots with no baseline. A change set off the message thread is not tested on that
 * thread; the processor's timer tests it later. ChangeCounter::take reports the notifications
 * counted since the previous take.
 */
#include "processor/dirty_tracking.h"
#include "processor_test_peer.h"
#include "processor/plugin_processor.h"
#include "slot_test_support.h"

#include <gtest/gtest.h>

#include <thread>

using namespace slot_test;

namespace
{
// Captures slot A's baseline and drains its notification, so each test starts clean with a count
// of zero.
struct DirtyTracking : ::testing::Test
{
    ZorAudioProcessor processor;
    ChangeCounter changes { processor };

    void SetUp() override
    {
        processor.captureSlotBaseline (0);
        changes.take();
    }

    bool dirtyA() { return processor.slotDirty[0].load(); }
};
} // namespace

// Below 9.5 Hz the high-pass shows OFF, and from 20000.5 Hz the low-pass shows OFF. Mix rounds to
// whole numbers with halves going up, channelMode shows an integer, and other values show two
// decimals, where -0.004 gives "0.00" and not "-0.00".
TEST (ComparisonText, ByParameterKind)
{
    struct Case { const char* id; double value; const char* text; };
    const Case cases[] = {
        { "hpfHz", 9.49, "OFF" },       { "hpfHz", 9.5, "10" },         { "hpfHz", 0.0, "OFF" },
        { "lpfHz", 20000.4, "20000" },  { "lpfHz", 20000.5, "OFF" },    { "lpfHz", 20001.0, "OFF" },
        { "globalMix", 50.4, "50" },    { "globalMix", 50.5, "51" },    { "channelMode", 1.0, "1" },
        { "zorAmount", 0.504, "0.50" }, { "zorAmount", 0.506, "0.51" }, { "zorFreq", 1234567.0, "1234567.00" },
        { "inputGain", -0.004, "0.00" }, { "outputGain", -0.006, "-0.01" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (valueTextForComparison (c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST_F (DirtyTracking, ComparesByShownTextAndNotifiesOncePerChange)
{
    // 0.504 shows "0.50", the same text as the 0.5 baseline, so the slot stays clean even though
    // the raw value changed.
    setReal (processor, ParamIDs::zorAmount, 0.504f);
    EXPECT_FALSE (dirtyA());
    EXPECT_EQ (changes.take(), 0);

    setReal (processor, ParamIDs::zorAmount, 0.506f);
    EXPECT_TRUE (dirtyA());
    EXPECT_EQ (changes.take(), 1);

    setReal (processor, ParamIDs::zorAmount, 0.6f);
    EXPECT_EQ (changes.take(), 0) << "still dirty: no new notification";

    // Going back to text that equals the baseline clears the flag and sends one more notification.
    setReal (processor, ParamIDs::zorAmount, 0.5f);
    EXPECT_FALSE (dirtyA());
    EXPECT_EQ (changes.take(), 1);

    setReal (processor, ParamIDs::globalMix, 100.0f);
    processor.captureSlotBaseline (0);
    setReal (processor, ParamIDs::globalMix, 99.6f);
    EXPECT_FALSE (dirtyA()) << "99.6 and 100 both show 100";
}

// 3 Hz and 7 Hz both show OFF and compare equal; 11 Hz shows "11" and differs.
TEST_F (DirtyTracking, FilterOffValuesCompareEqual)
{
    setReal (processor, ParamIDs::hpfHz, 3.0f);
    processor.captureSlotBaseline (0);

    setReal (processor, ParamIDs::hpfHz, 7.0f);
    EXPECT_FALSE (dirtyA());

    setReal (processor, ParamIDs::hpfHz, 11.0f);
    EXPECT_TRUE (dirtyA());
}

TEST_F (DirtyTracking, UntrackedLoadingAndSuppressedChangesAreIgnored)
{
    setReal (processor, ParamIDs::bypassOn, 1.0f);
    EXPECT_FALSE (dirtyA());

    testPeer (processor).isLoadingState = true;
    setReal (processor, ParamIDs::zorDriveDb, 30.0f);
    testPeer (processor).isLoadingState = false;
    EXPECT_FALSE (dirtyA());

    testPeer (processor).isApplyingSlot = true;
    setReal (processor, ParamIDs::zorDriveDb, 31.0f);
    testPeer (processor).isApplyingSlot = false;
    EXPECT_FALSE (dirtyA());

    // Suppression lasts until clearDirtySuppression; until then changes do not mark the slot
    // dirty.
    processor.suppressDirtyMarking();
    EXPECT_TRUE (testPeer (processor).isDirtyMarkingSuppressed());
    setReal (processor, ParamIDs::zorDriveDb, 32.0f);
    EXPECT_FALSE (dirtyA());

    processor.clearDirtySuppression();
    EXPECT_FALSE (testPeer (processor).isDirtyMarkingSuppressed());
    setReal (processor, ParamIDs::zorDriveDb, 33.0f);
    EXPECT_TRUE (dirtyA());
}

// ensureSlotBaseline keeps an existing baseline (entry 3 stays 0.5, not the live 0.9) and captures
// one only where none exists.
TEST_F (DirtyTracking, BaselineCaptureAndEnsure)
{
    setReal (processor, ParamIDs::zorAmount, 0.9f);
    changes.take();
    processor.ensureSlotBaseline (0);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_FLOAT_EQ (processor.slotBaselines[0][3].load(), 0.5f) << "kept";

    processor.ensureSlotBaseline (1);
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    // An empty slot B takes its baseline from the live values, sends one notification and leaves
    // dirtySuppressUntilMs at 0.
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][3].load(), 0.9f) << "B's baseline holds the live (A) values";
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (testPeer (processor).dirtySuppressUntilMs.load(), 0u);

    // An out-of-range baseline (a host state may carry one) is read as 0..1.
    processor.slotBaselines[0][3] = 1.5f;
    setReal (processor, ParamIDs::zorAmount, 1.0f);
    EXPECT_FALSE (dirtyA());
}

TEST_F (DirtyTracking, AutomationOffTheMessageThreadIsTestedByTheTimer)
{
    std::thread automation ([this] { setReal (processor, ParamIDs::zorAmount, 0.9f); });
    automation.join();

    EXPECT_FALSE (dirtyA()) << "no dirty test on the automation thread";

    // The timer tests the change left by the automation thread, sets the flag and sends one
    // notification.
    processor.timerCallback();
    EXPECT_TRUE (dirtyA());
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (DirtyTracking, SlotWithoutBaselineNeverBecomesDirty)
{
    // Slot B holds nothing to switch to, so slot A stays current.
    processor.switchToSlotB(); // fails: B is empty
    processor.slotHasBaseline[0] = false;
    setReal (processor, ParamIDs::zorAmount, 0.1f);
    EXPECT_FALSE (dirtyA());
}
