#include "processor/plugin_processor.h"

#include "processor/number_text.h"
#include "processor/safe_xml.h"
#include "processor/state_tree.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr const char* stateTag = "ZORStateV1";
constexpr const char* pluginVersion = "1.3.1";
constexpr int maxStateBytes = 4194304;
constexpr int maxSlotBlobTextChars = 2097152;

const char* const stateElementNames[2] = { "STATE_A", "STATE_B" };
const char* const presetAttributes[2] = { "slotPresetA", "slotPresetB" };
const char* const dirtyAttributes[2] = { "slotDirtyA", "slotDirtyB" };
const char* const hasBaselineAttributes[2] = { "slotHasBaselineA", "slotHasBaselineB" };
const char* const baselineAttributes[2] = { "slotBaselineA01", "slotBaselineB01" };

const char* flagText (bool flag) { return flag ? "1" : "0"; }

// Decimal integer with optional leading white space and sign, stopping at the
// first other character; non-zero means true ("true" has no digits: false).
bool readIntegerFlag (const UntrustedXmlElement& root, const char* name, bool valueWhenMissing)
{
    if (! root.hasAttribute (name))
        return valueWhenMissing;

    // The value is decoded on each request: keep it while reading it.
    const auto text = root.getStringAttribute (name);
    auto t = text.getCharPointer().findEndOfWhitespace();

    if (*t == '+' || *t == '-')
        ++t;

    for (; t.isDigit(); ++t)
        if (*t != '0')
            return true;

    return false;
}

// True when the first character after leading white space is 1, t, T, y or Y.
bool readActiveSlotFlag (const UntrustedXmlElement& root)
{
    if (! root.hasAttribute ("isStateA"))
        return true;

    const auto text = root.getStringAttribute ("isStateA");
    const auto first = *text.getCharPointer().findEndOfWhitespace();
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

juce::String readPresetName (const UntrustedXmlElement& root, const char* name)
{
    return root.getStringAttribute (name, factoryDefaultPresetName);
}

// Element names match regardless of letter case.
bool hasTagIgnoringCase (const UntrustedXmlElement& element, const char* name)
{
    return element.getTagName().equalsIgnoreCase (name);
}

// The text of every text node of the first child called name, joined.
juce::String textOfChild (const UntrustedXmlElement& root, const char* name)
{
    for (const auto* child : root.getChildElements())
        if (hasTagIgnoringCase (*child, name))
            return child->getAllSubText();

    return {};
}

// The number as a float, or 0 when a float cannot hold it (NaN and infinity
// included): converting a double beyond the float range is undefined.
float floatOrZero (double value)
{
    return std::abs (value) <= static_cast<double> (std::numeric_limits<float>::max()) ? static_cast<float> (value) : 0.0f;
}

juce::String fixedNineDecimals (double value)
{
    char buffer[64] {};
    std::snprintf (buffer, sizeof (buffer), "%.9f", value);
    return juce::String (buffer);
}

// The byte count in front of the dot of the framework's base64 text, when it
// is a plain decimal number of 1 to 1 MiB whose encoding fits the text after
// the dot exactly; otherwise 0. The framework's decoder allocates whatever
// count it is given before it decodes anything, so it must never see a bad one.
size_t checkedBase64ByteCount (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');

    if (dot < 1 || dot > 7)
        return 0;

    size_t count = 0;

    for (int i = 0; i < dot; ++i)
    {
        const auto c = text[i];

        if (c < '0' || c > '9')
            return 0;

        count = count * 10 + static_cast<size_t> (c - '0');
    }

    if (count < 1 || count > maxSlotBlobBytes)
        return 0;

    const auto encodedChars = static_cast<size_t> (text.length() - dot - 1);
    return encodedChars == (count * 8 + 5) / 6 ? count : 0;
}
} // namespace

//==============================================================================
juce::String ZorAudioProcessor::writeSlotBaseline (int slot) const
{
    slot = slot < 0 ? 0 : (slot > 1 ? 1 : slot);
    juce::StringArray values;

    for (int i = 0; i < numTrackedParameters; ++i)
        values.add (fixedNineDecimals (static_cast<double> (slotBaselines[slot][i].load (std::memory_order_relaxed))));

    return values.joinIntoString (",");
}

void ZorAudioProcessor::readSlotBaseline (int slot, const UntrustedXmlElement& root, const juce::String& attributeName)
{
    slot = slot < 0 ? 0 : (slot > 1 ? 1 : slot);
    const auto text = root.getStringAttribute (attributeName);
    const int length = text.length();
    int tokenStart = 0;

    for (int i = 0; i < numTrackedParameters; ++i)
    {
        float value = 0.0f;

        if (tokenStart <= length)
        {
            auto tokenEnd = text.indexOfChar (tokenStart, ',');

            if (tokenEnd < 0)
                tokenEnd = length;

            // "nan", "inf" and "1e309" parse as numbers; a baseline is always finite.
            value = floatOrZero (leadingNumberOrZero (text.substring (tokenStart, tokenEnd)));
            tokenStart = tokenEnd + 1;
        }

        slotBaselines[slot][i].store (value, std::memory_order_relaxed);
    }
}

