/*
 * Tests the processor's two preset slots, A and B: switching between them, copying, setting,
 * resetting, preset names and baselines, and reading slot blobs. Each slot's stored blob is read
 * through the test peer while holding the same spin lock the processor uses. A stored slot never
 * carries the bypass parameter, and live bypass survives every slot operation. Slot B stays empty
 * until prepareToPlay, so tests that need it call prepare first. The free functions from the state
 * tree are covered as well: size and nesting limits, migration of old filter Off values, repair of
 * non-finite values, and the rebuild that must write every value back as the same text.
 */
#include "processor/plugin_processor.h"
#include "processor_test_peer.h"
#include "processor/state_tree.h"
#include "slot_test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace slot_test;

namespace
{
struct Slots : ::testing::Test
{
    ZorAudioProcessor processor;

    // prepareToPlay is what fills slot B, so B is empty in a test that never calls this.
    void prepare() { processor.prepareToPlay (48000.0, 256); }
    // getCurrentPresetNames fills both names at once, so only slot 0 or 1 may be asked for.
    juce::String name (int slot)
    {
        juce::String names[2];
        processor.getCurrentPresetNames (names[0], names[1]);
        return names[slot];
    }
    // Bypass counts as on when its normalized value is above 0.5.
    bool bypassed() { return parameter (processor, ParamIDs::bypassOn).getValue() > 0.5f; }
    // Copies the stored blob while holding slotStateLock, the lock the processor's own slot
    // accesses take.
    juce::MemoryBlock stored (int slot)
    {
        const juce::SpinLock::ScopedLockType lock (testPeer (processor).slotStateLock);
        return testPeer (processor).slotStates[slot];
    }
};

// A valid tree padded so that the whole blob has exactly the given size.
juce::MemoryBlock paddedBlob (size_t size)
{
    // The empty pad property is set first, so the measured size already includes the property's
    // own overhead. For example, if that blob is N bytes, the pad gets size − N characters. This
    // assumes each "x" adds exactly one byte.
    juce::ValueTree tree ("ZORParamsV1");
    tree.setProperty ("pad", juce::String(), nullptr);
    tree.setProperty ("pad", juce::String::repeatedString ("x", (int) (size - blobOf (tree).getSize())), nullptr);
    return blobOf (tree);
}

// Children are added in the order given. Duplicate ids are kept, which some tests rely on.
juce::ValueTree paramsTree (std::initializer_list<std::pair<const char*, juce::var>> params)
{
    juce::ValueTree tree ("ZORParamsV1");
    for (const auto& [id, value] : params)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        param.setProperty ("value", value, nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}
} // namespace

// A has bypass on and zorAmount 0.25. B comes from prepareToPlay with zorAmount 0.5 and a clean
// baseline. Bypass does not change on either switch, and the stored A has no bypass child.
TEST_F (Slots, SwitchingKeepsEachSlotsValuesAndNeverTouchesBypass)
{
    prepare();
    setReal (processor, ParamIDs::bypassOn, 1.0f);
    setReal (processor, ParamIDs::zorAmount, 0.25f);

    processor.switchToSlotB();
    EXPECT_FALSE (processor.isStateA.load());
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.5f) << "B holds the state from prepareToPlay";
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    EXPECT_FALSE (processor.slotDirty[1].load());
    EXPECT_TRUE (bypassed());

    setReal (processor, ParamIDs::zorDriveDb, 30.0f);
    setReal (processor, ParamIDs::bypassOn, 0.0f);
    processor.switchToSlotA();
    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.25f);
    // A's drive value was never changed, so it reads 18 again while B keeps its 30.
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorDriveDb), 18.0f);
    EXPECT_FALSE (bypassed());

    processor.switchToSlotB();
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorDriveDb), 30.0f);
    EXPECT_FALSE (treeOf (stored (0)).getChildWithProperty ("id", ParamIDs::bypassOn).isValid());
}

