// The worst shapes of untrusted input at their size bounds, through each way
// in: a slot blob (paste check and paste), a preset file, a host state and a
// preset step over a folder. Every one must be handled in time linear in its
// size; here each is a single call, reported in milliseconds.
//
// Names an XML parser may keep for the whole process (the framework's keeps
// every tag and attribute name in a shared sorted pool) are new to the process
// in every call of the cases below that use them, and each sorts ahead of all
// before it: a name seen before would cost nothing and hide the work.
#include "processor/plugin_processor.h"
#include "processor/preset_manager.h"
#include "processor/safe_xml.h"
#include "tests/unit/hostile_xml.h"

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

// References filling one value.
juce::String slotWithReferences() { return filled (slotRoot.replace ("@", "r=\"@\""), "&#9;", maxSlotBytes); }

// A document filled to the given size with attributes of fresh names, in
// place of the marker "@".
juce::String filledWithFreshNames (const juce::String& document, size_t wrappedBytes)
{
    const auto room = wrappedBytes - 9 - (document.getNumBytesAsUTF8() - 1);
    juce::MemoryOutputStream names;

    for (auto count = room / 10; count > 0; --count)
        names << freshXmlName() << "=\"\" ";

    return document.replace ("@", names.toString());
}

// A slot at 1 MiB: as many fresh attribute names as fit, and as many fresh
// element names as the tag bound allows. With foreignRoot, its root is not
// ours: it is read whole, then refused.
juce::String slotWithFreshNames (bool foreignRoot = false)
{
    juce::MemoryOutputStream elements;

    for (int i = 0; i < maxUntrustedXmlTags - 4; ++i)
        elements << "<" << freshXmlName() << "/>";

    const auto document = slotRoot.replace ("</ZORParamsV1>", elements.toString() + "</ZORParamsV1>");
    const auto filledDocument = filledWithFreshNames (document, maxSlotBytes);
    return foreignRoot ? filledDocument.replace ("ZORParamsV1", "ZORParamsV0") : filledDocument;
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

// A host state of the given size with references filling one value.
juce::MemoryBlock hostStateWithReferences (size_t bytes)
{
    return wrapped (filled ("<ZORStateV1 slotPresetA=\"@\"/>", "&#9;", bytes));
}

// A host state as large as we read, its root full of fresh attribute names.
juce::MemoryBlock hostStateWithFreshNames() { return wrapped (filledWithFreshNames ("<ZORStateV1 @/>", maxStateBytes)); }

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

// As runCase, with an input made anew (untimed) for every call.
template <typename Input>
void runCaseOnFreshInput (benchmark::State& state, const std::function<Input()>& make, const std::function<void (const Input&)>& body)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto input = make();
        state.ResumeTiming();
        body (input);
    }

    state.SetLabel ("one call, names new to the process");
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

void pasteCheckFreshNames (benchmark::State& state)
{
    runCaseOnFreshInput<juce::MemoryBlock> (state, [] { return wrapped (slotWithFreshNames()); },
                                            [] (const juce::MemoryBlock& blob) { benchmark::DoNotOptimize (processor().isValidSlotState (blob)); });
}

void pasteFreshNames (benchmark::State& state)
{
    runCaseOnFreshInput<juce::MemoryBlock> (state, [] { return wrapped (slotWithFreshNames()); },
                                            [] (const juce::MemoryBlock& blob) { benchmark::DoNotOptimize (processor().setSlotState (0, blob)); });
}

void presetLoadFreshNames (benchmark::State& state)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zor-bench.bre");
    runCaseOnFreshInput<juce::File> (
        state, [&file] { file.replaceWithText (slotWithFreshNames(), false, false, nullptr); return file; },
        [] (const juce::File& preset) { benchmark::DoNotOptimize (processor().presetManager->loadPresetFile (preset)); });
    file.deleteFile();
}

void hostStateFreshNames (benchmark::State& state)
{
    runCaseOnFreshInput<juce::MemoryBlock> (state, hostStateWithFreshNames,
                                            [] (const juce::MemoryBlock& block) { processor().setStateInformation (block.getData(), (int) block.getSize()); });
}

void hostStateBothSlotsFreshNames (benchmark::State& state)
{
    runCaseOnFreshInput<juce::MemoryBlock> (state, [] { return hostStateWithSlots (slotWithFreshNames(), "User/A"); },
                                            [] (const juce::MemoryBlock& block) { processor().setStateInformation (block.getData(), (int) block.getSize()); });
}

// What a preset step does when the next presets do not load: one listing, then
// every file in turn until one loads. A folder holds the given number of 1 MiB
// files full of fresh names that are read whole and refused, ahead of a good
// preset.
void stepPastFilesOfFreshNames (benchmark::State& state)
{
    auto& manager = *processor().presetManager;
    const auto folder = manager.userDir.getChildFile ("Bench");
    const auto files = (int) state.range (0);

    runCaseOnFreshInput<int> (
        state,
        [&]
        {
            folder.deleteRecursively();
            folder.createDirectory();
            for (int i = 0; i < files; ++i)
                folder.getChildFile ("a" + juce::String (i).paddedLeft ('0', 4) + ".bre").replaceWithText (slotWithFreshNames (true), false, false, nullptr);
            manager.factoryDir.getChildFile ("Default.bre").copyFileTo (folder.getChildFile ("z.bre"));
            return files;
        },
        [&manager, &folder] (const int&)
        {
            for (const auto& preset : manager.listPresetFiles())
                if (preset.file.isAChildOf (folder) && manager.loadPresetFile (preset.file))
                    break;
        });

    folder.deleteRecursively();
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
BENCHMARK_CAPTURE (pasteCheck, references, slotWithReferences())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetLoad, references, slotWithReferences())->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, bothSlotsManyAttributes, hostStateWithSlots (slotWithAttributes(), "User/A"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, bothSlotsRawAccents, hostStateWithSlots (slotWithRawAccents(), "User/A"))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, references64KiB, hostStateWithReferences (65536))->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostStateRestore, references4MiB, hostStateWithReferences (maxStateBytes))->Unit (benchmark::kMillisecond);
BENCHMARK (ownStateWithLongestNames)->Unit (benchmark::kMillisecond);
BENCHMARK (pasteCheckFreshNames)->Unit (benchmark::kMillisecond);
BENCHMARK (pasteFreshNames)->Unit (benchmark::kMillisecond);
BENCHMARK (presetLoadFreshNames)->Unit (benchmark::kMillisecond);
BENCHMARK (hostStateFreshNames)->Unit (benchmark::kMillisecond);
BENCHMARK (hostStateBothSlotsFreshNames)->Unit (benchmark::kMillisecond);
BENCHMARK (stepPastFilesOfFreshNames)->Arg (1)->Arg (20)->Iterations (5)->Unit (benchmark::kMillisecond);