void ZorAudioProcessor::decodeSlotBlob (const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > maxSlotBlobTextChars)
        return;

    if (checkedBase64ByteCount (trimmed) == 0)
        return;

    juce::MemoryBlock decoded;

    if (! decoded.fromBase64Encoding (trimmed) || decoded.getSize() < 1 || decoded.getSize() > maxSlotBlobBytes)
        return;

    out.swapWith (decoded);
}

void ZorAudioProcessor::stripNamePropertiesFromBlob (juce::MemoryBlock& blob)
{
    // The rebuilt tree holds no name properties nor bypass (nor anything else
    // we do not read); storing it rather than the block's own text keeps every
    // stored slot in our own shape.
    const auto tree = slotTreeFromBlob (blob, apvts);

    if (tree.isValid())
        slotBlobFromTree (tree, blob);
}

//==============================================================================
void ZorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock operation (slotOperationLock);

    juce::XmlElement root (stateTag);
    const bool a = isStateA.load (std::memory_order_relaxed);
    const int active = a ? 0 : 1;

    root.setAttribute ("isStateA", flagText (a));
    root.setAttribute ("uiShortcutsEnabled", flagText (uiShortcutsEnabled.load (std::memory_order_relaxed)));

    juce::MemoryBlock live;
    captureCurrentState (live);

    juce::MemoryBlock blobs[2];

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        copySlotBlob (live, slotStates[active]);
    }

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        copySlotBlob (slotStates[0], blobs[0]);
        copySlotBlob (slotStates[1], blobs[1]);
    }

    juce::String names[2];
    getCurrentPresetNames (names[0], names[1]);
    root.setAttribute (presetAttributes[0], names[0]);
    root.setAttribute (presetAttributes[1], names[1]);

    for (int slot = 0; slot < 2; ++slot)
        root.setAttribute (dirtyAttributes[slot], flagText (slotDirty[slot].load()));

    for (int slot = 0; slot < 2; ++slot)
        root.setAttribute (hasBaselineAttributes[slot], flagText (slotHasBaseline[slot].load (std::memory_order_relaxed)));

    root.setAttribute (baselineAttributes[0], writeSlotBaseline (0));
    root.setAttribute (baselineAttributes[1], writeSlotBaseline (1));

    for (int slot = 0; slot < 2; ++slot)
        root.createNewChildElement (stateElementNames[slot])->addTextElement (blobs[slot].toBase64Encoding());

    root.setAttribute ("pluginVersion", pluginVersion);

    copyXmlToBinary (root, destData);
}

// A block is taken whole or not at all: nothing is restored until one of its
// slots has been applied, so a block whose slots are both unusable leaves the
// instance exactly as it was.
void ZorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateBytes)
        return;

    const auto root = getXmlFromUntrustedBinary (data, static_cast<size_t> (sizeInBytes));

    if (root == nullptr || ! hasTagIgnoringCase (*root, stateTag))
        return;

    juce::MemoryBlock blobs[2];

    // A slot that could not be stored and read back is left empty, like one
    // that does not decode.
    for (int slot = 0; slot < 2; ++slot)
    {
        decodeSlotBlob (textOfChild (*root, stateElementNames[slot]), blobs[slot]);
        stripNamePropertiesFromBlob (blobs[slot]);

        if (! isValidSlotState (blobs[slot]))
            blobs[slot].reset();
    }

    const juce::ScopedLock operation (slotOperationLock);

    bool a = readActiveSlotFlag (*root);

    if (! applySlotStateLocked (blobs[a ? 0 : 1]))
    {
        if (! applySlotStateLocked (blobs[a ? 1 : 0]))
            return;

        a = ! a;
    }

    setCurrentPresetNames (readPresetName (*root, presetAttributes[0]), readPresetName (*root, presetAttributes[1]));

    uiShortcutsEnabled.store (readIntegerFlag (*root, "uiShortcutsEnabled", true), std::memory_order_relaxed);

    for (int slot = 0; slot < 2; ++slot)
        slotDirty[slot].store (readIntegerFlag (*root, dirtyAttributes[slot], false));

    for (int slot = 0; slot < 2; ++slot)
        slotHasBaseline[slot].store (readIntegerFlag (*root, hasBaselineAttributes[slot], false), std::memory_order_relaxed);

    readSlotBaseline (0, *root, baselineAttributes[0]);
    readSlotBaseline (1, *root, baselineAttributes[1]);

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        slotStates[0].swapWith (blobs[0]);
        slotStates[1].swapWith (blobs[1]);
    }

    isStateA.store (a, std::memory_order_relaxed);
    const int active = a ? 0 : 1;

    if (! slotHasBaseline[active].load (std::memory_order_relaxed))
        captureSlotBaseline (active);

    updateSlotDirty (active);
    dirtySuppressUntilMs.store (0);
    notifyStateChanged();
}
