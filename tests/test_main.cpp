// Test entry point: JUCE's GUI and message manager are initialised for the
// whole run. HOME points at a fresh temporary folder for the process, and
// again at a fresh one for every test, so that preset folders and whatever
// else a test leaves under HOME never reach the next test: every test passes
// alone, in one process and in any order.
#include "temporary_home.h"

#include "processor/app_data_folder.h"
#include "processor/embedded_resources.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// The factory presets are written by the first instance of a process only. A
// test's fresh HOME gets them as that first instance would have written them,
// so a test finds the same folder whether it runs alone or after others.
void writeFactoryPresetsAsTheFirstInstanceWould()
{
    const auto factory = getUserApplicationDataFolder().getChildFile ("brevok/ZOR/Presets/Factory");

    if (! factory.createDirectory().wasOk())
        return;

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        if (! juce::String (embeddedResourceNames[i]).endsWith ("_bre"))
            continue;

        int size = 0;
        const auto* data = getEmbeddedResource (embeddedResourceNames[i], size);
        factory.getChildFile (embeddedResourceFileNames[i]).replaceWithData (data, static_cast<size_t> (size));
    }
}

class FreshHomeForEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override
    {
        home = std::make_unique<TemporaryHome> ("zor-test-home");
        writeFactoryPresetsAsTheFirstInstanceWould();
    }

    void OnTestEnd (const ::testing::TestInfo&) override { home.reset(); }

    std::unique_ptr<TemporaryHome> home;
};
} // namespace

int main (int argc, char** argv)
{
    const TemporaryHome home ("zor-test-process-home");

    // Window tests open real windows. Marking the process as an application makes
    // the framework install its X error handlers, so the harmless errors of a
    // display without a window manager (as under xvfb) do not end the process.
    juce::JUCEApplicationBase::createInstance = &noApplication;

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshHomeForEveryTest());
    return RUN_ALL_TESTS();
}
