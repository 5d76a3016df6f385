// End-to-end check: loads the built ZOR.vst3 through JUCE's VST3PluginFormat
// and drives it the way a host does. Runs as a JUCE application so that the
// framework installs its X error handlers (needed under a bare Xvfb).
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <iostream>

namespace
{
// Collects results for the whole run: each check prints one line and only bumps a counter, so a
// failure never stops the checks that follow.
class Checker
{
public:
    // Prints "ok" or "FAIL" followed by the description and keeps going, so one run reports every
    // broken expectation instead of only the first.
    void expect (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
        if (! condition)
            ++failures;
    }

    // runChecks turns this count into the process exit code: 0 when it stays zero, otherwise 1.
    int failures = 0;
};

// Linear scan by display name (asked for up to 256 characters) that returns the first match; gives
// nullptr when no parameter carries the name, so every caller checks the result before using it.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (256) == name)
            return parameter;

    return nullptr;
}

// Builds a layout of exactly one input bus and one output bus and asks the plug-in whether it
// would accept it.
bool supportsLayout (juce::AudioPluginInstance& plugin, juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return plugin.checkBusesLayoutSupported (layout);
}

// Runs a few blocks of a stereo sine through the plug-in; returns the last block.
juce::AudioBuffer<float> processSine (juce::AudioPluginInstance& plugin, int blocks)
{
    // Each sample advances the phase by 2π·220/48000 ≈ 0.0288 rad, a 220 Hz sine at amplitude 0.5
    // and 48 kHz; the phase carries over between blocks, so the signal has no seams at block
    // edges.
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = static_cast<float> (0.5 * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * 220.0 / 48000.0;
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        // processBlock works in place, so after this call the buffer holds output; the next block
        // overwrites it with fresh input, and only the last block's output survives.
        plugin.processBlock (buffer, midi);
    }

    return buffer;
}

// Stops at the first NaN or infinity in any channel.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

// Largest difference between two blocks, over both channels.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Compares only the channels and samples both buffers share, so it returns 0 when either
    // buffer is empty.
    auto largest = 0.0f;

    for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

// The block that processSine feeds in last when asked for the given number of blocks.
juce::AudioBuffer<float> lastSineInput (int blocks)
{
    // Repeats processSine's generator exactly without processing anything; with the same block
    // count the phase reaches the same point, so the result equals the input of processSine's last
    // block. Any change to one generator must be made in the other too, or the pass-through check
    // fails.
    juce::AudioBuffer<float> buffer (2, 512);
    double phase = 0.0;

    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = static_cast<float> (0.5 * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * 220.0 / 48000.0;
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
    }

    return buffer;
}

