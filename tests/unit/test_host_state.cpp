/*
 * Tests how the processor saves its whole state for a host and restores it. The saved state is a
 * JUCE binary-wrapped XML element named ZORStateV1. Its attributes carry the active slot, the
 * shortcuts flag, both slot preset names, the dirty and baseline flags and the baseline values,
 * and STATE_A and STATE_B hold each slot's parameter tree as a base64 blob. The helpers wrap and
 * unwrap XML with the JUCE binary calls, build a source whose two slots differ, and reduce
 * everything a restore may touch to one string, so a refused block can be shown to change nothing.
 * The tests cover the exact layout, the lenient reading of each attribute, size, depth and
 * encoding bounds, saves that run during slot switches, round trips that must rewrite the same
 * slot text, and keeping bypass out of every slot.
 */
#include "long_numbers.h"
#include "processor/plugin_processor.h"
#include "processor_test_peer.h"
#include "slot_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

using namespace slot_test;

namespace
{
// Wraps root in JUCE's binary XML header, the same form a host hands to setStateInformation.
juce::MemoryBlock blockOf (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

// Returns null when the block is not a valid wrapped XML element.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Passes the block's bytes and size straight through, so a test can hand in any bytes, however
// malformed.
void restore (ZorAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Joins both names with a bar, so "User/Alpha|User/Beta" means slot A is named User/Alpha and slot
// B User/Beta.
juce::String namesOf (ZorAudioProcessor& processor)
{
    juce::String a, b;
    processor.getCurrentPresetNames (a, b);
    return a + "|" + b;
}

// Everything a restore may change, as one comparable text.
juce::String snapshot (ZorAudioProcessor& processor)
{
    juce::String text;
    // A or B for the active slot, S or s for whether shortcuts are on, then the two names.
    text << (processor.isStateA.load() ? "A" : "B") << (processor.uiShortcutsEnabled.load() ? "S" : "s") << namesOf (processor);

    for (int slot = 0; slot < 2; ++slot)
    {
        // For each slot: the dirty and has-baseline flags as 0 or 1, every baseline value, then
        // the stored slot blob in base64.
        text << "|" << (int) processor.slotDirty[slot].load() << (int) processor.slotHasBaseline[slot].load();
        for (auto& value : processor.slotBaselines[slot])
            text << "," << value.load();

        // The peer's slotStates are read under slotStateLock, the spin lock that guards them, so
        // the text never catches a blob while it is being replaced.
        const juce::SpinLock::ScopedLockType lock (testPeer (processor).slotStateLock);
        text << "|" << testPeer (processor).slotStates[slot].toBase64Encoding();
    }

    // Each parameter's normalised value ends the text, so any parameter a restore moves shows up.
    for (auto* p : processor.getParameters())
        text << "|" << p->getValue();

    return text;
}

// A processor whose slots differ: A holds zorAmount 0.2, B 0.7; A is active.
struct TwoSlotSource
{
    ZorAudioProcessor processor;

    // After these steps slot A is live with zorAmount 0.2, and slot B, entered and left once,
    // holds 0.7.
    TwoSlotSource()
    {
        // prepareToPlay comes first, because a processor that is never prepared leaves slot B
        // empty.
        processor.prepareToPlay (48000.0, 256);
        setReal (processor, ParamIDs::zorAmount, 0.7f);
        processor.switchToSlotB();
        setReal (processor, ParamIDs::zorAmount, 0.7f);
        processor.switchToSlotA();
        setReal (processor, ParamIDs::zorAmount, 0.2f);
    }

    // Returns the current host state unwrapped as XML, or null if it does not parse.
    std::unique_ptr<juce::XmlElement> stateXml()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return xmlOf (block);
    }
};

// The XML text of the slot blob a host state holds in element.
juce::String slotTextIn (const juce::XmlElement& root, const char* element)
{
    // Gives an empty string when the element is missing, when its text is not base64, or when the
    // blob holds nothing past its 8-byte header.
    const auto* child = root.getChildByName (element);
    juce::MemoryBlock blob;

    if (child == nullptr || ! blob.fromBase64Encoding (child->getAllSubText()) || blob.getSize() <= 8)
        return {};

    // Skips the 8-byte header and reads the rest as UTF-8, so two slots are compared by their XML
    // text alone.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 8);
}

// Moves every parameter but bypass to its own point of its range, starting
// from offset, so that two offsets give two different sounds.
void moveEveryParameter (ZorAudioProcessor& processor, float offset)
{
    // Each ranged parameter gets the next point along, wrapping at 1 through fmod. From offset
    // 0.05 the first parameter gets 0.1871, the second 0.3242, and so on.
    float position = offset;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        // Bypass is skipped because it belongs to the instance and is never stored in a slot.
        if (ranged == nullptr || ranged->paramID == ParamIDs::bypassOn)
            continue;

        position = std::fmod (position + 0.1371f, 1.0f);
        ranged->setValueNotifyingHost (position);
    }
}

// True when the slot blob's tree has a child whose id is the bypass parameter's.
bool holdsBypass (const juce::MemoryBlock& blob)
{
    return treeOf (blob).getChildWithProperty ("id", ParamIDs::bypassOn).isValid();
}

// The exact order in which the attributes must appear on the root of a saved state.
const char* const attributeOrder[] = { "isStateA", "uiShortcutsEnabled", "slotPresetA", "slotPresetB",
                                       "slotDirtyA", "slotDirtyB", "slotHasBaselineA", "slotHasBaselineB",
                                       "slotBaselineA01", "slotBaselineB01", "pluginVersion" };
} // namespace

