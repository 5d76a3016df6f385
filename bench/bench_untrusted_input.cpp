// The worst shapes of untrusted input at their size bounds, through each way
// in: a slot blob (paste check and paste), a preset file and a host state.
// Every one must be handled in time linear in its size; here each is a single
// call, reported in milliseconds.
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"
#include "processor/safe_xml.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
constexpr size_t maxSlotBytes = 1048576;
constexpr size_t maxStateBytes = 4194304;

juce::MemoryBlock wrapped (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Pads a document with one repeated piece, placed where the marker "@" is, to
// the given size in bytes once wrapped.
juce::String filled (const juce::String& document, const juce::String& piece, size_t wrappedBytes)
{
    const auto room = wrappedBytes - 9 - (document.getNumBytesAsUTF8() - 1);
    const auto count = (int) (room / piece.getNumBytesAsUTF8());
    return document.replace ("@", juce::String::repeatedString (piece, count));
}

const juce::String slotRoot ("<ZORParamsV1 filterOffSentinelsVersion=\"1\" @><PARAM id=\"zorAmount\" value=\"0.5\"/></ZORParamsV1>");

// The slot shapes at 1 MiB: one element with as many attributes as fit, as many
// elements as the tag bound allows (each with as many attributes as fit), and
// the characters we would write as references.
juce::String slotWithAttributes() { return filled (slotRoot, "a=\"\" ", maxSlotBytes); }

juce::String slotWithElements()
{
    const auto perElement = (int) ((maxSlotBytes - 200) / (size_t) (maxUntrustedXmlTags - 4));
    const auto element = "<X " + juce::String::repeatedString ("a=\"\" ", (perElement - 6) / 5) + "/>";
    return slotRoot.replace ("@", "").replace ("</ZORParamsV1>", juce::String::repeatedString (element, maxUntrustedXmlTags - 4) + "</ZORParamsV1>");
}

juce::String slotWithRawAccents() { return filled (slotRoot, "n=\"" + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + "\" ", maxSlotBytes); }

juce::String slotWithReferences()
{
    // As many references as the bound lets through at this size, in one value.
    const auto references = (int) (maxUntrustedXmlReferenceWork / maxSlotBytes);
    const auto withReferences = slotRoot.replace ("@", "r=\"" + juce::String::repeatedString ("&#9;", references) + "\" @");
    return filled (withReferences, "a=\"\" ", maxSlotBytes);
}

// A host state as large as we read, both slots holding the given slot text.
juce::MemoryBlock hostStateWithSlots (const juce::String& slotText, const juce::String& name)
{
    const auto slot = wrapped (slotText).toBase64Encoding();
    juce::XmlElement root ("ZORStateV1");
    root.setAttribute ("slotPresetA", name);
    root.setAttribute ("slotPresetB", name);
    root.createNewChildElement ("STATE_A")->addTextElement (slot);
    root.createNewChildElement ("STATE_B")->addTextElement (slot);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

// A host state of the given size with as many references in one value as the
// bound lets through at that size.
juce::MemoryBlock hostStateWithReferences (size_t bytes)
{
    const auto references = (int) (maxUntrustedXmlReferenceWork / bytes);
    const auto text = "<ZORStateV1 slotPresetA=\"" + juce::String::repeatedString ("&#9;", references) + "@\"/>";
    return wrapped (filled (text, "x", bytes));
}

ZorAudioProcessor& processor()
{
    static std::unique_ptr<ZorAudioProcessor> instance = []
    {
        auto p = std::make_unique<ZorAudioProcessor>();
        p->prepareToPlay (48000.0, 512);
        return p;
    }();
    return *instance;
}

void runCase (benchmark::State& state, const std::function<void()>& body)
{
    for (auto _ : state)
        body();

    state.SetLabel ("one call");
}

void pasteCheck (benchmark::State& state, const juce::String& text)
{
    const auto blob = wrapped (text);
    runCase (state, [&blob] { benchmark::DoNotOptimize (processor().isValidSlotState (blob)); });
}

void paste (benchmark::State& state, const juce::String& text)
{
    const auto blob = wrapped (text);
    runCase (state, [&blob] { benchmark::DoNotOptimize (processor().setSlotState (0, blob)); });
}

void presetLoad (benchmark::State& state, const juce::String& text)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zor-bench.bre");
    file.replaceWithText (text, false, false, nullptr);
    runCase (state, [&file] { benchmark::DoNotOptimize (processor().presetManager->loadPresetFile (file)); });
    file.deleteFile();
}

void hostStateRestore (benchmark::State& state, const juce::MemoryBlock& block)
{
    runCase (state, [&block] { processor().setStateInformation (block.getData(), (int) block.getSize()); });
}

// The state we write from the longest names of the characters that take the
// most room once written, restored.
void ownStateWithLongestNames (benchmark::State& state)
{
    const auto e = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const auto name = "User/" + juce::String::repeatedString (e, (PresetManager::maxPresetNameBytes - 5) / 2);
    processor().setCurrentPresetNames (name, name);
    juce::MemoryBlock block;
    processor().getStateInformation (block);
    hostStateRestore (state, block);
}
} // namespace

BENCHMARK_CAPTURE (pasteCheck, oneElementManyAttributes, slotWithAttributes())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (paste, oneElementManyAttributes, slotWithAttributes())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetLoad, oneElementManyAttributes, slotWithAttributes())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (pasteCheck, manyElements, slotWithElements())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetLoad, manyElements, slotWithElements())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (pasteCheck, rawAccents, slotWithRawAccents())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (pasteCheck, referencesAtTheBound, slotWithReferences())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetLoad, referencesAtTheBound, slotWithReferences())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, bothSlotsManyAttributes, hostStateWithSlots (slotWithAttributes(), "User/A"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, bothSlotsRawAccents, hostStateWithSlots (slotWithRawAccents(), "User/A"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, referencesAtTheBound64KiB, hostStateWithReferences (65536))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, referencesAtTheBound4MiB, hostStateWithReferences (maxStateBytes))->Unit (benchmark::kMillisecond);
BENCHMARK (ownStateWithLongestNames)->Unit (benchmark::kMillisecond);