// Before prepareToPlay, B is empty, so the switch fails and A stays active. A is still written to
// its own slot, with one change notification.
TEST_F (Slots, SwitchingToAnEmptySlotFailsButStoresTheActiveOne)
{
    ChangeCounter changes (processor);
    changes.take();
    ASSERT_TRUE (stored (1).isEmpty());

    processor.switchToSlotB();
    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_TRUE (processor.isValidSlotState (stored (0)));
    EXPECT_EQ (changes.take(), 1);

    processor.switchToSlotA();
    EXPECT_EQ (changes.take(), 0) << "switching to the active slot does nothing";
}

// The baseline list is shorter than the slot's array. Index 2 keeps 0.3 and index 3 reads 0, so
// entries beyond the given ones are zero.
TEST_F (Slots, CopyCarriesStateNameBaselineAndFlags)
{
    prepare();
    processor.setSlotInfo (0, "User/Lead", true, true, { 0.1f, 0.2f, 0.3f });
    setReal (processor, ParamIDs::zorAmount, 0.75f);

    // No message loop runs between the move and the copy: the copy must still
    // see the new value.
    ASSERT_TRUE (processor.copyActiveSlotToOther());
    EXPECT_NEAR (paramValueText (treeOf (stored (1)), ParamIDs::zorAmount).getFloatValue(), 0.75f, 1.0e-6f);
    EXPECT_EQ (name (1), "User/Lead");
    EXPECT_TRUE (processor.slotDirty[1].load());
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][2].load(), 0.3f);
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][3].load(), 0.0f);
    EXPECT_TRUE (processor.isStateA.load());

    // Onto the active slot: the live parameters follow, bypass stays.
    setReal (processor, ParamIDs::bypassOn, 1.0f);
    // Resetting B gives it the defaults. Copying it onto the active A then applies zorAmount 0.5
    // and the default name live, while bypass stays on.
    processor.resetSlotToDefault (1);
    ASSERT_TRUE (processor.copySlot (1, 0));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.5f);
    EXPECT_EQ (name (0), "Factory/Default");
    EXPECT_TRUE (bypassed());
}

TEST_F (Slots, CopyOntoItselfOrFromAnEmptySlot)
{
    ChangeCounter changes (processor);
    changes.take();
    // Index 5 acts as slot 1, as with the clamped indexes in SlotStateReadsAndIndexClamping. Both
    // calls are copies of a slot onto itself, so they succeed without any change notification.
    EXPECT_TRUE (processor.copySlot (1, 5));
    EXPECT_TRUE (processor.copySlot (0, 0));
    EXPECT_EQ (changes.take(), 0);

    processor.setCurrentPresetName (0, "User/Kept");
    // The failed copy leaves A's name as it was.
    EXPECT_FALSE (processor.copySlot (1, 0)) << "B is empty before prepareToPlay";
    EXPECT_EQ (name (0), "User/Kept");
}

TEST_F (Slots, SetSlotStateValidatesCleansAndAppliesTheActiveSlot)
{
    prepare();
    setReal (processor, ParamIDs::bypassOn, 1.0f);

    auto tree = paramsTree ({ { ParamIDs::zorAmount, 0.125 }, { ParamIDs::bypassOn, 0.0 } });
    // Slot-level properties are put in the tree to check that setSlotState strips them.
    tree.setProperty ("isStateA", 1, nullptr).setProperty ("presetName", "x", nullptr);
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);

    ASSERT_TRUE (processor.setSlotState (1, blobOf (tree)));
    const auto storedB = treeOf (stored (1));
    EXPECT_FALSE (storedB.hasProperty ("isStateA"));
    EXPECT_FALSE (storedB.hasProperty ("presetName"));
    EXPECT_FALSE (storedB.getChildWithProperty ("id", ParamIDs::bypassOn).isValid());
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.5f) << "inactive slot: live state untouched";

    // On the active slot the tree is applied live. The tree's bypass value 0 is dropped, so the
    // live bypass stays on.
    ASSERT_TRUE (processor.setSlotState (0, blobOf (tree)));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.125f);
    EXPECT_TRUE (bypassed());

    juce::ValueTree other ("SomethingElse");
    // A root of the wrong type is rejected, and the earlier B state is kept.
    EXPECT_FALSE (processor.setSlotState (1, blobOf (other)));
    EXPECT_FALSE (processor.setSlotState (-3, {}));
    EXPECT_TRUE (processor.isValidSlotState (stored (1)));
}