// Both slots end dirty with named presets, and slot B is active when the state is saved; a fresh
// instance must get all of it back.
TEST (HostState, RoundTripIntoAFreshInstance)
{
    ZorAudioProcessor source;
    source.prepareToPlay (48000.0, 256);
    setReal (source, ParamIDs::zorAmount, 0.3f);
    source.setSlotPresetAndBaseline (0, "User/Alpha");
    setReal (source, ParamIDs::zorDriveDb, 25.0f);
    source.switchToSlotB();
    source.setCurrentPresetName (1, "User/Beta");
    setReal (source, ParamIDs::zorFreq, 2000.0f);
    // A baseline with nine significant digits checks that baselines are written precisely enough;
    // the restored value must match within 1e-9.
    source.slotBaselines[1][0] = 0.123456789f;
    source.uiShortcutsEnabled = false;
    ASSERT_TRUE (source.slotDirty[0].load());
    ASSERT_TRUE (source.slotDirty[1].load());

    juce::MemoryBlock block;
    source.getStateInformation (block);

    ZorAudioProcessor restored;
    // Bypass is turned on before the restore to show that the restore leaves it alone.
    setReal (restored, ParamIDs::bypassOn, 1.0f);
    restore (restored, block);

    EXPECT_FALSE (restored.isStateA.load());
    EXPECT_FALSE (restored.uiShortcutsEnabled.load());
    EXPECT_EQ (namesOf (restored), "User/Alpha|User/Beta");

    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_TRUE (restored.slotHasBaseline[slot].load());
        EXPECT_EQ (restored.slotDirty[slot].load(), source.slotDirty[slot].load());

        for (int i = 0; i < ZorAudioProcessor::numTrackedParameters; ++i)
            EXPECT_NEAR (restored.slotBaselines[slot][i].load(), source.slotBaselines[slot][i].load(), 1.0e-9) << slot << " " << i;
    }

    EXPECT_NEAR (real (restored, ParamIDs::zorFreq), 2000.0f, 0.5f);
    // Slot B never had zorAmount set, so it reads the default of 0.5.
    EXPECT_FLOAT_EQ (real (restored, ParamIDs::zorAmount), 0.5f);
    EXPECT_GT (parameter (restored, ParamIDs::bypassOn).getValue(), 0.5f) << "bypass keeps the fresh instance's value";

    // Switching to slot A must load A's stored values, which proves that both slots came through
    // and not just the live one.
    restored.switchToSlotA();
    EXPECT_FLOAT_EQ (real (restored, ParamIDs::zorAmount), 0.3f);
    EXPECT_FLOAT_EQ (real (restored, ParamIDs::zorDriveDb), 25.0f);
    EXPECT_TRUE (restored.slotDirty[0].load());
}

