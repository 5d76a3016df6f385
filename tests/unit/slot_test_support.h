/*
 * Builds slot state blobs for tests, reads them back and counts change notifications. Blobs come
 * from a value tree through the framework's XML-to-binary call, or from raw text written in that
 * same layout by hand, which lets tests feed text of any tag count or nesting depth. ChangeCounter
 * runs the message loop itself, so asynchronous broadcasts arrive inside a test.
 */
#pragma once

#include "processor/plugin_processor.h"

#include <gtest/gtest.h>

// Shared by the slot, dirty-tracking and host-state tests.
namespace slot_test
{
// Listens from construction to destruction, so the broadcaster must outlive the counter.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& source) : broadcaster (source) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }

    // Delivers whatever notification is queued and returns how many arrived
    // since the previous call.
    int take()
    {
        // Runs the message loop for up to 20 ms so that queued asynchronous change messages are
        // delivered before the count is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto count = messages;
        messages = 0;
        return count;
    }

    juce::ChangeBroadcaster& broadcaster;
    int messages = 0;
};

inline juce::RangedAudioParameter& parameter (ZorAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.apvts.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

inline void setReal (ZorAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline float real (ZorAudioProcessor& processor, const juce::String& id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

inline juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

inline juce::MemoryBlock blobOfText (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        // This is the layout getXmlFromBinary reads: a leading int, the UTF-8 byte count, the
        // bytes, then a zero byte. The inner scope ends the stream before the blob is returned.
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
        out.writeByte (0);
    }
    return blob;
}

// A slot blob without declaration holding the given number of '<' in all:
// the root's two tags around elements of no meaning to us.
inline juce::MemoryBlock blobWithTags (int tags)
{
    juce::String text ("<ZORParamsV1>");
    // For 4 tags this adds Extra n=2 and n=3. At 2 or fewer the loop adds nothing, and the text
    // still holds the root's two tags.
    for (int i = 2; i < tags; ++i)
        text << "<Extra n=\"" << i << "\"/>";
    return blobOfText (text + "</ZORParamsV1>");
}

inline juce::ValueTree treeOf (const juce::MemoryBlock& blob)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

inline juce::String paramValueText (const juce::ValueTree& tree, const juce::String& id)
{
    return tree.getChildWithProperty ("id", id).getProperty ("value").toString();
}

inline juce::String nestedXml (int depth)
{
    juce::String text;
    // Each level adds seven bytes, "<a>" and "</a>"; depth 3 gives <a><a><a></a></a></a>.
    text.preallocateBytes ((size_t) depth * 8 + 64);
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    return text;
}
} // namespace slot_test