// The plug-in's own state block inside the hosted state, which holds it
// base64-encoded in the "IComponent" element.
std::unique_ptr<juce::XmlElement> pluginBlockOf (const juce::MemoryBlock& hostState)
{
    // Unwraps two layers: the host state is binary-wrapped XML whose "IComponent" text is base64
    // of another binary-wrapped XML. Returns nullptr when any layer fails to parse or decode.
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock data;

    if (component == nullptr || ! data.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
}

juce::MemoryBlock withPluginBlock (const juce::MemoryBlock& hostState, const juce::XmlElement& block)
{
    // Inverse of pluginBlockOf: rebuilds the host state with the given block encoded in place of
    // the old one. Returns an empty MemoryBlock when the host state has no "IComponent" element.
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock result;

    if (auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr)
    {
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (block, data);
        // Old text must go first; getAllSubText would otherwise join the old and new base64 into
        // one undecodable string.
        component->deleteAllTextElements();
        component->addTextElement (data.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*head, result);
    }

    return result;
}

// ZOR Amount as stored in one slot of the plug-in's block; -1 when unreadable.
float slotAmount (const juce::XmlElement& block, const char* slotElement)
{
    // A slot element's text is base64 of binary-wrapped XML of a ValueTree; the amount is the
    // "value" property of the child whose "id" is "zorAmount".
    auto* element = block.getChildByName (slotElement);
    juce::MemoryBlock blob;

    if (element == nullptr || ! blob.fromBase64Encoding (element->getAllSubText()))
        return -1.0f;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (xml == nullptr)
        return -1.0f;

    const auto param = juce::ValueTree::fromXml (*xml).getChildWithProperty ("id", "zorAmount");
    // The -1 sentinel can never fall within 1e-4 of 0.3 or 0.5, so an unreadable slot fails the
    // checks instead of passing them.
    return param.isValid() ? static_cast<float> (param.getProperty ("value")) : -1.0f;
}

// Both A/B slots travel with the host state, and the slot the block names
// active is the one whose parameters come back. Ends with `defaults` restored.
void checkSlotsTravelWithTheHostState (Checker& check, juce::AudioPluginInstance& plugin,
                                       juce::AudioProcessorParameter& amount, const juce::MemoryBlock& defaults)
{
    // Sets slot A to 0.3 before saving, so it differs from the 0.5 that slot B expects.
    amount.setValueNotifyingHost (0.3f);
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);

    const auto block = pluginBlockOf (saved);
    check.expect (block != nullptr && block->getTagName() == "ZORStateV1", "the hosted state holds the ZORStateV1 block");

    if (block == nullptr)
        return;

    check.expect (block->getStringAttribute ("isStateA") == "1", "slot A is saved as active");
    check.expect (std::abs (slotAmount (*block, "STATE_A") - 0.3f) < 1.0e-4f, "slot A holds the live ZOR Amount");
    check.expect (std::abs (slotAmount (*block, "STATE_B") - 0.5f) < 1.0e-4f, "slot B holds the state from prepareToPlay");

    // A copy of the saved block with only the active flag flipped; both slots keep exactly the
    // contents they were saved with.
    juce::XmlElement slotBActive (*block);
    slotBActive.setAttribute ("isStateA", "0");
    // Moving the amount to 0.8 first means a restore that loads nothing leaves 0.8 and fails the
    // 0.5 check, rather than passing by chance.
    amount.setValueNotifyingHost (0.8f);
    const auto restoreB = withPluginBlock (saved, slotBActive);
    plugin.setStateInformation (restoreB.getData(), (int) restoreB.getSize());
    check.expect (std::abs (amount.getValue() - 0.5f) < 1.0e-4f, "a block naming slot B active brings B's parameters");

    juce::MemoryBlock afterB;
    plugin.getStateInformation (afterB);
    const auto blockAfterB = pluginBlockOf (afterB);
    check.expect (blockAfterB != nullptr && blockAfterB->getStringAttribute ("isStateA") == "0", "slot B is then the active slot");

    // The untouched save names slot A active, so restoring it must switch back from B.
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
    check.expect (std::abs (amount.getValue() - 0.3f) < 1.0e-4f, "restoring the saved state brings slot A's ZOR Amount back");

    juce::MemoryBlock afterA;
    plugin.getStateInformation (afterA);
    const auto blockAfterA = pluginBlockOf (afterA);
    check.expect (blockAfterA != nullptr && blockAfterA->getStringAttribute ("isStateA") == "1"
                      && std::abs (slotAmount (*blockAfterA, "STATE_B") - 0.5f) < 1.0e-4f,
                  "slot A is active again and slot B kept its state");

    // `defaults` is the state runChecks saved after processing; restoring it leaves the later
    // sound checks starting from that state rather than from the values set here.
    plugin.setStateInformation (defaults.getData(), (int) defaults.getSize());
}