TEST (HostState, LayoutOfAFreshBlock)
{
    // A state is taken before prepareToPlay and another after it, to check what an unprepared
    // instance writes.
    ZorAudioProcessor processor;

    juce::MemoryBlock before;
    processor.getStateInformation (before);
    auto unprepared = xmlOf (before);
    ASSERT_NE (unprepared, nullptr);
    // JUCE writes a MemoryBlock in base64 as its byte count, a dot and the data, so "0." is an
    // empty slot B.
    EXPECT_EQ (unprepared->getChildByName ("STATE_B")->getAllSubText(), "0.");

    processor.prepareToPlay (48000.0, 256);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    // The first four bytes are copyXmlToBinary's header value and the next four are the length of
    // the XML text. The 9 covers these 8 bytes plus the terminating zero byte checked next.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto root = xmlOf (block);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZORStateV1");
    // There must be exactly 11 attributes, in the order of attributeOrder, with nothing extra.
    ASSERT_EQ (root->getNumAttributes(), 11);

    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (root->getAttributeName (i), attributeOrder[i]);

    // The default preset load gives slot A its baseline; B has none yet.
    const juce::String expected[] = { "1", "1", "Factory/Default", "Factory/Default", "0", "0", "1", "0" };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (root->getAttributeValue (i), expected[i]) << attributeOrder[i];

    // Attribute 10 is pluginVersion.
    EXPECT_EQ (root->getAttributeValue (10), "1.3.1");

    // Thirteen values with nine decimals, in tracked order: the defaults for A.
    juce::StringArray baselineA, baselineB;
    baselineA.addTokens (root->getAttributeValue (8), ",", "");
    baselineB.addTokens (root->getAttributeValue (9), ",", "");
    ASSERT_EQ (baselineA.size(), 13);
    ASSERT_EQ (baselineB.size(), 13);

    for (int i = 0; i < 13; ++i)
    {
        char text[32];
        // Each of slot A's 13 baselines must be the tracked parameter's default printed with %.9f.
        // Slot B's baselines must all be zeros, since B has no baseline yet.
        std::snprintf (text, sizeof (text), "%.9f", (double) testPeer (processor).trackedParameters[i]->getDefaultValue());
        EXPECT_EQ (baselineA[i], text) << testPeer (processor).trackedParameterIds[i];
        EXPECT_EQ (baselineB[i], "0.000000000");
    }

    // Index 3 is zorAmount, whose default is 0.5, and index 8 is the lpfHz parameter, whose
    // default is its Off position at 1.
    EXPECT_EQ (baselineA[3], "0.500000000") << "zorAmount";
    EXPECT_EQ (baselineA[8], "1.000000000") << "lpfHz Off";

    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "STATE_B");

    // Each slot child must decode to a ZORParamsV1 tree of 13 parameters, none of them bypass.
    for (auto* child : root->getChildIterator())
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (blob.fromBase64Encoding (child->getAllSubText()));
        const auto tree = treeOf (blob);
        EXPECT_EQ (tree.getType().toString(), "ZORParamsV1");
        EXPECT_EQ (tree.getNumChildren(), 13);
        EXPECT_FALSE (tree.getChildWithProperty ("id", ParamIDs::bypassOn).isValid());
    }
}