TEST_F (Slots, BlobSizeLimitsAndHostileBlobs)
{
    EXPECT_EQ (paddedBlob (1048576).getSize(), 1048576u);

    // A blob is read up to 1 MiB; what it carries beside the parameters is
    // left behind, so the slot stores our own small shape of it.
    EXPECT_TRUE (slotTreeFromBlob (paddedBlob (1048576), processor.apvts).isValid());
    EXPECT_FALSE (slotTreeFromBlob (paddedBlob (1048577), processor.apvts).isValid());
    EXPECT_TRUE (processor.setSlotState (1, paddedBlob (1048576)));
    // The stored slot is rebuilt from the parameters alone, so the 1 MiB of padding is gone.
    EXPECT_LT (stored (1).getSize(), 4096u);
    EXPECT_FALSE (processor.isValidSlotState ({}));
    EXPECT_FALSE (processor.isValidSlotState (blobOfText ("plain text")));

    // Deep nesting would overflow the parser's stack; it is refused unparsed.
    const auto deep = blobOfText ("<ZORParamsV1>" + nestedXml (40000) + "</ZORParamsV1>");
    EXPECT_FALSE (processor.isValidSlotState (deep));
    // Refusing the blob must also clear the loading and applying flags, or later loads would see
    // them still set.
    EXPECT_FALSE (testPeer (processor).applySlotState (deep));
    EXPECT_FALSE (testPeer (processor).isLoadingState.load());
    EXPECT_FALSE (testPeer (processor).isApplyingSlot.load());
}

// What a slot takes is stored in our own shape, so it always reads back: no
// rewrite after the check (migration, repaired values, the PARAMs the live
// state adds) can take it past the bounds its own restore applies.
TEST (SlotReadBack, AnAcceptedSlotIsStoredReadBackAndRestored)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };

    // Builds an open root tag with an lpfHz and a zorAmount. The versioned form marks the filter
    // values as already migrated.
    const auto realParams = [] (const char* lowPassValue, bool versioned)
    {
        juce::String text ("<ZORParamsV1");
        text << (versioned ? " filterOffSentinelsVersion=\"1\"" : "") << ">";
        text << "<PARAM id=\"lpfHz\" value=\"" << lowPassValue << "\"/><PARAM id=\"zorAmount\" value=\"0.5\"/>";
        return text;
    };

    // Values we rewrite (NaN repaired, old Off values migrated) ahead of the
    // real ones, padded up to the largest blob that is read at all.
    const auto rewrittenAndPadded = [] (const juce::String& head, const juce::String& repeated, int count)
    {
        // The Pad attribute is widened until the whole blob reaches the largest size that is still
        // read.
        auto text = head + juce::String::repeatedString (repeated, count) + "<Pad p=\"\"/></ZORParamsV1>";
        const auto padding = 1048576 - 9 - (int) text.getNumBytesAsUTF8();
        return blobOfText (text.replace ("p=\"\"", "p=\"" + juce::String::repeatedString ("x", padding) + "\""));
    };

    const Case cases[] = {
        { "200 tags", blobWithTags (200) },
        { "256 tags", blobWithTags (256) },
        { "1 MiB", paddedBlob (1048576) },
        { "240 NaN values ahead, 1 MiB", rewrittenAndPadded (realParams ("20001", true), "<PARAM id=\"lpfHz\" value=\"nan\"/>", 240) },
        { "old Off values, 1 MiB", rewrittenAndPadded (realParams ("20000", false), "<PARAM id=\"zorFreq\" value=\"20000\"/>", 240) },
    };

    for (const auto& c : cases)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            SCOPED_TRACE (juce::String (c.what) + ", slot " + juce::String (slot));
            ZorAudioProcessor processor;
            processor.prepareToPlay (48000.0, 256);
            setReal (processor, ParamIDs::zorAmount, 0.25f);

            // Every case is at most 1 MiB, so each one must pass the check and then be accepted.
            ASSERT_EQ (c.blob.getSize() <= 1048576, processor.isValidSlotState (c.blob));
            ASSERT_TRUE (processor.setSlotState (slot, c.blob));

            juce::MemoryBlock readBack;
            // Whatever was accepted must read back small, under 4096 bytes.
            EXPECT_TRUE (processor.getSlotState (slot, readBack));
            EXPECT_LT (readBack.getSize(), 4096u);

            // Both slots come back from the host state, and each can be switched to.
            juce::MemoryBlock state;
            // Round trip through the host state into a fresh processor: both slots must come back
            // readable.
            processor.getStateInformation (state);
            ZorAudioProcessor restored;
            restored.setStateInformation (state.getData(), (int) state.getSize());

            for (int s = 0; s < 2; ++s)
                EXPECT_TRUE (restored.getSlotState (s, readBack)) << "slot " << s;

            EXPECT_TRUE (restored.isStateA.load());
            // Into A, the blob is applied live, so zorAmount reads 0.5. Into B, A keeps the live
            // 0.25.
            EXPECT_FLOAT_EQ (real (restored, ParamIDs::zorAmount), slot == 0 ? 0.5f : 0.25f);
            restored.switchToSlotB();
            EXPECT_FALSE (restored.isStateA.load());
        }
    }
}