int runChecks (const juce::String& bundlePath)
{
    Checker check;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);

    // Exactly one class is expected, but the run stops early only when none is found.
    check.expect (types.size() == 1, "the bundle holds one plug-in class");
    if (types.isEmpty())
        return 1;

    const auto& description = *types[0];
    check.expect (description.name == "ZOR", "named ZOR (" + description.name + ")");
    check.expect (description.manufacturerName == "brevok", "made by brevok (" + description.manufacturerName + ")");
    check.expect (! description.isInstrument, "an effect, not an instrument");

    juce::String error;
    // The sample rate and block size given here match those used by prepareToPlay and processSine.
    auto plugin = format.createInstanceFromDescription (description, 48000.0, 512, error);
    check.expect (plugin != nullptr, "an instance is created " + error);
    if (plugin == nullptr)
        return 1;

    check.expect (supportsLayout (*plugin, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()), "mono to mono accepted");
    check.expect (supportsLayout (*plugin, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()), "stereo to stereo accepted");
    check.expect (! supportsLayout (*plugin, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()), "mono to stereo refused");

    // Listed in the plug-in's own parameter order, since the loop matches by index; a nullptr text
    // means only the name is checked.
    const std::pair<const char*, const char*> defaults[] = {
        { "Bypass", nullptr },
        { "Input", nullptr },
        { "Output", nullptr },
        { "ZOR Drive", "18.0 dB" },
        { "ZOR Frequency", "1.00 kHz" },
        { "ZOR Amount", "50 %" },
        { "Limiter Mode", "Off" },
        { "Channel Mode (ignored in mono)", "Stereo" },
        { "HPF", "OFF" },
        { "LPF", "OFF" },
        { "Filters Placement", "Pre Pedal" },
        { "Phase Flip", nullptr },
        { "Delay (ms)", nullptr },
        { "Global Mix", nullptr },
    };

    const auto& parameters = plugin->getParameters();
    // The table holds 14 names; the 15th parameter is not name-checked because the loop runs over
    // the table only.
    check.expect (parameters.size() == 15, "fourteen parameters plus the client's bypass (" + juce::String (parameters.size()) + ")");

    for (int i = 0; i < (int) std::size (defaults); ++i)
    {
        const auto [name, defaultText] = defaults[i];
        // Guards the index so a plug-in with too few parameters reports failures instead of
        // reading past the array.
        auto* parameter = i < parameters.size() ? parameters[i] : nullptr;
        check.expect (parameter != nullptr && parameter->getName (256) == name, juce::String ("parameter ") + juce::String (i) + " is " + name);

        if (parameter != nullptr && defaultText != nullptr)
        {
            // Compares display text at the default normalised value, e.g. "50 %" for ZOR Amount.
            const auto text = parameter->getText (parameter->getDefaultValue(), 256);
            check.expect (text == defaultText, juce::String (name) + " shows " + defaultText + " by default (" + text + ")");
        }
    }

    // Two inputs and two outputs, matching the two-channel buffers processSine feeds in.
    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    const auto processed = processSine (*plugin, 8);
    check.expect (allFinite (processed), "stereo audio comes out finite");
    // Any sample above 0.01 in magnitude counts as sound; this rules out silent output.
    check.expect (processed.getMagnitude (0, processed.getNumSamples()) > 0.01f, "stereo audio comes out");

    auto* amount = findParameter (*plugin, "ZOR Amount");
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    check.expect (saved.getSize() > 0, "state is written");

    if (amount != nullptr)
    {
        // A simple round trip: change the amount after saving, then restore, and the original
        // value must return.
        const auto original = amount->getValue();
        amount->setValueNotifyingHost (0.9f);
        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        check.expect (std::abs (amount->getValue() - original) < 1.0e-4f, "restoring the state brings ZOR Amount back");
    }

    // Passes the state saved above as the defaults to restore at the end.
    if (amount != nullptr)
        checkSlotsTravelWithTheHostState (check, *plugin, *amount, saved);

    // The sound follows ZOR Amount and ZOR Drive (the other controls at their
    // defaults: trims 0 dB, mix 100 %, limiter Off). Eight blocks let the 20 ms
    // ramps settle.
    auto* drive = findParameter (*plugin, "ZOR Drive");
    check.expect (drive != nullptr, "ZOR Drive is found");

    if (amount != nullptr && drive != nullptr)
    {
        // Built once and shared by every comparison below, since each processSine call restarts
        // its phase at zero.
        const auto input = lastSineInput (8);

        amount->setValueNotifyingHost (0.0f);
        const auto dry = processSine (*plugin, 8);
        // A 1e-6 tolerance demands near-exact pass-through at amount 0, once the eight blocks have
        // let the ramp settle.
        check.expect (maxDifference (dry, input) < 1.0e-6f, "ZOR Amount 0 passes the input through");

        amount->setValueNotifyingHost (1.0f);
        drive->setValueNotifyingHost (0.0f);
        const auto gentle = processSine (*plugin, 8);
        // Drive sits at its minimum here, so any difference comes from Amount alone.
        check.expect (maxDifference (gentle, input) > 0.01f, "ZOR Amount 1 adds the distorted path");

        drive->setValueNotifyingHost (1.0f);
        const auto driven = processSine (*plugin, 8);
        check.expect (allFinite (driven), "driven audio comes out finite");
        check.expect (maxDifference (driven, gentle) > 0.01f, "ZOR Drive changes the sound");
    }

    // The host can open the plug-in's window (a fixed 512 x 528 editor), show it
    // with its timers running, close it, and open it again.
    check.expect (plugin->hasEditor(), "the plug-in has an editor");
    // Two rounds check that the editor can be reopened after it has been closed.
    for (int round = 1; round <= 2; ++round)
    {
        // The unique_ptr owns the editor, as a host would.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        check.expect (editor != nullptr, "the editor opens (round " + juce::String (round) + ")");

        if (editor != nullptr)
        {
            check.expect (editor->getWidth() == 512 && editor->getHeight() == 528,
                          "the editor is 512 x 528 (" + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()) + ")");
            // addToDesktop needs a display; under Xvfb this relies on the X error handlers the
            // application installs.
            editor->setTopLeftPosition (20, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);
            // Runs the message loop for 300 ms so the window maps and the editor's timers fire
            // before isShowing is checked.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            check.expect (editor->isShowing(), "the editor shows on the desktop");
        }

        // As a host does: the instance hears that its editor goes, then it goes.
        if (editor != nullptr)
            plugin->editorBeingDeleted (editor.get());
        // Destroys the editor only after editorBeingDeleted has told the instance.
        editor.reset();
        // Lets messages left over from the closed window run before the next round or the release.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    // Releases resources before destroying the instance, the same order a host uses.
    plugin->releaseResources();
    std::cout << "-- the host releases the plug-in" << std::endl;
    plugin.reset();

    std::cout << (check.failures == 0 ? "PASS" : "FAILED") << " (" << check.failures << " failures)" << std::endl;
    // PASS with exit code 0 only when no check failed.
    return check.failures == 0 ? 0 : 1;
}
} // namespace

// Hosts the checks inside a JUCE application so that a message loop and the framework's platform
// setup exist.
class HostTestApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "ZOR VST3 host test"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    // Returns true so several test processes can run at the same time.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String& commandLine) override
    {
        // The bundle path is taken relative to the working directory; an empty argument makes the
        // process return 2 without running any checks.
        const auto argument = commandLine.unquoted().trim();
        const auto bundle = argument.isEmpty() ? juce::String()
                                               : juce::File::getCurrentWorkingDirectory().getChildFile (argument).getFullPathName();
        // Deferred until the dispatch loop is running, so the editor checks can pump messages from
        // inside it; the return value is set before quit so the exit code carries the result.
        juce::MessageManager::callAsync ([this, bundle]
        {
            const auto result = bundle.isEmpty() ? 2 : runChecks (bundle);
            setApplicationReturnValue (result);
            quit();
        });
    }

    void shutdown() override {}
};

// Supplies the process entry point that creates and runs HostTestApplication.
START_JUCE_APPLICATION (HostTestApplication)