// Each case edits one thing in a valid state, restores the result into a fresh processor and
// checks how the edited attribute was read.
TEST (HostState, AttributeParseRules)
{
    TwoSlotSource source;
    const auto base = source.stateXml();
    ASSERT_NE (base, nullptr);

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> edit;
        std::function<void (ZorAudioProcessor&)> check;
    };

    // activeA and activeB check the active slot both by the flag and by the live zorAmount: 0.2
    // comes from A and 0.7 from B.
    const auto activeA = [] (ZorAudioProcessor& p) { EXPECT_TRUE (p.isStateA.load()); EXPECT_FLOAT_EQ (real (p, ParamIDs::zorAmount), 0.2f); };
    const auto activeB = [] (ZorAudioProcessor& p) { EXPECT_FALSE (p.isStateA.load()); EXPECT_FLOAT_EQ (real (p, ParamIDs::zorAmount), 0.7f); };
    // Returns an edit that sets one attribute to the given text.
    const auto setAttribute = [] (const char* name, const char* value) { return [=] (juce::XmlElement& e) { e.setAttribute (name, value); }; };
    const auto shortcuts = [] (bool on) { return [=] (ZorAudioProcessor& p) { EXPECT_EQ (p.uiShortcutsEnabled.load(), on); }; };

    // isStateA reads as true when missing or when it holds a yes or true word, padded or not, and
    // as false for 0, no or empty. uiShortcutsEnabled reads as an integer, so "true" and "+0" give
    // false, " 2" and "-3x" give true, and a missing attribute keeps the default of true.
    const Case cases[] = {
        { "isStateA missing", [] (juce::XmlElement& e) { e.removeAttribute ("isStateA"); }, activeA },
        { "isStateA yes", setAttribute ("isStateA", "yes"), activeA },
        { "isStateA True", setAttribute ("isStateA", "  True"), activeA },
        { "isStateA 0", setAttribute ("isStateA", "0"), activeB },
        { "isStateA no", setAttribute ("isStateA", "no"), activeB },
        { "isStateA empty", setAttribute ("isStateA", ""), activeB },
        { "shortcuts true", setAttribute ("uiShortcutsEnabled", "true"), shortcuts (false) },
        { "shortcuts ' 2'", setAttribute ("uiShortcutsEnabled", " 2"), shortcuts (true) },
        { "shortcuts -3x", setAttribute ("uiShortcutsEnabled", "-3x"), shortcuts (true) },
        { "shortcuts +0", setAttribute ("uiShortcutsEnabled", "+0"), shortcuts (false) },
        { "shortcuts missing", [] (juce::XmlElement& e) { e.setAttribute ("uiShortcutsEnabled", "0"); e.removeAttribute ("uiShortcutsEnabled"); }, shortcuts (true) },
        { "names trimmed, empty is default",
          [] (juce::XmlElement& e) { e.setAttribute ("slotPresetA", "  User/A "); e.setAttribute ("slotPresetB", "   "); },
          [] (ZorAudioProcessor& p) { EXPECT_EQ (namesOf (p), "User/A|Factory/Default"); } },
        { "short and odd baselines",
          [] (juce::XmlElement& e) { e.setAttribute ("slotBaselineB01", " 0.25,1.5,nan,inf,x"); e.setAttribute ("slotHasBaselineB", "1"); },
          [] (ZorAudioProcessor& p)
          {
              // Only 0.25 and 1.5 read as written; nan, inf and x read as 0, and the eight missing
              // entries are filled with 0.
              const float expected[] = { 0.25f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
              for (int i = 0; i < 13; ++i)
                  EXPECT_EQ (p.slotBaselines[1][i].load(), expected[i]) << i;
              EXPECT_TRUE (p.slotHasBaseline[1].load());
          } },
        { "missing baseline attribute", [] (juce::XmlElement& e) { e.removeAttribute ("slotBaselineB01"); },
          [] (ZorAudioProcessor& p) { for (auto& v : p.slotBaselines[1]) EXPECT_EQ (v.load(), 0.0f); } },
        { "root tag in other case", [] (juce::XmlElement& e) { e.setTagName ("zorstatev1"); }, activeA },
        { "named slot refused: the other is applied",
          [] (juce::XmlElement& e) { e.setAttribute ("isStateA", "0"); e.getChildByName ("STATE_B")->getFirstChildElement()->setText ("garbage"); },
          [] (ZorAudioProcessor& p)
          {
              // Slot B is named active but its blob does not decode, so the restore keeps A active
              // with its 0.2 and leaves B's stored state empty rather than half applied.
              EXPECT_TRUE (p.isStateA.load());
              EXPECT_FLOAT_EQ (real (p, ParamIDs::zorAmount), 0.2f);
              const juce::SpinLock::ScopedLockType lock (testPeer (p).slotStateLock);
              EXPECT_TRUE (testPeer (p).slotStates[1].isEmpty());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a copy of the untouched base, so edits never carry over from one
        // case to the next.
        juce::XmlElement edited (*base);
        c.edit (edited);

        // A fresh target per case means any leftover value comes from this restore and not from an
        // earlier case.
        ZorAudioProcessor target;
        restore (target, blockOf (edited));
        c.check (target);
    }
}

// A baseline value a float cannot hold reads as 0, as NaN and infinity do;
// every other value reads as written, however long its exponent.
TEST (HostState, BaselineValuesBeyondTheFloatRangeReadAsZero)
{
    const struct
    {
        juce::String text;
        float expected;
    } values[] = {
        { "0.25", 0.25f }, { "3.5e38", 0.0f }, { "1.5", 1.5f }, { "-3.5e38", 0.0f }, { "1e309", 0.0f },
        { "0.75", 0.75f }, { "nan", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, { "3.4e38", 3.4e38f },
        { "3.4028235e38", 0.0f }, // just past the largest float, which a conversion would round it to
        { "-1e309", 0.0f }, { "-0.5", -0.5f },
        { "1e4294967297", 0.0f }, { "-1e4294967297", 0.0f }, { "3e4294967296000000000000000000001", 0.0f },
        { "5e-4294967295", 0.0f }, { "1e-4294967297", 0.0f }, { "2e-4294967296000000000000000000001", 0.0f },
        { long_numbers::oneAndAThousandZerosFarBelowOne(), 0.0f }, { long_numbers::twentyFiveBehindAThousandZeros(), 25.0f },
    };
    // Each baseline attribute holds 13 values, so the 21 values take two host states.
    constexpr auto perState = static_cast<size_t> (ZorAudioProcessor::numTrackedParameters);

    // One host state per baseline's worth of values; the last is filled up with zeros.
    for (size_t first = 0; first < std::size (values); first += perState)
    {
        // With 21 values the first state carries values 0 to 12, and the second carries values 13
        // to 20 plus five zeros of padding.
        const auto last = std::min (first + perState, std::size (values));
        juce::StringArray texts;
        for (size_t i = first; i < last; ++i)
            texts.add (values[i].text);
        while (texts.size() < ZorAudioProcessor::numTrackedParameters)
            texts.add ("0");

        TwoSlotSource source;
        auto root = source.stateXml();

        // Both baseline attributes get the same list, so both slots must read it the same way.
        for (const auto* name : { "slotBaselineA01", "slotBaselineB01" })
            root->setAttribute (name, texts.joinIntoString (","));

        ZorAudioProcessor target;
        restore (target, blockOf (*root));

        // Index i - first maps a value back to its place in this state's list.
        for (int slot = 0; slot < 2; ++slot)
            for (size_t i = first; i < last; ++i)
                EXPECT_EQ (target.slotBaselines[slot][i - first].load(), values[i].expected) << "slot " << slot << ": " << values[i].text;
    }
}

// The limit is 4194304 bytes (4 MiB) of wrapped block: a block of that size is read, and one byte
// more is refused whole.
TEST (HostState, BlockSizeLimit)
{
    TwoSlotSource source;
    auto root = source.stateXml();
    // isStateA set to 0 marks an accepted block, since a refused one leaves a fresh instance on
    // slot A.
    root->setAttribute ("isStateA", "0");

    // Pads the block to exactly the given number of bytes.
    auto paddedBlock = [&root] (size_t size)
    {
        // The pad attribute is first set empty, so the measured base size already includes its
        // name, quotes and space; each x then adds one byte. For example, a base of 900 bytes and
        // a target size of 4194304 gives 4193404 x's.
        root->setAttribute ("pad", juce::String());
        const auto base = blockOf (*root).getSize();
        root->setAttribute ("pad", juce::String::repeatedString ("x", (int) (size - base)));
        auto block = blockOf (*root);
        // Confirms the padding came out exact, so the boundary under test is the intended one.
        EXPECT_EQ (block.getSize(), size);
        return block;
    };

    ZorAudioProcessor tooLarge;
    restore (tooLarge, paddedBlock (4194305));
    EXPECT_TRUE (tooLarge.isStateA.load());

    ZorAudioProcessor largest;
    restore (largest, paddedBlock (4194304));
    EXPECT_FALSE (largest.isStateA.load());
}

TEST (HostState, HostileBlocksChangeNothing)
{
    // The target gets values of its own in every part the snapshot covers, and then each hostile
    // block must leave that snapshot unchanged.
    TwoSlotSource source;
    const auto base = source.stateXml();

    ZorAudioProcessor target;
    target.prepareToPlay (44100.0, 128);
    target.setSlotInfo (1, "User/Keep", true, true, { 0.25f });
    target.uiShortcutsEnabled = false;
    setReal (target, ParamIDs::zorFreq, 3000.0f);
    juce::MemoryBlock unusedBlock;
    target.getStateInformation (unusedBlock); // stores the live state into A
    const auto before = snapshot (target);

    // These are slot texts in MemoryBlock base64 form whose stated byte count does not match the
    // data, is negative or overflows, and texts that are not in that form or decode to nothing.
    const char* const badSlotTexts[] = {
        "300000000.AAAA", "-1.AAAA", "4.AAAAAAAAAAAA", "5.AAA", "abc", "", "0.", "1.", "99999999999999999999.AAAA",
    };

    for (const auto* text : badSlotTexts)
    {
        SCOPED_TRACE (text);
        juce::XmlElement edited (*base);
        // Both slots get the bad text, so neither slot can be applied in place of the other.
        edited.getChildByName ("STATE_A")->getFirstChildElement()->setText (text);
        edited.getChildByName ("STATE_B")->getFirstChildElement()->setText (text);
        restore (target, blockOf (edited));
        EXPECT_EQ (snapshot (target), before);
    }

    // Slot blobs that decode but nest too deeply, and a deep state block.
    const auto deepBlob = blobOfText ("<ZORParamsV1>" + nestedXml (40000) + "</ZORParamsV1>");
    juce::XmlElement deepSlots (*base);
    deepSlots.getChildByName ("STATE_A")->getFirstChildElement()->setText (deepBlob.toBase64Encoding());
    deepSlots.getChildByName ("STATE_B")->getFirstChildElement()->setText (deepBlob.toBase64Encoding());
    restore (target, blockOf (deepSlots));
    EXPECT_EQ (snapshot (target), before);

    restore (target, blobOfText ("<ZORStateV1 isStateA=\"0\">" + nestedXml (40000) + "</ZORStateV1>"));
    EXPECT_EQ (snapshot (target), before);

    // Not the wrapper, truncated, wrong root, null.
    juce::MemoryBlock valid = blockOf (*base);
    // The first half of a valid block, whose header states more bytes than remain.
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    juce::XmlElement otherRoot (*base);
    otherRoot.setTagName ("ZORStateV2");
    // The XML text without the binary header.
    const juce::String plainText = "<ZORStateV1 isStateA=\"0\"/>";

    restore (target, truncated);
    restore (target, blockOf (otherRoot));
    target.setStateInformation (plainText.toRawUTF8(), (int) plainText.getNumBytesAsUTF8());
    // Null data, a zero size and a negative size must each be refused.
    target.setStateInformation (nullptr, 100);
    target.setStateInformation (valid.getData(), 0);
    target.setStateInformation (valid.getData(), -5);
    // All six refusals are checked together, since each one must leave the same snapshot.
    EXPECT_EQ (snapshot (target), before);
}

TEST (HostState, NonFiniteValuesInASlotGiveTheDefault)
{
    TwoSlotSource source;
    auto root = source.stateXml();

    // The slot blob is built by hand and holds only zorAmount, whose value is the text "nan".
    juce::ValueTree tree ("ZORParamsV1");
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", ParamIDs::zorAmount, nullptr).setProperty ("value", "nan", nullptr);
    tree.appendChild (param, nullptr);
    root->getChildByName ("STATE_A")->getFirstChildElement()->setText (blobOf (tree).toBase64Encoding());

    ZorAudioProcessor target;
    // Setting 0.9 before the restore shows that the result is the default of 0.5 and not the old
    // value.
    setReal (target, ParamIDs::zorAmount, 0.9f);
    restore (target, blockOf (*root));
    EXPECT_TRUE (target.isStateA.load());
    EXPECT_FLOAT_EQ (real (target, ParamIDs::zorAmount), 0.5f);
}

// A slot past the parser's tag bound is left empty, like one that does not
// decode.
TEST (HostState, ARefusedSlotIsLeftEmpty)
{
    TwoSlotSource source;

    // Named active (A) or not (B), the slot is refused and left empty; the
    // other one is applied.
    for (const auto* element : { "STATE_A", "STATE_B" })
    {
        SCOPED_TRACE (element);
        // refused is the index of the slot given 257 tags; the other slot must end up active with
        // its own zorAmount.
        const int refused = juce::String (element) == "STATE_A" ? 0 : 1;
        auto root = source.stateXml();
        root->getChildByName (element)->getFirstChildElement()->setText (blobWithTags (257).toBase64Encoding());

        ZorAudioProcessor target;
        restore (target, blockOf (*root));
        // When slot A is refused, B becomes active with 0.7; when B is refused, A stays active
        // with 0.2.
        EXPECT_EQ (target.isStateA.load(), refused == 1);
        EXPECT_FLOAT_EQ (real (target, ParamIDs::zorAmount), refused == 0 ? 0.7f : 0.2f);

        const juce::SpinLock::ScopedLockType lock (testPeer (target).slotStateLock);
        EXPECT_TRUE (testPeer (target).slotStates[refused].isEmpty());
    }
}

TEST (HostState, EmptySlotComesBackEmpty)
{
    ZorAudioProcessor source; // never prepared: B stays empty
    juce::MemoryBlock block;
    source.getStateInformation (block);

    ZorAudioProcessor target;
    restore (target, block);
    {
        const juce::SpinLock::ScopedLockType lock (testPeer (target).slotStateLock);
        EXPECT_TRUE (testPeer (target).slotStates[1].isEmpty());
        // Slot A holds the state that was written, and slot B stays empty, as it was written.
        EXPECT_FALSE (testPeer (target).slotStates[0].isEmpty());
    }

    ChangeCounter changes (target);
    changes.take();
    // Switching into the empty slot B is refused, so A stays active, and the test expects exactly
    // one change between the two readings of the counter.
    target.switchToSlotB();
    EXPECT_TRUE (target.isStateA.load());
    EXPECT_EQ (changes.take(), 1);
}

TEST (HostState, StateCallsDuringSwitchesNeverMixTheSlots)
{
    TwoSlotSource source;
    auto& processor = source.processor;
    // A host thread saves 300 blocks while the main thread switches slots 300 times, so the saves
    // and the switches overlap.
    std::vector<juce::MemoryBlock> blocks (300);

    std::thread host ([&]
    {
        for (auto& block : blocks)
            processor.getStateInformation (block);
    });

    // Even steps switch to slot B and odd steps back to A, so the last step (i = 299) ends on A.
    for (int i = 0; i < 300; ++i)
        (i % 2 == 0) ? processor.switchToSlotB() : processor.switchToSlotA();

    host.join();

    auto amountIn = [] (const juce::XmlElement& root, const char* slot)
    {
        juce::MemoryBlock blob;
        blob.fromBase64Encoding (root.getChildByName (slot)->getAllSubText());
        return paramValueText (treeOf (blob), ParamIDs::zorAmount).getFloatValue();
    };

    int mixedBlocks = 0;

    for (const auto& block : blocks)
    {
        const auto root = xmlOf (block);
        ASSERT_NE (root, nullptr);
        // A block counts as mixed when either slot's zorAmount is more than 1e-6 away from its own
        // value, such as B's 0.7 stored in A.
        if (std::abs (amountIn (*root, "STATE_A") - 0.2f) > 1.0e-6f || std::abs (amountIn (*root, "STATE_B") - 0.7f) > 1.0e-6f)
            ++mixedBlocks;
    }

    EXPECT_EQ (mixedBlocks, 0) << "blocks that stored one slot's values in the other";

    // After the race, the stored slots themselves must still hold 0.2 and 0.7.
    juce::MemoryBlock a, b;
    ASSERT_TRUE (processor.getSlotState (0, a));
    ASSERT_TRUE (processor.getSlotState (1, b));
    EXPECT_NEAR (paramValueText (treeOf (a), ParamIDs::zorAmount).getFloatValue(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (paramValueText (treeOf (b), ParamIDs::zorAmount).getFloatValue(), 0.7f, 1.0e-6f);
}

// A slot's preset name from a host state is taken only when it is one a
// preset can have: strict UTF-8 and no longer than a preset path can be.
// Anything else names the default preset, as a missing name does; a reference
// the parser would turn into something other than a character refuses the
// block as a whole.
TEST (HostState, NamesFromOutsideAreStrictAndBounded)
{
    // Builds a string from code points, one character each, so 0xe9 stands for the character é and
    // not for a raw byte.
    const auto bytes = [] (std::initializer_list<int> values)
    {
        juce::String text;
        for (auto b : values)
            text += juce::String::charToString ((juce::juce_wchar) b);
        return text;
    };

    // "User/" plus maxPresetNameBytes - 5 letters is exactly maxPresetNameBytes bytes, the longest
    // name accepted.
    const auto longest = juce::String ("User/") + juce::String::repeatedString ("n", PresetManager::maxPresetNameBytes - 5);
    // A four-byte UTF-8 character: 254 of them after "User/" take 1021 bytes and fit, while 255
    // take 1025 bytes and do not.
    const auto guitar = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"));

    const struct
    {
        juce::String name;
        juce::String restored;
    } cases[] = {
        { longest, longest },
        { longest + "n", factoryDefaultPresetName },
        { "User/" + juce::String::repeatedString (guitar, 254), "User/" + juce::String::repeatedString (guitar, 254) },
        { "User/" + juce::String::repeatedString (guitar, 255), factoryDefaultPresetName },
        { juce::String::repeatedString ("x", 1000000), factoryDefaultPresetName },
        { juce::String::repeatedString ("/", 100000), factoryDefaultPresetName },
        { "User/" + bytes ({ 0xe9 }), "User/" + bytes ({ 0xe9 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.substring (0, 40));
        TwoSlotSource source;
        auto root = source.stateXml();
        // Only slot B's name is replaced, and each restore must give B the expected name.
        root->setAttribute ("slotPresetB", c.name);

        ZorAudioProcessor target;
        restore (target, blockOf (*root));
        juce::String names[2];
        target.getCurrentPresetNames (names[0], names[1]);
        EXPECT_EQ (names[1], c.restored);
    }

    // Written by hand, as no writer of ours would: a reference to a code point
    // past Unicode or to a surrogate, or raw bytes that are not UTF-8.
    for (const juce::String attribute : { "slotPresetA=\"&#x400000;\"", "slotPresetA=\"&#x80000000;\"", "slotPresetA=\"&#xD800;\"",
                                          "slotPresetA=\"&#0;\"", "slotPresetA=\"a & b\"" })
    {
        SCOPED_TRACE (attribute);
        TwoSlotSource source;
        // The state is written on one line without a header, so the default name of slot A can be
        // swapped for a hand-written attribute as plain text.
        auto text = source.stateXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        text = text.replace ("slotPresetA=\"Factory/Default\"", attribute);
        // Guards against the replace finding nothing, which would leave the attribute untested.
        ASSERT_TRUE (text.contains (attribute));

        ZorAudioProcessor target;
        // The snapshot of a fresh target is taken first; a refused block must leave it unchanged,
        // names included.
        const auto before = snapshot (target);
        restore (target, blobOfText (text));
        EXPECT_EQ (snapshot (target), before);
    }

    {
        TwoSlotSource source;
        auto text = source.stateXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        juce::MemoryBlock block = blobOfText (text);
        auto* raw = static_cast<char*> (block.getData());
        // The search starts past the 8-byte header, inside the XML text.
        auto* at = std::strstr (raw + 8, "Factory/Default");
        ASSERT_NE (at, nullptr);
        at[0] = '\xc0'; // an overlong form of NUL: C0 80
        at[1] = '\x80';

        ZorAudioProcessor target;
        const auto before = snapshot (target);
        restore (target, block);
        EXPECT_EQ (snapshot (target), before);
    }
}

// The largest state we write, with both names at their bound in the characters
// that take the most room once written, is one we read back, again and again.
TEST (HostState, TheLargestStateWeWriteIsOneWeRead)
{
    const auto guitar = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"));
    const auto e = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));

    // Quote, ampersand and tab are written as escapes in XML, and é and the guitar as several
    // UTF-8 bytes, so each takes more room once written than a plain letter.
    for (const auto& character : { juce::String ("\""), juce::String ("&"), juce::String ("\t"), e, guitar })
    {
        // count is the largest number of characters that, together with "User/" and a final "x",
        // keeps the name within maxPresetNameBytes; for the four-byte guitar it is
        // (maxPresetNameBytes - 6) / 4.
        const auto count = (PresetManager::maxPresetNameBytes - 6) / (int) character.getNumBytesAsUTF8();
        const auto name = "User/" + juce::String::repeatedString (character, count) + "x";
        SCOPED_TRACE (count);

        TwoSlotSource source;
        source.processor.setCurrentPresetNames (name, name);

        juce::MemoryBlock block;
        source.processor.getStateInformation (block);
        // The state must stay within the 4194304-byte limit that the restore enforces.
        ASSERT_LE (block.getSize(), 4194304u);

        // Each generation reads the block and writes a new state into it, so the second generation
        // reads what a restored instance wrote.
        for (int generation = 0; generation < 2; ++generation)
        {
            ZorAudioProcessor target;
            restore (target, block);
            EXPECT_EQ (namesOf (target), name + "|" + name);
            EXPECT_FLOAT_EQ (real (target, ParamIDs::zorAmount), 0.2f);
            target.getStateInformation (block);
        }
    }
}

// A host saves what it restored: the slots must come back exactly as they were
// written, whichever slot is active and whatever the values.
TEST (HostState, ARestoredStateIsSavedAgainAsItWas)
{
    // Each of the three offset pairs gives slots A and B different values in every parameter
    // except bypass.
    for (const auto& offsets : { std::pair { 0.05f, 0.61f }, std::pair { 0.333f, 0.777f }, std::pair { 0.9f, 0.2f } })
    {
        SCOPED_TRACE (offsets.first);
        ZorAudioProcessor source;
        source.prepareToPlay (48000.0, 256);
        moveEveryParameter (source, offsets.first);
        source.switchToSlotB();
        moveEveryParameter (source, offsets.second);
        // Slot B is active when the state is saved, so the restore must rebuild A from its stored
        // blob.
        ASSERT_FALSE (source.isStateA.load());

        juce::MemoryBlock written;
        source.getStateInformation (written);

        ZorAudioProcessor restored;
        restore (restored, written);
        juce::MemoryBlock rewritten;
        restored.getStateInformation (rewritten);

        const auto before = xmlOf (written);
        const auto after = xmlOf (rewritten);
        ASSERT_NE (before, nullptr);
        ASSERT_NE (after, nullptr);

        for (const auto* element : { "STATE_A", "STATE_B" })
        {
            // The slot must really hold parameters, so two empty texts cannot pass as equal.
            EXPECT_TRUE (slotTextIn (*before, element).contains ("zorDriveDb")) << element;
            // Each slot's XML text after a restore and a new save must match the first save
            // exactly.
            EXPECT_EQ (slotTextIn (*after, element), slotTextIn (*before, element)) << element;
        }
    }
}

// Bypass belongs to the instance: no slot a restore stores, and none that is
// handed on from it (read back, copied, pasted, filled), carries it.
TEST (HostState, NoSlotHoldsBypassAfterARestore)
{
    // Two blocks are tried: one saved with slot B active, and one from an instance that was never
    // prepared, whose slot B is empty.
    TwoSlotSource source;
    source.processor.switchToSlotB();
    juce::MemoryBlock written;
    source.processor.getStateInformation (written);

    ZorAudioProcessor unprepared; // B stays empty until the first prepareToPlay fills it
    juce::MemoryBlock halfEmpty;
    unprepared.getStateInformation (halfEmpty);

    for (const auto* block : { &written, &halfEmpty })
    {
        ZorAudioProcessor target;
        // Bypass is on before the restore and the prepare, so any path that carried the live
        // bypass into a slot would show up.
        setReal (target, ParamIDs::bypassOn, 1.0f);
        restore (target, *block);
        target.prepareToPlay (48000.0, 256);

        // Checks every way a slot leaves the processor: the stored blob, getSlotState and
        // getSlotStateTree.
        const auto expectNoBypassStored = [&target] (const char* when)
        {
            SCOPED_TRACE (when);

            for (int slot = 0; slot < 2; ++slot)
            {
                {
                    const juce::SpinLock::ScopedLockType lock (testPeer (target).slotStateLock);
                    EXPECT_FALSE (holdsBypass (testPeer (target).slotStates[slot])) << "stored slot " << slot;
                }

                juce::MemoryBlock handedOut;
                ASSERT_TRUE (target.getSlotState (slot, handedOut));
                EXPECT_FALSE (holdsBypass (handedOut)) << "slot " << slot;

                juce::ValueTree tree;
                ASSERT_TRUE (target.getSlotStateTree (slot, tree));
                EXPECT_FALSE (tree.getChildWithProperty ("id", ParamIDs::bypassOn).isValid()) << "slot " << slot;
            }
        };

        expectNoBypassStored ("restored");

        // The state clipboard copies with getSlotState and pastes with setSlotState.
        juce::MemoryBlock clipboard;
        ASSERT_TRUE (target.getSlotState (0, clipboard));
        ASSERT_TRUE (target.setSlotState (1, clipboard));
        expectNoBypassStored ("pasted");

        // copySlot with slots 1 and 0 is another route by which a slot's contents are handed on.
        ASSERT_TRUE (target.copySlot (1, 0));
        expectNoBypassStored ("copied");

        // After all of these steps bypass is still on, so keeping it out of the slots did not
        // reset it.
        EXPECT_GT (parameter (target, ParamIDs::bypassOn).getValue(), 0.5f) << "bypass keeps the instance's value";
    }
}