// NaN and infinity fall back to the defaults, 0.5 and 18. A finite value such as mix 40 passes
// unchanged. The tree is versioned, so no migration runs.
TEST_F (Slots, ApplyGivesNonFiniteValuesTheDefault)
{
    auto tree = paramsTree ({ { ParamIDs::zorAmount, "nan" }, { ParamIDs::zorDriveDb, "inf" }, { ParamIDs::globalMix, 40.0 } });
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    setReal (processor, ParamIDs::zorAmount, 0.9f);

    ASSERT_TRUE (testPeer (processor).applySlotState (blobOf (tree)));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.5f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorDriveDb), 18.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::globalMix), 40.0f);
}

TEST (StateTree, OldFilterOffValuesAreMigrated)
{
    struct Case { bool hasVersion; double hpf; double lpf; double hpfAfter; double lpfAfter; };
    // Without the version, an hpf of 10.00005 becomes 0 and an lpf of 20000 becomes 20001. With
    // the version, or with values off those points (10.5, 19999.5), nothing changes. Every case
    // ends with version 1.
    const Case cases[] = {
        { false, 10.00005, 20000.0, 0.0, 20001.0 },
        { true, 10.00005, 20000.0, 10.00005, 20000.0 },
        { false, 10.5, 19999.5, 10.5, 19999.5 },
    };

    for (const auto& c : cases)
    {
        auto tree = paramsTree ({ { ParamIDs::hpfHz, c.hpf }, { ParamIDs::lpfHz, c.lpf } });
        if (c.hasVersion)
            tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);

        migrateFilterOffSentinels (tree);
        EXPECT_NEAR (paramValueText (tree, ParamIDs::hpfHz).getDoubleValue(), c.hpfAfter, 1.0e-4) << c.hpf;
        EXPECT_NEAR (paramValueText (tree, ParamIDs::lpfHz).getDoubleValue(), c.lpfAfter, 1.0e-4) << c.lpf;
        EXPECT_EQ ((int) tree.getProperty ("filterOffSentinelsVersion"), 1);
    }
}

TEST_F (Slots, ApplyMigratesOldTrees)
{
    // The applied tree is marked as migrated; real cutoffs pass unchanged.
    auto tree = paramsTree ({ { ParamIDs::hpfHz, 15.0 }, { ParamIDs::lpfHz, 20000.0 } });
    ASSERT_TRUE (testPeer (processor).applySlotState (blobOf (tree)));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::hpfHz), 15.0f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::lpfHz), 20001.0f);
    EXPECT_EQ ((int) processor.apvts.state.getProperty ("filterOffSentinelsVersion"), 1);
}

TEST_F (Slots, ResetSlotToDefault)
{
    prepare();
    setReal (processor, ParamIDs::zorAmount, 0.8f);
    setReal (processor, ParamIDs::bypassOn, 1.0f);
    processor.setCurrentPresetName (1, "User/B");
    processor.slotDirty[1] = true;

    // Resetting the inactive B leaves the live zorAmount 0.8 alone. It sets the default name,
    // clears dirty, and records a baseline whose index 3 is 0.5.
    ASSERT_TRUE (processor.resetSlotToDefault (1));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.8f);
    EXPECT_EQ (name (1), "Factory/Default");
    EXPECT_FALSE (processor.slotDirty[1].load());
    EXPECT_TRUE (processor.slotHasBaseline[1].load());
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][3].load(), 0.5f);
    EXPECT_NEAR (paramValueText (treeOf (stored (1)), ParamIDs::zorAmount).getFloatValue(), 0.5f, 1.0e-6f);

    // Resetting the active A applies the defaults live, including lpf 20001, and bypass stays on.
    ASSERT_TRUE (processor.resetSlotToDefault (0));
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::zorAmount), 0.5f);
    EXPECT_FLOAT_EQ (real (processor, ParamIDs::lpfHz), 20001.0f);
    EXPECT_TRUE (bypassed());
}

TEST_F (Slots, SlotStateReadsAndIndexClamping)
{
    setReal (processor, ParamIDs::zorAmount, 0.3f);
    setReal (processor, ParamIDs::bypassOn, 1.0f);

    juce::MemoryBlock blob;
    // Index -1 reads slot A, so the live 0.3 comes back.
    ASSERT_TRUE (processor.getSlotState (-1, blob));
    EXPECT_NEAR (paramValueText (treeOf (blob), ParamIDs::zorAmount).getFloatValue(), 0.3f, 1.0e-6f);

    juce::ValueTree tree ("x");
    ASSERT_TRUE (processor.getSlotStateTree (0, tree));
    EXPECT_EQ (tree.getType().toString(), "ZORParamsV1");
    // The slot tree holds 13 PARAM children, without bypass, and carries version 1.
    EXPECT_EQ (tree.getNumChildren(), 13);
    EXPECT_FALSE (tree.getChildWithProperty ("id", ParamIDs::bypassOn).isValid());
    EXPECT_EQ ((int) tree.getProperty ("filterOffSentinelsVersion"), 1);

    // Index 7 reads B, which is empty before prepareToPlay. The tree passed in is reset to invalid
    // rather than left as it was.
    EXPECT_FALSE (processor.getSlotStateTree (7, tree)) << "B is empty";
    EXPECT_FALSE (tree.isValid());
}

TEST_F (Slots, PresetNamesAndSlotInfo)
{
    // Names are trimmed, and a blank name becomes "Factory/Default". Index 9 acts as slot 1.
    processor.setCurrentPresetName (0, "   ");
    processor.setCurrentPresetName (9, "  User/Bass  ");
    EXPECT_EQ (name (0), "Factory/Default");
    EXPECT_EQ (name (1), "User/Bass");

    processor.setCurrentPresetNames ("", " a ");
    EXPECT_EQ (name (0), "Factory/Default");
    EXPECT_EQ (name (1), "a");

    // Baseline values are clamped to 0..1: 2.0 becomes 1 and -1.0 becomes 0. Entries not given
    // read 0, up to index 12.
    processor.setSlotInfo (1, "User/X", true, true, { 0.1f, 2.0f, -1.0f });
    EXPECT_TRUE (processor.slotDirty[1].load());
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][1].load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][2].load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.slotBaselines[1][12].load(), 0.0f);

    // Passing no baseline clears both dirty and the baseline flag.
    processor.setSlotInfo (1, "User/X", true, false, {});
    EXPECT_FALSE (processor.slotDirty[1].load());
    EXPECT_FALSE (processor.slotHasBaseline[1].load());

    // Index -2 acts as slot 0, and a baseline is recorded.
    processor.setSlotPresetAndBaseline (-2, "User/Y");
    EXPECT_EQ (name (0), "User/Y");
    EXPECT_TRUE (processor.slotHasBaseline[0].load());
}

TEST (StateTree, ParamRemovalCopyAndDefaults)
{
    ZorAudioProcessor processor;
    auto tree = paramsTree ({ { "bypassOn", 1 }, { "zorAmount", 0.9 }, { "bypassOn", 1 }, { "unknown", 7 } });
    auto nested = paramsTree ({ { "zorAmount", 0.9 } });
    nested.setProperty ("tag", "inner", nullptr);
    tree.appendChild (nested, nullptr);

    // Both top-level bypass children go. zorAmount, unknown and the nested tree remain.
    removeParamsWithId (tree, "bypassOn");
    EXPECT_EQ (tree.getNumChildren(), 3);

    const auto source = paramsTree ({ { "zorAmount", 0.2 }, { "bypassOn", 1 } });
    // The copied child is appended last. A source without the id returns false.
    EXPECT_TRUE (copyParamFromTree (source, tree, "bypassOn"));
    EXPECT_EQ (tree.getChild (tree.getNumChildren() - 1).getProperty ("id").toString(), "bypassOn");
    EXPECT_FALSE (copyParamFromTree (source, tree, "hpfHz"));

    // Known ids, including one inside the nested tree, take their defaults. Unknown ids keep their
    // text.
    resetParamValuesToDefaults (tree, processor.apvts);
    EXPECT_EQ (paramValueText (tree, "zorAmount").getDoubleValue(), 0.5);
    EXPECT_EQ (paramValueText (tree, "unknown"), "7");
    EXPECT_EQ (paramValueText (tree.getChildWithProperty ("tag", "inner"), "zorAmount").getDoubleValue(), 0.5);

    juce::MemoryBlock blob;
    // An invalid tree gives false and leaves the blob empty.
    EXPECT_FALSE (slotBlobFromTree (juce::ValueTree(), blob));
    EXPECT_TRUE (blob.isEmpty());
}

// The rebuild reads each value as a double and writes it again: every value
// the live parameters can hold must come out as the very text it went in as,
// or a state restored and saved again would differ from the one saved.
TEST (StateTree, TheRebuildWritesEveryValueWeWriteAsItWas)
{
    ZorAudioProcessor processor;
    // 2001 evenly spaced normalized positions, 0..1 inclusive, for every parameter except bypass.
    constexpr int steps = 2000;

    for (int step = 0; step <= steps; ++step)
    {
        // As the live tree holds a value: the parameter's float, kept as a double.
        juce::ValueTree written ("ZORParamsV1");

        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);

            if (ranged->paramID == ParamIDs::bypassOn)
                continue;

            // The value goes through the parameter's float and is then widened to a double, the
            // same way the live tree holds it.
            const auto value = static_cast<double> (ranged->convertFrom0to1 (static_cast<float> (step) / steps));
            written.appendChild (juce::ValueTree ("PARAM", { { "id", ranged->paramID }, { "value", value } }), nullptr);
        }

        const auto rebuilt = slotTreeFromBlob (blobOf (written), processor.apvts);
        ASSERT_EQ (rebuilt.getNumChildren(), written.getNumChildren());

        for (const auto& param : written)
        {
            const auto id = param.getProperty ("id").toString();
            // The text of each rebuilt value must match the written text exactly, not just
            // numerically.
            ASSERT_EQ (paramValueText (rebuilt, id), param.getProperty ("value").toString()) << id << " at step " << step;
        }
    }
}
